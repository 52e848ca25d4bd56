#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The plug-in's ten parameters: IDs, names, ranges, defaults and value texts, declared once. */
namespace Params
{
inline constexpr const char* hpFreq = "hpFreq";
inline constexpr const char* lsFreq = "lsFreq";
inline constexpr const char* lsGain = "lsGain";
inline constexpr const char* bellFreq = "bellFreq";
inline constexpr const char* bellGain = "bellGain";
inline constexpr const char* bellQ = "bellQ";
inline constexpr const char* hsFreq = "hsFreq";
inline constexpr const char* hsGain = "hsGain";
inline constexpr const char* lpFreq = "lpFreq";
inline constexpr const char* bypass = "bypass";

/** Every parameter's version hint; hosts key automation on the ID and this together. */
inline constexpr int versionHint = 1;

/** The nine filter parameters in layout order (every parameter but bypass). */
inline constexpr std::array<const char*, 9> filterIds{ hpFreq, lsFreq, lsGain, bellFreq, bellGain,
                                                       bellQ,  hsFreq, hsGain, lpFreq };

/** All ten IDs in layout (and so parameter index) order. */
inline constexpr std::array<const char*, 10> allIds{ hpFreq, lsFreq, lsGain, bellFreq, bellGain,
                                                     bellQ,  hsFreq, hsGain, lpFreq,   bypass };

/** The versioned ID that JUCE and the hosts know a parameter by. */
inline juce::ParameterID parameterID(const char* id)
{
    return { id, versionHint };
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

/** "20 Hz", "999 Hz", "1.0 kHz", "20.0 kHz". */
juce::String hzText(float value, int maximumLength);

/** Reads frequencies back as hzText writes them ("8.0 kHz", "120 Hz"), and plain numbers as Hz,
    so that confirming a knob's own text entry leaves the value where it was. */
float hzValue(const juce::String& text);

/** "0.0 dB", "-15.0 dB". */
juce::String dbText(float value, int maximumLength);
} // namespace Params
