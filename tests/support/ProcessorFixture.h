#pragma once

#include "PluginProcessor.h"
#include "testkit/AudioBuffers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace test
{
/** Sets a parameter in its own units (Hz, dB, Q, 0/1) as a host would. */
inline void setParam(juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter(id);
    jassert(parameter != nullptr);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

inline float getParam(juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue(id)->load();
}

using testkit::noiseBuffer;
using testkit::processInBlocks;
} // namespace test
