#pragma once

#include "dsp/ParametricEQ.h"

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

/** What a parameter's value counts in, for formats that tell the host (LV2's units). */
enum class Unit
{
    none,
    hertz,
    decibels
};

/** One filter parameter: its ID, the field of kiv::EqSettings it sets, its knob's caption and
    its unit. */
struct FilterParameter
{
    const char* id;
    float kiv::EqSettings::*field;
    const char* caption;
    Unit unit;
};

/** The filter parameters (every parameter but bypass) in layout order: the one list that the
    parameter layout, the filter settings and the editor's knobs are made from. */
inline constexpr std::array<FilterParameter, 9> filterParameters{ {
    { hpFreq, &kiv::EqSettings::hpFreq, "HP", Unit::hertz },
    { lsFreq, &kiv::EqSettings::lsFreq, "LOW F", Unit::hertz },
    { lsGain, &kiv::EqSettings::lsGain, "LOW G", Unit::decibels },
    { bellFreq, &kiv::EqSettings::bellFreq, "MID F", Unit::hertz },
    { bellGain, &kiv::EqSettings::bellGain, "MID G", Unit::decibels },
    { bellQ, &kiv::EqSettings::bellQ, "MID Q", Unit::none },
    { hsFreq, &kiv::EqSettings::hsFreq, "HIGH F", Unit::hertz },
    { hsGain, &kiv::EqSettings::hsGain, "HIGH G", Unit::decibels },
    { lpFreq, &kiv::EqSettings::lpFreq, "LP", Unit::hertz },
} };

inline constexpr std::size_t numFilterParameters = filterParameters.size();

/** The filter parameters' IDs in layout order. */
inline constexpr auto filterIds = []
{
    std::array<const char*, numFilterParameters> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = filterParameters[i].id;
    return ids;
}();

/** All IDs in layout (and so parameter index) order: the filter parameters, then bypass. */
inline constexpr auto allIds = []
{
    std::array<const char*, numFilterParameters + 1> ids{};
    for (std::size_t i = 0; i < numFilterParameters; ++i)
        ids[i] = filterIds[i];
    ids[numFilterParameters] = bypass;
    return ids;
}();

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
