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
    auto makeFreq = [](const char* id, const char* name, float min, float max, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat>(
            parameterID(id), name, juce::NormalisableRange<float>(min, max, 1.0f, 0.3f), defaultValue,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction(hzText)
                .withValueFromStringFunction(hzValue));
    };

    auto makeGain = [](const char* id, const char* name)
    {
        return std::make_unique<juce::AudioParameterFloat>(
            parameterID(id), name, juce::NormalisableRange<float>(-15.0f, 15.0f, 0.1f, 1.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction(dbText));
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back(makeFreq(hpFreq, "HP Freq", 20.0f, 500.0f, 20.0f));
    parameters.push_back(makeFreq(lsFreq, "Low Freq", 30.0f, 500.0f, 120.0f));
    parameters.push_back(makeGain(lsGain, "Low Gain"));
    parameters.push_back(makeFreq(bellFreq, "Mid Freq", 100.0f, 8000.0f, 1000.0f));
    parameters.push_back(makeGain(bellGain, "Mid Gain"));
    parameters.push_back(std::make_unique<juce::AudioParameterFloat>(
        parameterID(bellQ), "Mid Q", juce::NormalisableRange<float>(0.3f, 8.0f, 0.01f, 0.5f), 1.0f));
    parameters.push_back(makeFreq(hsFreq, "High Freq", 2000.0f, 16000.0f, 8000.0f));
    parameters.push_back(makeGain(hsGain, "High Gain"));
    parameters.push_back(makeFreq(lpFreq, "LP Freq", 2000.0f, 20000.0f, 20000.0f));
    parameters.push_back(std::make_unique<juce::AudioParameterBool>(parameterID(bypass), "Bypass", false));

    return parameters;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    auto parameters = createParameters();
    return { parameters.begin(), parameters.end() };
}
} // namespace Params
