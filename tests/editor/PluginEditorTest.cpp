/*
 * Tests the plug-in editor at its design size of 860 x 520. The `PluginEditorTest` fixture owns a
 * processor and opens editors from it, and `test::Children` finds the knobs, display, preset box
 * and bypass button inside an editor. Parameters are set through the processor's apvts and the
 * widgets are checked to follow, and the other way round. Appearance is checked by rendering the
 * editor to an image and counting pixels near theme colours. Two tests run `processBlock`
 * directly: one on a real thread racing the editor's timers, the other checking that the analyzer
 * ring is filled only while an editor exists.
 */
#include "editor/PluginEditor.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "Presets.h"
#include "editor/EqDisplay.h"
#include "ui/LabeledKnob.h"
#include "ui/SpectrumAnalyzer.h"
#include "ui/Theme.h"

#include "EditorScreenshot.h"
#include "support/EditorChildren.h"
#include "support/HeaderTexts.h"
#include "support/KnobSlider.h"
#include "support/ProcessorFixture.h"
#include "support/PumpUntil.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using test::Children;
using test::valueBoxOf;

/** A click as a window sees it: the button flashes down, is painted, and comes back up. */
void click(juce::Component& window, juce::Button& button)
{
    // The state is recorded first so the wait below works whichever state the button starts in.
    const bool wasOn = button.getToggleState();
    // The toggle change is only seen once messages are pumped, hence the `pumpUntil` that follows.
    button.triggerClick();
    ASSERT_TRUE(test::pumpUntil([&] { return button.getToggleState() != wasOn; }));
    // Painting while the button is still down exercises the down-state drawing, as a real window
    // would.
    test::render(window);
    // Waits for the button to come back up so that a following click starts from rest.
    ASSERT_TRUE(test::pumpUntil([&] { return !button.isDown(); }));
}

class PluginEditorTest : public ::testing::Test
{
protected:
    ZeltoProcessor processor;

    // Each call makes a new editor owned by the caller; destroying the pointer closes that editor.
    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        return std::unique_ptr<juce::AudioProcessorEditor>(processor.createEditor());
    }
};
} // namespace

TEST_F(PluginEditorTest, CreateEditorMakesTheFixedSizeWindow)
{
    auto editor = open();
    ASSERT_NE(dynamic_cast<ZeltoEditor*>(editor.get()), nullptr);
    EXPECT_EQ(editor->getWidth(), 860);
    EXPECT_EQ(editor->getHeight(), 520);
    EXPECT_FALSE(editor->isResizable());
}

TEST_F(PluginEditorTest, ChildrenHaveTheLayoutsBounds)
{
    auto editor = open();
    const Children c(*editor);

    const char* captions[] = { "HP", "LOW F", "LOW G", "MID F", "MID G", "MID Q", "HIGH F", "HIGH G", "LP" };
    ASSERT_EQ(c.knobs.size(), 9u);
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        // Knobs start at x 23 and sit 91 px apart, each 81 x 140 at y 307; for example, knob 8 is
        // at x 751.
        EXPECT_EQ(c.knobs[(size_t)i]->getBounds(), juce::Rectangle<int>(23 + 91 * i, 307, 81, 140));
        EXPECT_EQ(c.knobs[(size_t)i]->getCaption().getText(), captions[i]);
    }
    ASSERT_NE(c.display, nullptr);
    ASSERT_NE(c.presetBox, nullptr);
    ASSERT_NE(c.bypass, nullptr);
    EXPECT_EQ(c.display->getBounds(), juce::Rectangle<int>(18, 80, 824, 210));
    EXPECT_EQ(c.presetBox->getBounds(), juce::Rectangle<int>(604, 32, 142, 28));
    EXPECT_EQ(c.bypass->getBounds(), juce::Rectangle<int>(754, 30, 84, 32));
    EXPECT_EQ(c.bypass->getButtonText(), "BYPASS");

    // Stacking order is the order of addition: knobs, display, selector, button.
    EXPECT_EQ(editor->getIndexOfChildComponent(c.display), 9);
    EXPECT_EQ(editor->getIndexOfChildComponent(c.presetBox), 10);
    EXPECT_EQ(editor->getIndexOfChildComponent(c.bypass), 11);
}

