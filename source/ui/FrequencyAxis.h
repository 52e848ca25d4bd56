#pragma once

#include <algorithm>
#include <cmath>

namespace kiv::ui
{

/** The display's frequency axis, shared by the response curve and the spectrum under it so that
    the two line up by construction: 20 Hz to 20 kHz on a log scale, inside an 8 px margin. */
struct FrequencyAxis
{
    static constexpr float lowestHz = 20.0f;
    static constexpr float decades = 3.0f;
    static constexpr float plotMargin = 8.0f;

    /** The frequency at a proportion (0 to 1) of the axis. */
    static float frequencyAt(float proportion) noexcept
    {
        return std::pow(10.0f, decades * proportion + log10OfLowest());
    }

    /** Where a frequency sits on the axis, from 0 to 1; below and above the axis clamp to its ends. */
    static float proportionOf(float frequencyHz) noexcept
    {
        return std::clamp((std::log10(std::max(frequencyHz, lowestHz)) - log10OfLowest()) / decades, 0.0f,
                          1.0f);
    }

private:
    static float log10OfLowest() noexcept
    {
        static const float value = std::log10(lowestHz);
        return value;
    }
};

} // namespace kiv::ui
