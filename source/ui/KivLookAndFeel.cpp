#include "KivLookAndFeel.h"

#include "Theme.h"

namespace kiv::ui
{

KivLookAndFeel::KivLookAndFeel()
{
    const auto& theme = mutableTheme();
    setColour(juce::ResizableWindow::backgroundColourId, theme.background);
    setColour(juce::Slider::textBoxTextColourId, theme.textPrimary);
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::textColourId, theme.textPrimary);
    setColour(juce::ComboBox::backgroundColourId, theme.background);
    setColour(juce::ComboBox::textColourId, theme.textPrimary);
    setColour(juce::ComboBox::outlineColourId, theme.outline);
    setColour(juce::ComboBox::arrowColourId, theme.accent);
    setColour(juce::PopupMenu::backgroundColourId, theme.panel);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, theme.accent.withAlpha(0.25f));
    setColour(juce::TextButton::buttonColourId, theme.panel);
    setColour(juce::TextButton::buttonOnColourId, theme.accent);
    setColour(juce::TextButton::textColourOffId, theme.textSecondary);
    setColour(juce::TextButton::textColourOnId, theme.background);
}

KivLookAndFeel::~KivLookAndFeel() = default;

// The drawing depends only on the area, the position and the angles, never on the slider's
// state or colours, so every knob in the editor looks the same whatever it is doing.
void KivLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto& theme = mutableTheme();

    const auto bounds = juce::Rectangle<int>(x, y, width, height).toFloat().reduced(6.0f);
    const float radius = juce::jmin(bounds.getWidth(), bounds.getHeight()) * 0.5f;
    // With no room for a knob, the body's 1 px rim would still leave a faint dot.
    if (radius <= 0.0f)
        return;
    const float centreX = bounds.getCentreX();
    const float centreY = bounds.getCentreY();
    const float lineW = radius * theme.knobTrackRatio;
    // Strokes are centred on their path, so pulling the arc in by half a stroke keeps the
    // track's outer edge on the knob's radius.
    const float arcRadius = radius - lineW * 0.5f;
    const float toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke(lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc(centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour(theme.track);
    g.strokePath(track, stroke);

    juce::Path value;
    value.addCentredArc(centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
    g.setColour(theme.accent.withAlpha(0.25f));
    g.strokePath(value, juce::PathStrokeType(2.0f * lineW, juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
    g.setColour(theme.accent);
    g.strokePath(value, stroke);

    const float bodyRadius = radius - 1.7f * lineW;
    const juce::Rectangle<float> body(centreX - bodyRadius, centreY - bodyRadius, 2.0f * bodyRadius,
                                      2.0f * bodyRadius);
    g.setColour(theme.panelRaised.brighter(0.1f));
    g.fillEllipse(body);
    g.setColour(theme.outline);
    g.drawEllipse(body, 1.0f);

    const float pointerLength = 0.88f * bodyRadius;
    juce::Path pointer;
    pointer.addRoundedRectangle(-0.32f * lineW, -pointerLength, 0.64f * lineW, pointerLength * 0.55f,
                                0.32f * lineW, 0.32f * lineW, true, true, true, true);
    pointer.applyTransform(juce::AffineTransform::rotation(toAngle).translated(centreX, centreY));
    g.setColour(theme.accentBright);
    g.fillPath(pointer);
}

} // namespace kiv::ui
