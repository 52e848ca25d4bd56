#include "EqEngine.h"

#include "dsp/KernelMeasurement.h"

#include <algorithm>

void EqEngine::prepare(double sampleRate, int channels, int maxBlockLength)
{
    if (channels > 0)
        kiv::measureFilterKernels(static_cast<std::size_t>(channels));
    eq.prepare(sampleRate, channels);
    tapGate.prepare(sampleRate);
    bypassMix.reset(sampleRate, 0.01);
    dryBuffer.setSize(channels, std::max(maxBlockLength, 0));
}

// Audio thread: no locks, no allocation in the steady state (the dry copy grows only when a
// block is larger than any seen since prepare), no system calls.
void EqEngine::process(juce::AudioBuffer<float>& buffer, int channels, const kiv::EqSettings& settings,
                       bool bypassOn) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();

    eq.setParameters(settings);
    bypassMix.setTargetValue(bypassOn ? 1.0f : 0.0f);

    // Only the crossfade reads the unprocessed copy. When none will run, the copy keeps the
    // block's shape (and a cleared block still gives a cleared copy) without copying samples.
    const bool crossfadeWillRun = n > 0 && (bypassOn || bypassMix.isSmoothing());
    if (crossfadeWillRun || buffer.hasBeenCleared())
        dryBuffer.makeCopyOf(buffer, true);
    else
        dryBuffer.setSize(buffer.getNumChannels(), n, false, false, true);

    if (n <= 0)
        return;

    const auto filtered = std::min(eq.numChannels, static_cast<std::size_t>(std::max(channels, 0)));
    eq.process(buffer.getArrayOfWritePointers(), filtered, static_cast<std::size_t>(n));

    crossfadeWithDry(buffer, channels, bypassOn);
    tapAnalyzer(buffer, channels);
}

void EqEngine::crossfadeWithDry(juce::AudioBuffer<float>& buffer, int outs, bool bypassOn) noexcept
{
    if (!bypassOn && !bypassMix.isSmoothing())
        return;

    const int n = buffer.getNumSamples();
    auto* const* wet = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    if (!bypassMix.isSmoothing())
    {
        // Fully bypassed: every sample would get the same mix, so the channels can be blended
        // one after the other with the very same arithmetic.
        const float c = bypassMix.getTargetValue();
        for (int ch = 0; ch < outs; ++ch)
            for (int i = 0; i < n; ++i)
                wet[ch][i] = wet[ch][i] * (1.0f - c) + dry[ch][i] * c;
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float c = bypassMix.getNextValue();
        for (int ch = 0; ch < outs; ++ch)
            wet[ch][i] = wet[ch][i] * (1.0f - c) + dry[ch][i] * c;
    }
}

void EqEngine::tapAnalyzer(const juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    if (channels <= 0 || !tapGate.tapNextBlock(tap, static_cast<std::uint32_t>(buffer.getNumSamples())))
        return;

    const float* left = buffer.getReadPointer(0);
    const float* right = channels >= 2 ? buffer.getReadPointer(1) : left;

    tap.pushMidMix(left, right, static_cast<std::uint32_t>(buffer.getNumSamples()));
}
