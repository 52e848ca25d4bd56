/*
 * Paints a screenshot by running a real processor and editor offline. Fixed-seed pink noise is fed
 * through the chosen program in stereo blocks, the spectrum analyzer found inside the editor is
 * ticked by hand after each block, and then the editor is captured as an image. The processor is
 * prepared and its program is set before the editor is created, and the editor is destroyed before
 * the processor it refers to is released.
 */
#include "EditorScreenshot.h"

#include "PluginProcessor.h"
#include "editor/EqDisplay.h"
#include "editor/PluginEditor.h"
#include "ui/SpectrumAnalyzer.h"

#include <memory>
#include <random>

namespace screenshot
{
namespace
{
/** Paul Kellet's economy pink filter over white noise: a spectrum that looks level on a log axis. */
class PinkNoise
{
public:
    // Each call draws one white sample and feeds it to three running one-pole sums whose weighted
    // total, plus a little of the white sample, is returned.
    float next()
    {
        const float white = dist(rng);
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return 0.05f * (b0 + b1 + b2 + white * 0.1848f);
    }

private:
    // A fixed seed, so every run feeds the same noise.
    std::mt19937 rng{ 7 };
    std::uniform_real_distribution<float> dist{ -1.0f, 1.0f };
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
};

// Looks only at the editor's direct EqDisplay children and at their direct children; it returns
// null otherwise, and the loop then skips the ticks.
kiv::ui::SpectrumAnalyzer* findAnalyzer(juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* display = dynamic_cast<EqDisplay*>(child))
            for (auto* grandChild : display->getChildren())
                if (auto* analyzer = dynamic_cast<kiv::ui::SpectrumAnalyzer*>(grandChild))
                    return analyzer;
    return nullptr;
}
} // namespace

juce::Image renderEditorPlayingNoise(int program, int interfaceSize)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 1600; // one analyzer tick's worth of audio at 30 Hz

    ZeltoProcessor processor;
    // Two inputs and two outputs, to match the stereo noise block.
    processor.setPlayConfigDetails(2, 2, rate, blockSize);
    processor.prepareToPlay(rate, blockSize);
    processor.setCurrentProgram(program);

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    // The interface size is applied only when the editor has the expected type; otherwise it keeps
    // its default size.
    if (auto* zelto = dynamic_cast<ZeltoEditor*>(editor.get()))
        zelto->setInterfaceSize(interfaceSize);
    auto* analyzer = findAnalyzer(*editor);

    PinkNoise noise;
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    // 30 blocks of 1600 samples make 48000 samples, one second at 48 kHz.
    for (int tick = 0; tick < 30; ++tick)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float s = noise.next();
            block.setSample(0, i, s);
            // The same sample goes to both channels.
            block.setSample(1, i, s);
        }
        processor.processBlock(block, midi);
        if (analyzer != nullptr)
            analyzer->timerCallback();
    }

    auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    // Released before releaseResources so that the editor is gone before the processor is torn
    // down.
    editor.reset();
    processor.releaseResources();
    return image;
}
} // namespace screenshot
