#pragma once

#include "AnalyzerRing.h"
#include "dsp/ParametricEQ.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The audio path that every plug-in format runs: the filter bank, the click-free crossfade to
    the unprocessed signal while bypassed, and the mono tap for the spectrum analyzer.

    A format owns one engine and hands it each block with the settings and the bypass switch
    that hold for that block; ZeltoProcessor does it for JUCE's wrappers, the LV2 entry point for
    LV2 hosts, so both give the same samples for the same blocks. Needs no message thread. */
class EqEngine
{
public:
    explicit EqEngine(AnalyzerRing& analyzerTap) noexcept
        : tap(analyzerTap)
    {
    }

    /** Takes the rate and channel count, clears the filters, ends any crossfade and sizes the
        unprocessed copy for blocks of up to maxBlockLength frames. The first engine prepared in a
        process for a channel count also measures the filter kernels for it
        (kiv::measureFilterKernels). Not for the audio thread. */
    void prepare(double sampleRate, int channels, int maxBlockLength);

    /** Processes the block in place. The first `channels` channels are the plug-in's outputs;
        the settings and the switch take effect from the block's first sample. The output's mono
        mix goes into the analyzer ring while a reader holds it open or has looked at it in the
        last second (AnalyzerTapGate). Allocates only when the block is longer than any since
        prepare, to grow the unprocessed copy. */
    void process(juce::AudioBuffer<float>& buffer, int channels, const kiv::EqSettings& settings,
                 bool bypassOn) noexcept;

    /** The same for a block that is `numChannels` buffers of `numSamples` samples, as a host's
        ports hand it over (the LV2), with nothing to wrap them in first. */
    void process(float* const* buffers, int numChannels, int numSamples, int channels,
                 const kiv::EqSettings& settings, bool bypassOn) noexcept;

    /** Puts the mix where the switch says at once, without a crossfade: for a format whose
        host starts the plug-in switched off, which expects the input untouched from the first
        sample. Not for the audio thread while a block is processed. */
    void jumpToBypass(bool bypassOn) noexcept { bypassMix.setCurrentAndTargetValue(bypassOn ? 1.0f : 0.0f); }

    const kiv::ParametricEQ& getFilterBank() const noexcept { return eq; }
    const juce::AudioBuffer<float>& getDryBuffer() const noexcept { return dryBuffer; }

private:
    /** What both overloads do; `cleared` is a JUCE buffer's flag that it holds only silence. */
    void processBuffers(float* const* buffers, int numChannels, int numSamples, bool cleared, int channels,
                        const kiv::EqSettings& settings, bool bypassOn) noexcept;
    void keepDryCopy(float* const* buffers, int numChannels, int numSamples, bool cleared,
                     bool bypassOn) noexcept;
    void crossfadeWithDry(float* const* wet, int numSamples, int channels, bool bypassOn) noexcept;
    void tapAnalyzer(const float* const* buffers, int numSamples, int channels) noexcept;

    AnalyzerRing& tap;
    AnalyzerTapGate tapGate;
    kiv::ParametricEQ eq;
    // The unprocessed signal's share of the output: 0 filtered, 1 untouched.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassMix;
    juce::AudioBuffer<float> dryBuffer;
};
