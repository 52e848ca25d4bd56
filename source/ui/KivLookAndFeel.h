#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kiv::ui
{

/** Restyles the stock widgets in the theme's colours and draws every rotary slider as the
    amber knob: track, glowing value arc, round body with a rim, and a short pointer. */
class KivLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KivLookAndFeel();
    ~KivLookAndFeel() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

} // namespace kiv::ui
