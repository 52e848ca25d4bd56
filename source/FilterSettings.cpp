/*
 * Caches each filter parameter's atomic value pointer once, then copies every value into an
 * EqSettings field through the table's member pointers.
 */
#include "FilterSettings.h"

#include "Params.h"

FilterSettingsLoader::FilterSettingsLoader(juce::AudioProcessorValueTreeState& state)
{
    for (std::size_t i = 0; i < Params::numFilterParameters; ++i)
    {
        rawValues[i] = state.getRawParameterValue(Params::filterParameters[i].id);
        // A mistyped ID in the table is caught here in debug builds.
        jassert(rawValues[i] != nullptr);
    }
}

kiv::EqSettings FilterSettingsLoader::load() const noexcept
{
    kiv::EqSettings settings;
    for (std::size_t i = 0; i < Params::numFilterParameters; ++i)
        settings.*(Params::filterParameters[i].field) = rawValues[i]->load();
    return settings;
}
