#pragma once

#include "ui/LabeledKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace test
{
/** The knob's slider, found in the component tree as any other component would find it, so
    that a test can turn it as a user does. */
inline juce::Slider& sliderOf(kiv::ui::LabeledKnob& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*>(child))
            return *slider;
    std::abort(); // a knob without its slider is not worth testing any further
}

/** The value box under a knob: the slider's own label. */
inline juce::Label* valueBoxOf(juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}
} // namespace test
