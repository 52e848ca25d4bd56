#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kiv::ui
{

/** One parameter's control: a caption, a rotary knob under it and the knob's value box
    under that, bound to the parameter in both directions. */
class LabeledKnob : public juce::Component
{
public:
    LabeledKnob(juce::AudioProcessorValueTreeState& state, const juce::String& paramID,
                const juce::String& caption);
    ~LabeledKnob() override;

    void lookAndFeelChanged() override;
    void resized() override;

    const juce::Slider& getSlider() const noexcept { return slider; }
    const juce::Label& getCaption() const noexcept { return label; }

private:
    juce::Slider slider;
    juce::Label label;

    // Declared last so that it lets go of the slider before the slider is destroyed.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    void applyCaptionStyle();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabeledKnob)
};

} // namespace kiv::ui