TEST_F(PluginEditorTest, KnobsAreBoundToTheirParametersInOrder)
{
    auto editor = open();
    const Children c(*editor);
    ASSERT_EQ(c.knobs.size(), 9u);
    // Each value is in its own parameter's units, and the tolerance is 1e-3 of its size, for
    // example 12 Hz at 12000.
    const float values[] = { 100.0f, 250.0f, -3.0f, 2000.0f, 5.0f, 2.0f, 9000.0f, -4.0f, 12000.0f };
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(Params::filterIds[i]);
        test::setParam(processor.apvts, Params::filterIds[i], values[i]);
        EXPECT_NEAR(c.knobs[i]->getSlider().getValue(), values[i], 1e-3 * std::abs(values[i]));
    }
}

TEST_F(PluginEditorTest, SelectorOpensOnTheCurrentProgramAndChangesIt)
{
    // Program 3 is set before the editor opens, so the selector starts on id 4; the selector's ids
    // are one above the program index.
    processor.setCurrentProgram(3);
    {
        auto editor = open();
        const Children c(*editor);
        ASSERT_EQ(c.presetBox->getNumItems(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.presetBox->getItemText(i), Presets::getFactoryPresets()[(size_t)i].name);
        EXPECT_EQ(c.presetBox->getSelectedId(), 4);
        EXPECT_EQ(c.presetBox->getText(), "De-Mud");

        // Choosing id 3 synchronously makes program 2 current, and its preset values must then
        // reach both the parameters and the knobs.
        c.presetBox->setSelectedId(3, juce::sendNotificationSync);
        EXPECT_EQ(processor.getCurrentProgram(), 2);
        for (const auto& [id, value] : Presets::getFactoryPresets()[2].values)
        {
            SCOPED_TRACE(id);
            // The tolerance has a floor of 1 so that a preset value of 0 still gets an absolute
            // margin of 1e-3.
            EXPECT_NEAR(test::getParam(processor.apvts, id), value, 1e-3f * std::max(1.0f, std::abs(value)));
            for (size_t k = 0; k < 9; ++k)
                if (id == Params::filterIds[k])
                {
                    EXPECT_NEAR(c.knobs[k]->getSlider().getValue(), value,
                                1e-3 * std::max(1.0f, std::abs(value)));
                }
        }
    }
    // Reopened, the window shows the program chosen last time.
    auto editor = open();
    // A fresh editor reads the processor's current program, so it shows program 2's name.
    EXPECT_EQ(Children(*editor).presetBox->getText(), "Warm Body");
}

TEST_F(PluginEditorTest, BypassButtonAndParameterFollowEachOther)
{
    auto editor = open();
    auto* button = Children(*editor).bypass;
    ASSERT_FALSE(button->getToggleState());

    click(*editor, *button);
    EXPECT_TRUE(button->getToggleState());
    EXPECT_EQ(test::getParam(processor.apvts, Params::bypass), 1.0f);

    click(*editor, *button);
    EXPECT_EQ(test::getParam(processor.apvts, Params::bypass), 0.0f);

    // This is the reverse direction: a parameter change made on the processor side moves the
    // button.
    test::setParam(processor.apvts, Params::bypass, 1.0f);
    EXPECT_TRUE(button->getToggleState());
    // Toggled on, the button is drawn in amber; off, on the dark panel colour.
    const auto& theme = kiv::ui::mutableTheme();
    // Trimming 6 px keeps the rounded edges out, so more than half the remaining area should lie
    // within a colour distance of 24 of the accent.
    const auto area = button->getBounds().reduced(6);
    EXPECT_GT(test::countPixels(test::render(*editor), area, theme.accent, 24),
              area.getWidth() * area.getHeight() / 2);
    test::setParam(processor.apvts, Params::bypass, 0.0f);
    EXPECT_FALSE(button->getToggleState());
    EXPECT_EQ(test::countPixels(test::render(*editor), area, theme.accent, 24), 0);
}

TEST_F(PluginEditorTest, ValueBoxesShowLightTextWithoutAnOutline)
{
    const auto& theme = kiv::ui::mutableTheme();
    auto editor = open();
    const Children c(*editor);
    const auto image = test::render(*editor);

    for (size_t i = 0; i < c.knobs.size(); ++i)
    {
        SCOPED_TRACE(i);
        auto* box = valueBoxOf(test::sliderOf(*c.knobs[i]));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findColour(juce::Label::textColourId), theme.textPrimary);
        EXPECT_EQ(box->findColour(juce::Label::outlineColourId).getAlpha(), 0);

        // On screen: the text is textPrimary (never the toolkit's white), and the box's edge
        // rows and columns are the window background.
        const auto area = box->getScreenBounds() - editor->getScreenPosition();
        // There must be more than 5 text-coloured pixels and not one within a distance of 12 of
        // pure white.
        EXPECT_GT(test::countPixels(image, area, theme.textPrimary, 8), 5);
        EXPECT_EQ(test::countPixels(image, area, juce::Colours::white, 12), 0);
        const juce::Rectangle<int> edges[] = { area.withHeight(1), area.withTop(area.getBottom() - 1),
                                               area.withWidth(1), area.withLeft(area.getRight() - 1) };
        // Each one-pixel strip along the box's edges must be exactly the background, pixel for
        // pixel, which rules out any outline.
        for (const auto& edge : edges)
            EXPECT_EQ(test::countPixels(image, edge, theme.background), edge.getWidth() * edge.getHeight());
    }
}

