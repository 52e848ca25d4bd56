/*
 * Draws the EQ's response curve and a 0 dB line over the live spectrum analyzer. The timer
 * re-prepares a private one-channel filter bank when the processor's sample rate changes, and
 * repaints only when the current settings or rate differ from what was last painted.
 * paintOverChildren loads the settings, builds the curve through curveFor, and records those
 * settings and the rate as painted.
 */
#include "EqDisplay.h"

#include "ui/FrequencyAxis.h"
#include "ui/Theme.h"

#include <cmath>

namespace
{
constexpr float plotMargin = kiv::ui::FrequencyAxis::plotMargin;
constexpr float rangeDb = 18.0f;
} // namespace

EqDisplay::EqDisplay(ZeltoProcessor& processor)
    : analyzer(processor.analyzerRing, processor.sampleRate)
    , filterSettings(processor.apvts)
    , sampleRate(processor.sampleRate)
{
    eq.prepare(sampleRate.load(std::memory_order_relaxed), 1);
    addAndMakeVisible(analyzer);
}

EqDisplay::~EqDisplay()
{
    stopTimer();
}

void EqDisplay::resized()
{
    analyzer.setBounds(getLocalBounds());
}

void EqDisplay::timerCallback()
{
    // The display's own filter bank: preparing it here touches nothing of the audio thread's.
    const double rate = sampleRate.load(std::memory_order_relaxed);
    // Re-preparing first means the comparison below sees the new rate, so the curve is redrawn for
    // it.
    if (kiv::ui::rateChanged(eq.sampleRate, rate))
        eq.prepare(rate, 1);

    // paintedSettings is empty until the first paint, so the comparison differs and a repaint is
    // requested.
    if (paintedSettings != filterSettings.load() || kiv::ui::rateChanged(paintedRate, eq.sampleRate))
        repaint();
}

juce::Path EqDisplay::responseCurve(float width, float height) const
{
    return curveFor(filterSettings.load(), width, height);
}

juce::Path EqDisplay::curveFor(const kiv::EqSettings& settings, float width, float height) const
{
    eq.setParameters(settings);

    const float w = juce::jmax(0.0f, width - 2.0f * plotMargin);
    const float h = juce::jmax(0.0f, height - 2.0f * plotMargin);
    const float half = h * 0.5f;
    const float centreY = plotMargin + half;

    juce::Path curve;
    curve.preallocateSpace(3 * curvePoints);
    for (int i = 0; i < curvePoints; ++i)
    {
        // Spreads the 221 points evenly from t = 0 to 1; i = 110 gives t = 0.5.
        const float t = static_cast<float>(i) / static_cast<float>(curvePoints - 1);
        const float f = kiv::ui::FrequencyAxis::frequencyAt(t);
        const float dB = eq.responseDb(static_cast<double>(f));
        const float x = plotMargin + t * w;
        // Maps +18 dB to the plot's top and -18 dB to its bottom; +9 dB lands a quarter of the
        // plot's height above centre.
        const float y = centreY + (dB / -rangeDb) * half;
        if (i == 0)
            curve.startNewSubPath(x, y);
        else
            curve.lineTo(x, y);
    }
    return curve;
}

void EqDisplay::paintOverChildren(juce::Graphics& g)
{
    const auto& theme = kiv::ui::mutableTheme();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const auto settings = filterSettings.load();
    const auto curve = curveFor(settings, W, H);
    paintedSettings = settings;
    paintedRate = eq.sampleRate;

    const float w = juce::jmax(0.0f, W - 2.0f * plotMargin);
    const float h = juce::jmax(0.0f, H - 2.0f * plotMargin);
    g.setColour(theme.track);
    // Since w is clamped at zero, this skips the line when the plot has no width.
    if (plotMargin + w > plotMargin)
        g.drawHorizontalLine(static_cast<int>(plotMargin + h * 0.5f), plotMargin, plotMargin + w);

    g.setColour(theme.accentBright);
    g.strokePath(curve, juce::PathStrokeType(2.0f));
}
