#include "EqEngine.h"

#include "dsp/KernelMeasurement.h"
#include "dsp/ScopedFlushDenormals.h"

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
    const int n = buffer.getNumSamples();
    const bool cleared = buffer.hasBeenCleared();
    // Asking a JUCE buffer for its write pointers marks it as no longer clear: only when there
    // are samples to write.
    processBuffers(n > 0 ? buffer.getArrayOfWritePointers() : nullptr, buffer.getNumChannels(), n, cleared,
                   channels, settings, bypassOn);
}

void EqEngine::process(float* const* buffers, int numChannels, int numSamples, int channels,
                       const kiv::EqSettings& settings, bool bypassOn) noexcept
{
    processBuffers(buffers, numChannels, numSamples, false, channels, settings, bypassOn);
}

void EqEngine::processBuffers(float* const* buffers, int numChannels, int n, bool cleared, int channels,
                              const kiv::EqSettings& settings, bool bypassOn) noexcept
{
    const kiv::ScopedFlushDenormals flushDenormals;

    eq.setParameters(settings);
    bypassMix.setTargetValue(bypassOn ? 1.0f : 0.0f);
    keepDryCopy(buffers, numChannels, n, cleared, bypassOn);

    if (n <= 0)
        return;

    const auto filtered = std::min(eq.numChannels, static_cast<std::size_t>(std::max(channels, 0)));
    eq.process(buffers, filtered, static_cast<std::size_t>(n));

    crossfadeWithDry(buffers, n, channels, bypassOn);
    tapAnalyzer(buffers, n, channels);
}

// Only the crossfade reads the unprocessed copy. When none will run, the copy keeps the block's
// shape (and a cleared block still gives a cleared copy) without copying samples.
void EqEngine::keepDryCopy(float* const* buffers, int numChannels, int n, bool cleared,
                           bool bypassOn) noexcept
{
    dryBuffer.setSize(numChannels, std::max(n, 0), false, false, true);
    if (cleared)
        dryBuffer.clear();
    else if (n > 0 && (bypassOn || bypassMix.isSmoothing()))
        for (int ch = 0; ch < numChannels; ++ch)
            dryBuffer.copyFrom(ch, 0, buffers[ch], n);
}

void EqEngine::crossfadeWithDry(float* const* wet, int n, int outs, bool bypassOn) noexcept
{
    if (!bypassOn && !bypassMix.isSmoothing())
        return;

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

void EqEngine::tapAnalyzer(const float* const* buffers, int n, int channels) noexcept
{
    if (channels <= 0 || !tapGate.tapNextBlock(tap, static_cast<std::uint32_t>(n)))
        return;

    const float* left = buffers[0];
    const float* right = channels >= 2 ? buffers[1] : left;

    tap.pushMidMix(left, right, static_cast<std::uint32_t>(n));
}
