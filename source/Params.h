#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** JUCE's side of the parameters (ParameterTable.h): the parameters themselves and their texts. */
namespace Params
{
/** The versioned ID that JUCE and the hosts know a parameter by. */
inline juce::ParameterID parameterID(const char* id)
{
    return { id, versionHint };
}

/** The ten parameters in layout order, for anything that describes them to a host. */
std::vector<std::unique_ptr<juce::RangedAudioParameter>> createParameters();

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

/** "20 Hz", "999 Hz", "1.0 kHz", "20.0 kHz". */
juce::String hzText(float value, int maximumLength);

/** Reads frequencies back as hzText writes them ("8.0 kHz", "120 Hz"), and plain numbers as Hz,
    so that confirming a knob's own text entry leaves the value where it was. */
float hzValue(const juce::String& text);

/** "0.0 dB", "-15.0 dB". */
juce::String dbText(float value, int maximumLength);
} // namespace Params
