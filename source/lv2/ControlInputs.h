#pragma once

#include "Lv2Ports.h"
#include "dsp/ParametricEQ.h"

#include <array>

/** The LV2 control ports as the plug-in uses them. Each run reads every port once; a value
    that is not a number is ignored (the last good one stays), anything else is kept inside the
    parameter's range and put on its step, as a parameter of the other formats would be. A port
    the host left unconnected keeps its default. */
class ControlInputs
{
public:
    ControlInputs();

    void connect(std::uint32_t index, const float* port) noexcept;

    /** Audio thread: takes the ports' values for the coming block, and returns a mask of the
        ports whose value the host changed. A port that holds what it held for the last block
        costs a comparison. */
    std::uint32_t read() noexcept;

    /** The value in use for a control port, by index. */
    float value(std::uint32_t index) const noexcept { return values[index]; }

    /** Adopts values from elsewhere (a saved state), as if the ports held them: a port keeps
        its adopted value until the host writes something else into it. Not while run() runs. */
    void adopt(std::uint32_t index, float newValue) noexcept;

    /** Ends an adopted value: the port's own value (its default when unconnected) is taken at
        the next read. */
    void release(std::uint32_t index) noexcept;

    /** Whether the host's port holds exactly the value in use. */
    bool portHoldsValue(std::uint32_t index) const noexcept;

    kiv::EqSettings eqSettings() const noexcept;

    /** The plug-in's own bypass switch, or the host's. */
    bool bypassOn() const noexcept;

    /** The host has switched the plug-in off: lv2:enabled processes at any value above 0. */
    bool disabledByHost() const noexcept { return values[Lv2Ports::enabled] <= 0.0f; }

private:
    float sanitised(std::uint32_t index, float raw) const noexcept;

    std::array<const float*, Lv2Ports::numControls> ports{};
    std::array<float, Lv2Ports::numControls> values{};
    // The bits each port held when it was last taken (or when a value was adopted).
    std::array<std::uint32_t, Lv2Ports::numControls> lastSeen{};
    std::array<juce::NormalisableRange<float>, Lv2Ports::numControls> ranges;
};
