#pragma once

#include "editor/EqDisplay.h"
#include "ui/LabeledKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace test
{
/** The editor's children, found the way a host sees them: by type, in order of addition. */
struct Children
{
    std::vector<kiv::ui::LabeledKnob*> knobs;
    EqDisplay* display = nullptr;
    juce::ComboBox* presetBox = nullptr;
    juce::TextButton* bypass = nullptr;

    explicit Children(juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
        {
            if (auto* knob = dynamic_cast<kiv::ui::LabeledKnob*>(child))
                knobs.push_back(knob);
            else if (auto* d = dynamic_cast<EqDisplay*>(child))
                display = d;
            else if (auto* box = dynamic_cast<juce::ComboBox*>(child))
                presetBox = box;
            else if (auto* button = dynamic_cast<juce::TextButton*>(child))
                bypass = button;
        }
    }
};
} // namespace test
