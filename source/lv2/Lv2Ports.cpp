#include "Lv2Ports.h"

namespace Lv2Ports
{
namespace
{
Params::Unit unitOf(const juce::String& id)
{
    for (const auto& parameter : Params::filterParameters)
        if (id == parameter.id)
            return parameter.unit;
    return Params::Unit::none;
}

std::vector<Control> makeControls()
{
    std::vector<Control> made;

    for (const auto& ranged : Params::createParameters())
    {
        Control control;
        control.symbol = ranged->paramID;
        control.name = ranged->getName(64);
        control.range = ranged->getNormalisableRange();
        control.defaultValue = ranged->convertFrom0to1(ranged->getDefaultValue());
        control.unit = unitOf(control.symbol);
        control.toggled = ranged->isBoolean();
        control.logarithmic = control.unit == Params::Unit::hertz;
        made.push_back(control);
    }

    // The host's own bypass: on (1) while the host wants the plug-in to process.
    Control hostEnabled;
    hostEnabled.symbol = "enabled";
    hostEnabled.name = "Enabled";
    // No step: lv2core counts any value above 0 as on.
    hostEnabled.range = { 0.0f, 1.0f };
    hostEnabled.defaultValue = 1.0f;
    hostEnabled.toggled = true;
    made.push_back(hostEnabled);

    jassert(made.size() == numControls);
    return made;
}
} // namespace

const std::vector<Control>& controls()
{
    static const std::vector<Control> table = makeControls();
    return table;
}

std::uint32_t indexOf(juce::StringRef symbol)
{
    const auto& table = controls();
    for (std::uint32_t i = 0; i < numControls; ++i)
        if (table[i].symbol == symbol)
            return i;
    return numControls;
}
} // namespace Lv2Ports
