// libFuzzer target: any byte block handed to setStateInformation must leave every parameter
// finite and inside its range, and the processor must go on producing finite audio.
#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>

namespace
{
juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
ZeltoProcessor* processor = nullptr;
juce::AudioBuffer<float>* block = nullptr;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept alive until the process ends: static destructors would shut JUCE down after some of
    // its own statics are gone. The pointers keep them reachable, so they are not leaks.
    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    processor = new ZeltoProcessor();
    block = new juce::AudioBuffer<float>(2, 64);
    processor->prepareToPlay(48000.0, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    processor->setStateInformation(data, static_cast<int>(size));

    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*>(parameter);
        const float value = processor->apvts.getRawParameterValue(ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        require(std::isfinite(value));
        require(value >= range.start && value <= range.end);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block->getNumSamples(); ++i)
            block->setSample(ch, i, (i % 7 == 0) ? 0.9f : -0.1f);

    juce::MidiBuffer midi;
    processor->processBlock(*block, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block->getNumSamples(); ++i)
            require(std::isfinite(block->getSample(ch, i)));

    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    require(saved.getSize() > 0);
    return 0;
}
