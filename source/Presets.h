#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The factory presets that the plug-in offers as its programs. */
namespace Presets
{
/** A partial overlay: only the listed parameters change, in list order.
    Values are in each parameter's own units (Hz, dB, bare Q). */
struct Preset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

/** The five factory presets; a preset's index is its program number. Built once, never changed. */
const std::vector<Preset>& getFactoryPresets();
} // namespace Presets
