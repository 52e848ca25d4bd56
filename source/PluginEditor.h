#pragma once

#include "EqDisplay.h"
#include "PluginProcessor.h"
#include "ui/KivLookAndFeel.h"
#include "ui/LabeledKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The plug-in's fixed 860 x 520 window: header with title, preset selector and bypass
    button, the response display, and a row of nine knobs. */
class ZeltoEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZeltoEditor(ZeltoProcessor& p);
    ~ZeltoEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    static constexpr int windowWidth = 860;
    static constexpr int windowHeight = 520;

private:
    ZeltoProcessor& processorRef;
    // Declared before every child so that it outlives them all.
    kiv::ui::KivLookAndFeel lookAndFeel;
    std::array<std::unique_ptr<kiv::ui::LabeledKnob>, 9> knobs;
    std::unique_ptr<EqDisplay> eqDisplay;
    juce::ComboBox presetBox{ juce::String() };
    juce::TextButton bypassButton{ "BYPASS" };
    // After the button, so that it is destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZeltoEditor)
};
