#include "LabeledKnob.h"

#include "Theme.h"

namespace kiv::ui
{

LabeledKnob::LabeledKnob(juce::AudioProcessorValueTreeState& state, const juce::String& paramID,
                         const juce::String& caption)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 72, 16);
    addAndMakeVisible(slider);

    label.setText(caption, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    applyCaptionStyle();
    addAndMakeVisible(label);

    attachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(state, paramID, slider);
}

LabeledKnob::~LabeledKnob() = default;

// A look-and-feel change would otherwise hand the caption the new look's label colour; the
// caption keeps the theme's font and colour whatever look it sits under.
void LabeledKnob::lookAndFeelChanged()
{
    applyCaptionStyle();
}

void LabeledKnob::applyCaptionStyle()
{
    const auto& theme = mutableTheme();
    label.setFont(monoFont(theme.labelSize, true));
    label.setColour(juce::Label::textColourId, theme.textSecondary);
}

void LabeledKnob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = juce::jmin(h, 16);
    label.setBounds(0, 0, w, c);
    slider.setBounds(0, c, w, h - c);
}

} // namespace kiv::ui
