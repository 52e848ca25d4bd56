#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** How the LV2 plug-ins lay out their ports, and what each control port is. The stereo and the
    mono plug-in share the control ports, so one editor serves both. */
namespace Lv2Ports
{
// From the build (CMakeLists.txt), which the tests share.
inline constexpr const char* stereoUri = ZELTO_LV2_URI;
inline constexpr const char* monoUri = ZELTO_LV2_MONO_URI;
inline constexpr const char* uiUri = ZELTO_LV2_URI ":UI";

/** One control port per parameter, in the parameters' order, so a parameter's index is its
    port's; then the host's bypass switch; then the audio ports, inputs first. */
inline constexpr std::uint32_t numParameters = static_cast<std::uint32_t>(Params::allIds.size());
inline constexpr std::uint32_t enabled = numParameters;
inline constexpr std::uint32_t numControls = numParameters + 1;
inline constexpr std::uint32_t bypass = numParameters - 1;

inline constexpr std::uint32_t audioInput(std::uint32_t channel) noexcept
{
    return numControls + channel;
}

inline constexpr std::uint32_t audioOutput(std::uint32_t channel, std::uint32_t channels) noexcept
{
    return numControls + channels + channel;
}

/** An atom output through which the plug-in tells Ardour of values it took from a state
    saved before the parameters were ports (Ardour's automation extension). Optional. */
inline constexpr std::uint32_t controlChanges(std::uint32_t channels) noexcept
{
    return numControls + 2 * channels;
}

/** Two atom ports after it for a UI that cannot reach the instance (in another process, or
    without instance access): its requests for the spectrum, and the plug-in's replies
    (SpectrumMessages.h). Optional. */
inline constexpr std::uint32_t spectrumRequests(std::uint32_t channels) noexcept
{
    return controlChanges(channels) + 1;
}

inline constexpr std::uint32_t spectrum(std::uint32_t channels) noexcept
{
    return controlChanges(channels) + 2;
}

/** Ardour's extension for a plug-in that sets its own controls (ardour/lv2_extensions.h); the
    feature's name is spelt as Ardour spells it. */
namespace ardourAutomate
{
inline constexpr const char* canWrite = "http://ardour.org/lv2/automate#canWriteAutomatation";
inline constexpr const char* control = "http://ardour.org/lv2/automate#automationControl";
inline constexpr const char* controller = "http://ardour.org/lv2/automate#automationController";
inline constexpr const char* finalize = "http://ardour.org/lv2/automate#finalize";
inline constexpr const char* parameter = "http://ardour.org/lv2/automate#parameter";
inline constexpr const char* value = "http://ardour.org/lv2/automate#value";
} // namespace ardourAutomate

/** A control port as the host sees it: the parameter's ID as its symbol, and the parameter's
    name, range, step and default. */
struct Control
{
    juce::String symbol;
    juce::String name;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    Params::Unit unit = Params::Unit::none;
    bool toggled = false;
    bool logarithmic = false;
};

/** The numControls control ports, by index; made from the parameter table on first use. */
const std::vector<Control>& controls();

/** The index of the control port with this symbol, or numControls when there is none. Allocates
    nothing. */
std::uint32_t indexOf(juce::StringRef symbol);
} // namespace Lv2Ports
