#include "Params.h"

#include <cmath>

namespace Params
{

juce::String hzText(float value, int)
{
    // A host may ask for the text of any value, NaN included, and turning that into an int is
    // undefined behaviour. No frequency this plug-in knows comes anywhere near the limit.
    if (!(std::abs(value) < 1.0e9f))
        return {};

    if (value >= 1000.0f)
        return juce::String(static_cast<double>(value / 1000.0f), 1) + " kHz";

    return juce::String(static_cast<int>(value)) + " Hz";
}

float hzValue(const juce::String& text)
{
    const auto trimmed = text.trim();
    const float number = trimmed.getFloatValue();
    return trimmed.containsIgnoreCase("k") ? number * 1000.0f : number;
}

juce::String dbText(float value, int)
{
    return juce::String(static_cast<double>(value), 1) + " dB";
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> createParameters()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    for (const auto& parameter : filterParameters)
    {
        // Frequencies read and write their texts in Hz and kHz, gains in dB; the Q has JUCE's texts.
        auto attributes = juce::AudioParameterFloatAttributes();
        if (parameter.unit == Unit::hertz)
            attributes = attributes.withStringFromValueFunction(hzText).withValueFromStringFunction(hzValue);
        else if (parameter.unit == Unit::decibels)
            attributes = attributes.withStringFromValueFunction(dbText);

        parameters.push_back(std::make_unique<juce::AudioParameterFloat>(
            parameterID(parameter.id), parameter.name,
            juce::NormalisableRange<float>(parameter.minimum, parameter.maximum, parameter.interval,
                                           parameter.skew),
            parameter.defaultValue, attributes));
    }
    parameters.push_back(std::make_unique<juce::AudioParameterBool>(parameterID(bypass), bypassName, false));
    return parameters;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    auto parameters = createParameters();
    return { parameters.begin(), parameters.end() };
}
} // namespace Params
