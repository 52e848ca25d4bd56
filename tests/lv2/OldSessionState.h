#pragma once

#include "FakeLv2State.h"
#include "PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <map>
#include <string>

namespace test
{
/** Stores a state as the LV2 builds made with JUCE's wrapper saved it: the processor's block with
    these values, in JUCE's base64, as an atom:String with its terminating zero under
    "<URI>:StateString". */
inline void storeOldSessionState(FakeLv2State& state, const std::map<std::string, float>& values)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZeltoProcessor processor;
    for (const auto& [id, value] : values)
        setParam(processor.apvts, id, value);
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    state.storeText(std::string(ZELTO_LV2_URI) + ":StateString", block.toBase64Encoding().toStdString());
}
} // namespace test
