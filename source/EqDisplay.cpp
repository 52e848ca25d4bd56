/*
 * Draws the EQ's magnitude response over a spectrum analyzer child that fills the component. A
 * timer repaints about thirty times a second. Each paint reads the filter parameters from the
 * state into a private mono ParametricEQ and samples its response along a log-frequency axis.
 */
#include "EqDisplay.h"

#include "Params.h"
#include "ui/Theme.h"

#include <cmath>

namespace
{
constexpr float plotMargin = 8.0f;
constexpr float rangeDb = 18.0f;
} // namespace

// The sample rate is read once here; the display's EQ and analyzer keep it from then on.
EqDisplay::EqDisplay(ZeltoProcessor& processor)
    : EqDisplay(processor.apvts, processor.analyzerRing, processor.sampleRate.load())
{
}

EqDisplay::EqDisplay(juce::AudioProcessorValueTreeState& state, const AnalyzerRing& ring, double sampleRate)
    : analyzer(ring, sampleRate)
    , apvts(state)
{
    eq.prepare(sampleRate, 1);
    addAndMakeVisible(analyzer);
    // The integer division gives 33 ms, about 30 repaints a second.
    startTimer(1000 / 30);
}

EqDisplay::~EqDisplay()
{
    stopTimer();
}

void EqDisplay::resized()
{
    // The curve is drawn in paintOverChildren, so it lands on top of the analyzer.
    analyzer.setBounds(getLocalBounds());
}

void EqDisplay::timerCallback()
{
    repaint();
}

juce::Path EqDisplay::createResponseCurve(float width, float height)
{
    // Looked up by ID at every paint: nothing cached, so no pointer can outlive the state.
    std::array<float, Params::filterIds.size()> v{};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = apvts.getRawParameterValue(Params::filterIds[i])->load();
    // The arguments follow Params::filterIds order.
    eq.setParameters(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);

    const float w = juce::jmax(0.0f, width - 2.0f * plotMargin);
    const float h = juce::jmax(0.0f, height - 2.0f * plotMargin);
    const float half = h * 0.5f;
    const float centreY = plotMargin + half;
    const float log10Of20 = std::log10(20.0f);

    juce::Path curve;
    curve.preallocateSpace(3 * curvePoints);
    for (int i = 0; i < curvePoints; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(curvePoints - 1);
        // This equals 20 × 1000^t: 20 Hz at t = 0, about 632 Hz at t = 0.5, and 20 kHz at t = 1.
        const float f = std::pow(10.0f, 3.0f * t + log10Of20);
        const float dB = eq.responseDb(static_cast<double>(f));
        const float x = plotMargin + t * w;
        // +18 dB maps to the top of the plot and −18 dB to the bottom; for example, +9 dB sits a
        // quarter of the height above the centre. Larger gains leave the plot area.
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
    const auto curve = createResponseCurve(W, H);

    const float w = juce::jmax(0.0f, W - 2.0f * plotMargin);
    const float h = juce::jmax(0.0f, H - 2.0f * plotMargin);
    g.setColour(theme.track);
    if (plotMargin + w > plotMargin)
        g.drawHorizontalLine(static_cast<int>(plotMargin + h * 0.5f), plotMargin, plotMargin + w);

    g.setColour(theme.accentBright);
    g.strokePath(curve, juce::PathStrokeType(2.0f));
}
