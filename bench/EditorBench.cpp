#include "EditorBench.h"

#include "PluginProcessor.h"
#include "ProcessLoad.h"
#include "editor/EqDisplay.h"
#include "editor/PluginEditor.h"
#include "testkit/AllocationCounter.h"
#include "testkit/AudioBuffers.h"
#include "testkit/XErrors.h"
#include "ui/MessageDispatch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
struct Figure
{
    double medianMicroseconds;
    std::size_t allocationsPerCall;
};

/** Median time of many calls, and the heap allocations of one steady-state call. */
Figure measure(const std::function<void()>& call, int calls = 200)
{
    for (int i = 0; i < 10; ++i) // warm caches, glyphs and paths
        call();

    std::vector<double> times;
    for (int i = 0; i < calls; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + calls / 2, times.end());

    testkit::ScopedAllocationCounter counter;
    call();
    return { times[static_cast<std::size_t>(calls / 2)], counter.allocations() };
}

void printFigure(const char* name, const Figure& f)
{
    std::printf("  %-52s %9.1f us   %5zu heap allocations\n", name, f.medianMicroseconds,
                f.allocationsPerCall);
}

/** What the whole process used with a window on the screen for the given time, thread by thread.
    With a processor, noise plays through it on an audio thread of its own (512-frame blocks at
    48 kHz, in real time), whose own share is the processor's and is left out of the figures. */
ProcessLoad onScreenLoad(juce::Component& window, ZeltoProcessor* playThrough, double seconds)
{
    testkit::letXErrorsPass();
    window.addToDesktop(0);
    window.setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(500); // first paint, window mapped

    std::atomic<bool> playing{ playThrough != nullptr };
    std::atomic<long> audioThread{ 0 };
    std::thread audio(
        [&]
        {
            audioThread = static_cast<long>(gettid());
            auto block = testkit::noiseBuffer(2, 512, 8, 0.5f);
            juce::MidiBuffer midi;
            auto next = std::chrono::steady_clock::now();
            while (playing.load())
            {
                auto noise = block;
                playThrough->processBlock(noise, midi);
                next += std::chrono::microseconds(10667);
                std::this_thread::sleep_until(next);
            }
        });

    // runDispatchLoopUntil polls the event queue every millisecond, which would cost more than the
    // editor itself; a host's (and the Standalone's) loop sleeps until the next event instead, as
    // this one does. The window's own timers wake it.
    const auto before = ProcessLoad::now();
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        kiv::ui::dispatchNextMessage(false);
    auto used = ProcessLoad::now().since(before);
    used.threads.erase(audioThread.load());

    playing = false;
    audio.join();
    window.removeFromDesktop();
    return used;
}

void printLoad(const char* what, const ProcessLoad& load, double seconds, const char* note = "")
{
    std::printf("  %-52s %8.2f %%   %s\n", what, 100.0 * load.cpuSeconds() / seconds, note);
    for (const auto& [id, thread] : load.threads)
        std::printf("      thread %-16s %18.2f %%   %6.0f wake-ups a second\n", thread.name.c_str(),
                    100.0 * thread.cpuSeconds / seconds, static_cast<double>(thread.wakeUps) / seconds);
}

/** A window of the editor's size that draws nothing but its background. */
struct EmptyWindow : juce::Component
{
    EmptyWindow(int width, int height)
    {
        setOpaque(true);
        setSize(width, height);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
};

void playNoise(ZeltoProcessor& processor)
{
    processor.prepareToPlay(48000.0, 512);
    processor.setCurrentProgram(1);
    auto noise = testkit::noiseBuffer(2, 16 * 512, 5, 0.5f);
    testkit::processInBlocks(processor, noise, 512);
}
} // namespace

