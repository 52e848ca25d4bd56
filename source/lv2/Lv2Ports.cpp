#include "Lv2Ports.h"

namespace Lv2Ports
{
namespace
{
std::vector<Control> makeControls()
{
    std::vector<Control> made;

    for (const auto& parameter : Params::filterParameters)
    {
        Control control;
        control.symbol = parameter.id;
        control.name = parameter.name;
        control.range = { parameter.minimum, parameter.maximum, parameter.interval, parameter.skew };
        control.defaultValue = parameter.defaultValue;
        control.unit = parameter.unit;
        control.logarithmic = parameter.unit == Params::Unit::hertz;
        made.push_back(control);
    }

    // The plug-in's own bypass, a switch as JUCE makes it (juce::AudioParameterBool).
    Control bypassSwitch;
    bypassSwitch.symbol = Params::bypass;
    bypassSwitch.name = Params::bypassName;
    bypassSwitch.range = { 0.0f, 1.0f, 1.0f };
    bypassSwitch.toggled = true;
    made.push_back(bypassSwitch);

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
