#pragma once

#include "AnalyzerRing.h"
#include "DisplayRefresh.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace kiv::ui
{

/** A live, smoothed magnitude spectrum of the processor's output tap, drawn on a dark
    rounded panel. Reads the ring lock-free on the message thread; the audio thread never
    waits for it. */
class SpectrumAnalyzer : public juce::Component, public juce::Timer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;

    /** sampleRate, the rate of the samples in the ring, places the bins on the frequency axis. It
        is read at every step, so a host that changes the rate with the window open moves the
        bins with it; the response curve drawn over this view follows the same value. */
    SpectrumAnalyzer(const AnalyzerRing& ring, const std::atomic<double>& sampleRate);
    ~SpectrumAnalyzer() override;

    void paint(juce::Graphics& g) override;

    /** One analysis step: snapshot, window, transform, smooth, repaint. The transform is skipped
        when no sample reached the ring since the last step (its input would be the same), and the
        smoothing and the repaint once every bin has settled on its target. */
    void timerCallback() override;

    /** Smoothed level per bin: 0 at -90 dB or below, 1 at 0 dB or above. */
    const std::array<float, numBins>& getLevels() const noexcept { return levels; }

    /** The x of a bin's vertex in a plot that spans [left, left + plotWidth]. */
    static float binX(int bin, double sampleRate, float left, float plotWidth) noexcept;

private:
    const AnalyzerRing& ring;
    // The audio thread fills the ring only while someone reads it: for as long as this view exists.
    AnalyzerRingReader ringReader{ ring };
    const std::atomic<double>& sampleRateSource;
    double sampleRate;
    juce::dsp::FFT fft{ fftOrder };
    juce::dsp::WindowingFunction<float> window{ static_cast<size_t>(fftSize),
                                                juce::dsp::WindowingFunction<float>::hann };
    std::array<float, 2 * fftSize> fftData{};
    std::array<float, numBins> targets{};
    std::array<float, numBins> levels{};
    std::uint32_t transformedWriteCount = 0;
    bool transformedOnce = false;

    void transformNewestWindow();

    // Last: it starts the steps, which use everything above.
    DisplayRefresh refresh{ *this, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpectrumAnalyzer)
};

} // namespace kiv::ui
