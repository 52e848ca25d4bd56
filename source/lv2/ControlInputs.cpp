/*
 * Holds one value per LV2 control port, starting from each port's default and refreshed by read()
 * once per run. read() compares each connected port's raw bits with the bits it last took, so only
 * ports whose content changed are sanitised again and reported in the returned mask. adopt() lets
 * a restored state stand in for a port until the host writes different bits there, and release()
 * forgets the seen bits so the next read() takes the port again. eqSettings() and bypassOn() hand
 * the values on to the engine.
 */
#include "ControlInputs.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Comparing the bits rather than the floats makes a NaN equal to itself and tells -0 from +0,
// which == would not.
std::uint32_t bitsOf(float value) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A quiet NaN that no host writes on purpose: the first read takes whatever the port holds.
constexpr std::uint32_t nothingSeen = 0x7fc0dead;
} // namespace

ControlInputs::ControlInputs()
{
    const auto& controls = Lv2Ports::controls();
    for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        ranges[i] = controls[i].range;
        values[i] = controls[i].defaultValue;
        // Every port starts unseen, so the first read() takes any connected port and reports it as
        // changed.
        lastSeen[i] = nothingSeen;
    }
}

void ControlInputs::connect(std::uint32_t index, const float* port) noexcept
{
    if (index < Lv2Ports::numControls)
        ports[index] = port;
}

float ControlInputs::sanitised(std::uint32_t index, float raw) const noexcept
{
    if (std::isnan(raw))
        return values[index];

    const auto& range = ranges[index];
    // The value is clamped before it is snapped, so an infinity lands on the range's end and then
    // on the nearest legal step.
    return range.snapToLegalValue(juce::jlimit(range.start, range.end, raw));
}

std::uint32_t ControlInputs::read() noexcept
{
    std::uint32_t changed = 0;
    for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        if (ports[i] == nullptr)
            continue;

        const float raw = *ports[i];
        const auto bits = bitsOf(raw);
        // Because bits are compared, a port that keeps holding the same NaN is skipped after its
        // first read instead of being reported every block.
        if (bits == lastSeen[i])
            continue;
        lastSeen[i] = bits;
        values[i] = sanitised(i, raw);
        // Port i is bit i of the mask, which gives room for 32 ports.
        changed |= 1u << i;
    }
    return changed;
}

// The port's present content counts as seen, so the adopted value holds until the host writes
// something else there.
void ControlInputs::adopt(std::uint32_t index, float newValue) noexcept
{
    if (index >= Lv2Ports::numControls)
        return;

    values[index] = sanitised(index, newValue);
    if (ports[index] != nullptr)
        lastSeen[index] = bitsOf(*ports[index]);
}

void ControlInputs::release(std::uint32_t index) noexcept
{
    if (index >= Lv2Ports::numControls)
        return;

    lastSeen[index] = nothingSeen;
    if (ports[index] == nullptr)
        values[index] = Lv2Ports::controls()[index].defaultValue;
}

bool ControlInputs::portHoldsValue(std::uint32_t index) const noexcept
{
    return ports[index] != nullptr && bitsOf(*ports[index]) == bitsOf(values[index]);
}

kiv::EqSettings ControlInputs::eqSettings() const noexcept
{
    kiv::EqSettings settings;
    // Only the first numFilterParameters values feed the filters, each through the member pointer
    // its parameter names.
    for (std::uint32_t i = 0; i < Params::numFilterParameters; ++i)
        settings.*(Params::filterParameters[i].field) = values[i];
    return settings;
}

bool ControlInputs::bypassOn() const noexcept
{
    // Above 0.5 counts as on: 1 bypasses, 0 does not.
    return values[Lv2Ports::bypass] > 0.5f || disabledByHost();
}
