#pragma once

#include "PluginProcessor.h"

#include <optional>
#include <string>

/** What the command line changes on a ZeltoProcessor, checked and explained for a user who has
    no editor to look at. Every function throws RenderError when it refuses. */
namespace ProcessorSettings
{
/** Restores a block written by --save-state (or any host's raw plug-in state).
    Refuses a missing or unreadable file and one that holds no Zelto parameter tree. */
void restoreState(ZeltoProcessor& processor, const juce::File& file);

/** Selects a factory program by its number or its name (case does not matter). */
void applyPreset(ZeltoProcessor& processor, const std::string& nameOrNumber);

/** Sets a parameter from "ID=VALUE" in the parameter's own units; a unit may follow the number
    ("120Hz", "2.5 kHz", "-3dB"), and "bypass" also takes on/off/true/false.
    Returns a note when the parameter's step rounded the value. */
std::optional<std::string> applySetting(ZeltoProcessor& processor, const std::string& idEqualsValue);

void setBypass(ZeltoProcessor& processor, bool on);

bool isBypassed(ZeltoProcessor& processor);

/** The processor's state block, as a host would save it. */
juce::MemoryBlock saveState(ZeltoProcessor& processor);

/** "Hz", "dB" or "" (Q and bypass), read from the parameter's own value text. */
std::string unitOf(const juce::RangedAudioParameter& parameter);

/** Shortest text that gives the value back: 20, 0.3, -1.5, 20000. */
std::string formatValue(float value);
} // namespace ProcessorSettings
