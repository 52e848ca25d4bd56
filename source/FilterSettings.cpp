#include "FilterSettings.h"

#include "Params.h"

namespace
{
struct Field
{
    const char* paramID;
    float kiv::EqSettings::*value;
};

constexpr std::array<Field, 9> fields{ { { Params::hpFreq, &kiv::EqSettings::hpFreq },
                                         { Params::lsFreq, &kiv::EqSettings::lsFreq },
                                         { Params::lsGain, &kiv::EqSettings::lsGain },
                                         { Params::bellFreq, &kiv::EqSettings::bellFreq },
                                         { Params::bellGain, &kiv::EqSettings::bellGain },
                                         { Params::bellQ, &kiv::EqSettings::bellQ },
                                         { Params::hsFreq, &kiv::EqSettings::hsFreq },
                                         { Params::hsGain, &kiv::EqSettings::hsGain },
                                         { Params::lpFreq, &kiv::EqSettings::lpFreq } } };
} // namespace

FilterSettingsLoader::FilterSettingsLoader(juce::AudioProcessorValueTreeState& state)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        rawValues[i] = state.getRawParameterValue(fields[i].paramID);
        jassert(rawValues[i] != nullptr);
    }
}

kiv::EqSettings FilterSettingsLoader::load() const noexcept
{
    kiv::EqSettings settings;
    for (std::size_t i = 0; i < fields.size(); ++i)
        settings.*(fields[i].value) = rawValues[i]->load();
    return settings;
}
