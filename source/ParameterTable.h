#pragma once

#include "dsp/ParametricEQ.h"

#include <array>
#include <cstddef>

/** The plug-in's ten parameters as plain data: IDs, names, units, ranges and defaults, declared
    once. Params.h makes JUCE's parameters of them; the LV2 plug-ins' binary, which links no JUCE
    plug-in code, makes its control ports of them. */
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

/** One filter parameter: its ID, the field of kiv::EqSettings it sets, its knob's caption, its
    unit, the name hosts show, and its range (as juce::NormalisableRange takes it) and default. */
struct FilterParameter
{
    const char* id;
    float kiv::EqSettings::*field;
    const char* caption;
    Unit unit;
    const char* name;
    float minimum, maximum, interval, skew;
    float defaultValue;
};

/** The filter parameters (every parameter but bypass) in layout order: the one list that the
    parameter layout, the filter settings and the editor's knobs are made from. */
inline constexpr std::array<FilterParameter, 9> filterParameters{ {
    { hpFreq, &kiv::EqSettings::hpFreq, "HP", Unit::hertz, "HP Freq", 20.0f, 500.0f, 1.0f, 0.3f, 20.0f },
    { lsFreq, &kiv::EqSettings::lsFreq, "LOW F", Unit::hertz, "Low Freq", 30.0f, 500.0f, 1.0f, 0.3f, 120.0f },
    { lsGain, &kiv::EqSettings::lsGain, "LOW G", Unit::decibels, "Low Gain", -15.0f, 15.0f, 0.1f, 1.0f,
      0.0f },
    { bellFreq, &kiv::EqSettings::bellFreq, "MID F", Unit::hertz, "Mid Freq", 100.0f, 8000.0f, 1.0f, 0.3f,
      1000.0f },
    { bellGain, &kiv::EqSettings::bellGain, "MID G", Unit::decibels, "Mid Gain", -15.0f, 15.0f, 0.1f, 1.0f,
      0.0f },
    { bellQ, &kiv::EqSettings::bellQ, "MID Q", Unit::none, "Mid Q", 0.3f, 8.0f, 0.01f, 0.5f, 1.0f },
    { hsFreq, &kiv::EqSettings::hsFreq, "HIGH F", Unit::hertz, "High Freq", 2000.0f, 16000.0f, 1.0f, 0.3f,
      8000.0f },
    { hsGain, &kiv::EqSettings::hsGain, "HIGH G", Unit::decibels, "High Gain", -15.0f, 15.0f, 0.1f, 1.0f,
      0.0f },
    { lpFreq, &kiv::EqSettings::lpFreq, "LP", Unit::hertz, "LP Freq", 2000.0f, 20000.0f, 1.0f, 0.3f,
      20000.0f },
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

/** The bypass switch, the one parameter that is not a filter's: off by default. */
inline constexpr const char* bypassName = "Bypass";
} // namespace Params
