#include "ControlInputs.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float nothingAdopted = std::numeric_limits<float>::quiet_NaN();
}

ControlInputs::ControlInputs()
{
    const auto& controls = Lv2Ports::controls();
    for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        ranges[i] = controls[i].range;
        values[i] = controls[i].defaultValue;
        heldAtAdoption[i] = nothingAdopted;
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
    return range.snapToLegalValue(juce::jlimit(range.start, range.end, raw));
}

void ControlInputs::read() noexcept
{
    for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        if (ports[i] == nullptr)
            continue;

        const float raw = *ports[i];
        if (!std::isnan(heldAtAdoption[i]))
        {
            // Bit for bit: a host that writes the same number again has not changed the port.
            if (std::memcmp(&raw, &heldAtAdoption[i], sizeof raw) == 0)
                continue;
            heldAtAdoption[i] = nothingAdopted;
        }
        values[i] = sanitised(i, raw);
    }
}

void ControlInputs::adopt(std::uint32_t index, float newValue) noexcept
{
    if (index >= Lv2Ports::numControls)
        return;

    values[index] = sanitised(index, newValue);
    heldAtAdoption[index] = ports[index] != nullptr ? *ports[index] : nothingAdopted;
}

bool ControlInputs::portHoldsValue(std::uint32_t index) const noexcept
{
    return ports[index] != nullptr && std::memcmp(ports[index], &values[index], sizeof(float)) == 0;
}

kiv::EqSettings ControlInputs::eqSettings() const noexcept
{
    kiv::EqSettings settings;
    for (std::uint32_t i = 0; i < Params::numFilterParameters; ++i)
        settings.*(Params::filterParameters[i].field) = values[i];
    return settings;
}

bool ControlInputs::bypassOn() const noexcept
{
    return values[Lv2Ports::bypass] > 0.5f || disabledByHost();
}