namespace
{
void paintFigures()
{
    ZeltoProcessor processor;
    playNoise(processor);

    {
        auto block = testkit::noiseBuffer(2, 512, 6, 0.5f);
        juce::MidiBuffer midi;
        testkit::ScopedAllocationCounter counter;
        processor.processBlock(block, midi);
        std::printf("  %-52s %9s      %5zu heap allocations\n", "processBlock (audio thread), for comparison",
                    "", counter.allocations());
    }

    kiv::ui::SpectrumAnalyzer analyzer(processor.analyzerRing, processor.sampleRate);
    analyzer.setBounds(0, 0, 824, 210);
    // With audio playing, a tick's worth of new samples (1600 at 48 kHz and 30 Hz) reaches the
    // ring before every step, so every step transforms; pushing them is a small part of the step.
    const auto tickOfNoise = testkit::noiseBuffer(2, 1600, 7, 0.5f);
    const auto analyzerStep = measure(
        [&]
        {
            processor.analyzerRing.pushMidMix(tickOfNoise.getReadPointer(0), tickOfNoise.getReadPointer(1),
                                              1600);
            analyzer.timerCallback();
        });
    printFigure("analyzer step with new samples (window, FFT, levels)", analyzerStep);
    printFigure("analyzer step, nothing new in the ring", measure([&] { analyzer.timerCallback(); }));

    EqDisplay display(processor);
    display.setBounds(0, 0, 824, 210);
    juce::Image displayImage(juce::Image::ARGB, 824, 210, true, juce::SoftwareImageType());
    const auto displayPaint = measure(
        [&]
        {
            juce::Graphics g(displayImage);
            display.paintEntireComponent(g, true);
        });
    printFigure("response display paint, 824 x 210 (spectrum + curve)", displayPaint);
    // With audio playing, the analyzer repaints its own area only: the display, not the window.
    std::printf("  %-52s %9.1f us   (target: under 500 us)\n", "display frame: analyzer step + display paint",
                analyzerStep.medianMicroseconds + displayPaint.medianMicroseconds);
    // What the display's timers repaint at 30 Hz when the editor is drawn at 200 %.
    juce::Image largeDisplayImage(juce::Image::ARGB, 1648, 420, true, juce::SoftwareImageType());
    printFigure("response display paint at 200 %, 1648 x 420",
                measure(
                    [&]
                    {
                        juce::Graphics g(largeDisplayImage);
                        g.addTransform(juce::AffineTransform::scale(2.0f));
                        display.paintEntireComponent(g, true);
                    }));

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    auto& zelto = dynamic_cast<ZeltoEditor&>(*editor);
    // The user's chosen interface size, read when the editor opens, is set aside: 100 % first.
    const auto paintAt = [&](int percent)
    {
        zelto.setInterfaceSize(percent);
        juce::Image image(juce::Image::ARGB, zelto.getWidth(), zelto.getHeight(), true,
                          juce::SoftwareImageType());
        const auto figure = measure(
            [&]
            {
                juce::Graphics g(image);
                zelto.paintEntireComponent(g, true);
            });
        const auto name = juce::String::formatted("full editor paint, %d x %d (%d %%)", zelto.getWidth(),
                                                  zelto.getHeight(), zelto.getInterfaceSize());
        printFigure(name.toRawUTF8(), figure);
        return figure;
    };
    const auto editorPaint = paintAt(100);
    const auto largePaint = paintAt(200);
    std::printf("  %-52s %9.2f x\n", "paint at 200 % / paint at 100 %",
                largePaint.medianMicroseconds / editorPaint.medianMicroseconds);

    std::printf("  %-52s %9.1f us   (target: under 2000 us)\n", "editor frame: analyzer step + full paint",
                analyzerStep.medianMicroseconds + editorPaint.medianMicroseconds);
    std::printf("  %-52s %9.1f us\n", "editor frame at 200 %",
                analyzerStep.medianMicroseconds + largePaint.medianMicroseconds);
    std::printf("  The analyzer step allocates nothing of its own; paint allocations are JUCE's paths,\n"
                "  glyph runs and edge tables, which the software renderer makes on every paint.\n");
}
} // namespace

void benchmarkEditor()
{
    std::printf("\nEditor, on the message thread (median of 200 calls; allocations counted on one call)\n");
    paintFigures(); // its displays and their timers are gone before the open editor is timed

    constexpr double seconds = 10.0;
    std::printf("\nOpen editor, the whole process's CPU over 10 s (share of one core), by thread\n");
    for (const bool withNoise : { false, true })
    {
        ZeltoProcessor open;
        open.prepareToPlay(48000.0, 512);
        std::unique_ptr<juce::AudioProcessorEditor> editor(open.createEditorIfNeeded());
        printLoad(withNoise ? "noise playing through it (audio thread left out)" : "no audio",
                  onScreenLoad(*editor, withNoise ? &open : nullptr, seconds), seconds,
                  withNoise ? "" : "(target: under 0.3 %)");
    }

    // On Linux every JUCE window has a timer at the display's refresh rate (100 Hz where the
    // display names none) that wakes the timer and message threads whatever the window shows:
    // the floor under any editor's idle figure.
    EmptyWindow empty(860, 520);
    printLoad("an empty JUCE window of the same size, for comparison", onScreenLoad(empty, nullptr, seconds),
              seconds);
}