TEST_F(PluginEditorTest, OpensAndClosesCleanlyWhileAudioRuns)
{
    // Two channels in and out at 48 kHz with 256-sample blocks, matching the buffer the audio
    // thread uses.
    processor.setPlayConfigDetails(2, 2, 48000.0, 256);
    processor.prepareToPlay(48000.0, 256);
    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    // This thread feeds noise blocks roughly every half millisecond until `running` is cleared, so
    // editors open and close while the audio runs.
    std::thread audio(
        [&]
        {
            auto buffer = test::noiseBuffer(2, 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                processor.processBlock(buffer, midi);
                ++blocks;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });

    // Reads the spectrum analyzer as the display's first child; the reference `dynamic_cast`
    // throws if that child is anything else.
    const auto loudest = [](juce::AudioProcessorEditor& editor)
    {
        const auto& analyzer =
            dynamic_cast<kiv::ui::SpectrumAnalyzer&>(*Children(editor).display->getChildComponent(0));
        const auto& levels = analyzer.getLevels();
        return *std::max_element(levels.begin(), levels.end());
    };

    // Closed at different points of the timers' work: before any tick, after one, after a few.
    // These pumps only vary the moment; nothing below waits on them.
    for (int i = 0; i < 25; ++i)
    {
        auto editor = open();
        // `i % 5 * 20` gives waits of 0, 20, 40, 60 and 80 ms, and every third editor is also
        // rendered before it closes.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(i % 5 * 20);
        if (i % 3 == 0)
            test::render(*editor);
    }

    // The analyzer's timer runs and sees the audio.
    auto editor = open();
    // A level above 0.2 can only appear once the analyzer's timer has read the noise from the
    // audio thread.
    EXPECT_TRUE(test::pumpUntil([&] { return loudest(*editor) > 0.2f; }));
    // The editor is closed while the audio thread is still running, before that thread is stopped.
    editor.reset();

    // The thread is stopped and joined before `releaseResources`, so `processBlock` never runs
    // after release.
    running = false;
    audio.join();
    processor.releaseResources();
    EXPECT_GT(blocks.load(), 0);
}

// The VST3 and the app fill the analyzer's ring only while an editor exists to read it.
TEST_F(PluginEditorTest, TheAnalyzerTapRunsWhileAnEditorExists)
{
    processor.prepareToPlay(48000.0, 256);
    auto buffer = test::noiseBuffer(2, 256);
    juce::MidiBuffer midi;
    // `writeCount` rises by one per sample, so each 256-sample block adds 256 while the tap is on.
    const auto& ring = processor.analyzerRing;

    processor.processBlock(buffer, midi);
    EXPECT_EQ(ring.writeCount.load(), 0u) << "no editor";
    {
        auto editor = open();
        processor.processBlock(buffer, midi);
        EXPECT_EQ(ring.writeCount.load(), 256u) << "an editor";
        // The second editor opens before the first closes, showing that the tap stays on while any
        // editor remains.
        auto second = open();
        editor.reset();
        processor.processBlock(buffer, midi);
        EXPECT_EQ(ring.writeCount.load(), 512u) << "one of two editors closed";
    }
    processor.processBlock(buffer, midi);
    // With both editors gone, the count stays at 512.
    EXPECT_EQ(ring.writeCount.load(), 512u) << "every editor closed";
}

TEST(EditorScreenshot, RenderedWindowMatchesTheDesign)
{
    const auto& theme = kiv::ui::mutableTheme();
    const auto rendered = screenshot::renderEditorPlayingNoise(1);

    // Through a PNG file and back, as the README's picture is made.
    const auto file =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zelto-editor-test.png");
    // The old file is removed first because a `FileOutputStream` on an existing file writes at its
    // end rather than replacing it.
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        // The stream is scoped so it is flushed and closed before the file is read back.
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(rendered, out));
    }
    const auto image = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(image.getWidth(), 860);
    ASSERT_EQ(image.getHeight(), 520);

    // Background where nothing else is drawn.
    for (auto p : { juce::Point<int>(2, 2), juce::Point<int>(430, 70), juce::Point<int>(850, 500),
                    juce::Point<int>(430, 470) })
        EXPECT_EQ(test::hex(image.getPixelAt(p.x, p.y)), test::hex(theme.background));

    // Header texts in their colours: "KIV" in accent, "ZELTO" in textPrimary, the subtitle in textMuted.
    for (const auto& t : test::headerTexts(theme))
    {
        SCOPED_TRACE(t.area.toString().toStdString());
        EXPECT_LE(test::colourDistance(test::mostDistinctPixel(image, t.area, theme.background), t.colour),
                  6);
        EXPECT_GE(test::countPixels(image, t.area, t.colour, 10), t.minPixels);
    }

    // Knob bodies at the centre of each knob's dial (caption 16 px, value box 16 px).
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        const int cx = 23 + 91 * i + 40;
        // The dial centre is y 307 + 16 + 54 = 377, midway between the 16 px caption and the 16 px
        // value box; the x centre is 40 px into the knob.
        const int cy = 307 + 16 + (140 - 16 - 16) / 2;
        EXPECT_EQ(test::hex(image.getPixelAt(cx, cy)), "ff2e2e32");
        // This checks an 81 x 108 area around the dial for more than 20 pixels that exactly match
        // the accent colour.
        EXPECT_GT(test::countPixels(image, { cx - 40, cy - 54, 81, 108 }, theme.accent, 0), 20);
    }

    // The spectrum panel: rounded corners show the window behind, the inside is the panel.
    EXPECT_EQ(test::hex(image.getPixelAt(18, 80)), test::hex(theme.background));
    EXPECT_EQ(test::hex(image.getPixelAt(841, 80)), test::hex(theme.background));
    EXPECT_EQ(test::hex(image.getPixelAt(18 + 6, 80 + 6)), test::hex(theme.panel));
    EXPECT_EQ(test::hex(image.getPixelAt(18 + 12, 80 + 40)), test::hex(theme.panel));
    // The noise reached the analyzer: the gradient fill covers the lower plot.
    EXPECT_GT(test::colourDistance(image.getPixelAt(430, 80 + 180), theme.panel), 4);
    // Removes the temporary PNG so later runs start without it.
    file.deleteFile();
}
