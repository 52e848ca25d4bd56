/*
 * Turns the newest fftSize samples of the analyser ring into a smoothed, dB-scaled spectrum and
 * paints it as a filled curve. Each timer step first follows sample-rate changes. It then
 * transforms a fresh window only when the ring's write count has moved, and eases each bin's level
 * toward its target. paint draws from those levels and the rate cached by the step, not from the
 * ring.
 */
#include "SpectrumAnalyzer.h"

#include "FrequencyAxis.h"
#include "Theme.h"

#include <algorithm>
#include <cmath>

namespace kiv::ui
{

namespace
{
// Each step closes 35% of the gap between level and target: from 0 toward 1, a bin reads 0.35,
// then 0.5775, then about 0.725.
constexpr float smoothing = 0.35f;
// Levels map linearly from this floor up to 0 dB: -45 dB gives 0.5, and anything at or under -90
// dB gives 0.
constexpr float floorDb = -90.0f;

// A bin this close to its target (about 0.0001 dB) is drawn where it will stay.
constexpr float settledDistance = 1.0e-6f;
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(const AnalyzerRing& ringToRead, const std::atomic<double>& rate)
    : ring(ringToRead)
    , sampleRateSource(rate)
    , sampleRate(rate.load(std::memory_order_relaxed))
{
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    // Stops the steps before the members they read are destroyed.
    stopTimer();
}

void SpectrumAnalyzer::timerCallback()
{
    // The bins keep their levels; only where they are drawn changes with the rate.
    const double rate = sampleRateSource.load(std::memory_order_relaxed);
    if (rateChanged(sampleRate, rate))
    {
        sampleRate = rate;
        repaint();
    }

    const auto writeCount = ring.writeCount.load(std::memory_order_acquire);
    // The first step always transforms; otherwise a write count of 0 would match the initial
    // transformedWriteCount and leave every target at zero.
    if (!transformedOnce || writeCount != transformedWriteCount)
    {
        transformNewestWindow();
        transformedWriteCount = writeCount;
        transformedOnce = true;
    }

    // With every bin on its target, smoothing would move nothing that shows: the levels stay as
    // they are painted, and the display is left alone until the signal changes.
    bool settled = true;
    // The scan stops at the first bin still away from its target.
    for (int k = 0; k < numBins && settled; ++k)
        settled =
            std::abs(targets[static_cast<size_t>(k)] - levels[static_cast<size_t>(k)]) < settledDistance;
    if (settled)
        return;

    for (int k = 0; k < numBins; ++k)
    {
        auto& level = levels[static_cast<size_t>(k)];
        level += (targets[static_cast<size_t>(k)] - level) * smoothing;
    }

    repaint();
}

void SpectrumAnalyzer::transformNewestWindow()
{
    ring.copyNewest(fftData.data(), fftSize);
    // The transform uses the upper half as scratch; the frame must start from zeros there.
    std::fill(fftData.begin() + fftSize, fftData.end(), 0.0f);

    window.multiplyWithWindowingTable(fftData.data(), static_cast<size_t>(fftSize));
    fft.performFrequencyOnlyForwardTransform(fftData.data());

    // Magnitudes grow with the number of samples summed, so scaling by 1/2048 puts them on a gain
    // scale before the conversion to dB and the clamp to [0, 1].
    constexpr float toGain = 1.0f / static_cast<float>(fftSize);
    for (int k = 0; k < numBins; ++k)
    {
        const float dB = juce::Decibels::gainToDecibels(fftData[static_cast<size_t>(k)] * toGain);
        targets[static_cast<size_t>(k)] = juce::jlimit(0.0f, 1.0f, (dB - floorDb) / -floorDb);
    }
}

float SpectrumAnalyzer::binX(int bin, double rate, float left, float plotWidth) noexcept
{
    // Bin k sits at k * rate / fftSize Hz: at 48 kHz, bin 1 is 23.4375 Hz and bin 1023 is about
    // 23977 Hz.
    const float f = static_cast<float>(bin * rate / fftSize);
    return left + FrequencyAxis::proportionOf(f) * plotWidth;
}

void SpectrumAnalyzer::paint(juce::Graphics& g)
{
    const auto& theme = mutableTheme();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());

    g.setColour(theme.panel);
    g.fillRoundedRectangle(0.0f, 0.0f, W, H, theme.cornerRadius);

    g.setColour(theme.track.withAlpha(0.6f));
    // The three grid lines at quarter heights are drawn only when the panel is wider than 12
    // pixels, so the 6-pixel insets never cross.
    if (W - 6.0f > 6.0f)
        for (int i = 1; i <= 3; ++i)
            g.drawHorizontalLine(static_cast<int>(static_cast<float>(i) * H / 4.0f), 6.0f, W - 6.0f);

    constexpr float plotMargin = FrequencyAxis::plotMargin;
    const float left = plotMargin;
    const float top = plotMargin;
    const float right = W - plotMargin;
    const float bottom = H - plotMargin;
    const float plotWidth = right - left;
    const float plotHeight = bottom - top;

    juce::Path spectrum;
    spectrum.preallocateSpace(3 * numBins + 12);
    // Bin 0, at 0 Hz, is left out; the curve starts at bin 1.
    for (int k = 1; k < numBins; ++k)
    {
        const float x = binX(k, sampleRate, left, plotWidth);
        const float y = bottom - levels[static_cast<size_t>(k)] * plotHeight;
        if (k == 1)
            spectrum.startNewSubPath(x, y);
        else
            spectrum.lineTo(x, y);
    }

    // The fill copies the curve and closes it along the plot's bottom edge, right to left, so the
    // gradient lies only under the curve.
    juce::Path fill(spectrum);
    fill.lineTo(right, bottom);
    fill.lineTo(left, bottom);
    fill.closeSubPath();
    g.setGradientFill(juce::ColourGradient(theme.accent.withAlpha(0.35f), 0.0f, plotMargin,
                                           theme.accentDeep.withAlpha(0.05f), 0.0f, H - plotMargin, false));
    g.fillPath(fill);

    g.setColour(theme.accentBright);
    g.strokePath(spectrum, juce::PathStrokeType(1.5f));

    g.setColour(theme.textMuted);
    g.setFont(monoFont(theme.smallSize, true));
    g.drawText("SPECTRUM", getLocalBounds().reduced(10, 6), juce::Justification::topLeft, true);
}

} // namespace kiv::ui
