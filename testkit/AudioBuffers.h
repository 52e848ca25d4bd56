#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <random>

namespace testkit
{
/** Uniform white noise in [-peak, peak], the same for the same seed. */
inline juce::AudioBuffer<float> noiseBuffer(int channels, int samples, unsigned seed = 1, float peak = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-peak, peak);
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(ch, i, dist(rng));
    return buffer;
}

/** Runs a whole buffer through the processor in blocks of the given size. */
inline void processInBlocks(juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processor.processBlock(block, midi);
    }
}
} // namespace testkit
