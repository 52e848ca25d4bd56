#include "editor/EqDisplay.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "dsp/ParametricEQ.h"
#include "ui/SpectrumAnalyzer.h"
#include "ui/Theme.h"

#include "support/ProcessorFixture.h"
#include "support/PumpUntil.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
std::vector<juce::Point<float>> verticesOf(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it(path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath ||
            it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
    return points;
}

kiv::ui::SpectrumAnalyzer& analyzerOf(EqDisplay& display)
{
    auto* analyzer = dynamic_cast<kiv::ui::SpectrumAnalyzer*>(display.getChildComponent(0));
    jassert(analyzer != nullptr);
    return *analyzer;
}

struct Setting
{
    const char* id;
    float value;
};

// Every stage away from its "off" position, so all five are in the curve.
const Setting allStagesOn[] = { { Params::hpFreq, 80.0f },   { Params::lsFreq, 200.0f },
                                { Params::lsGain, 4.0f },    { Params::bellFreq, 1500.0f },
                                { Params::bellGain, -6.0f }, { Params::bellQ, 1.5f },
                                { Params::hsFreq, 6000.0f }, { Params::hsGain, 3.0f },
                                { Params::lpFreq, 15000.0f } };

class EqDisplayTest : public ::testing::Test
{
protected:
    ZeltoProcessor processor;

    void apply(const Setting* settings, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            test::setParam(processor.apvts, settings[i].id, settings[i].value);
    }
};
} // namespace

TEST_F(EqDisplayTest, CurveVerticesMapFrequencyAndGainToPixels)
{
    apply(allStagesOn, std::size(allStagesOn));
    EqDisplay display(processor);
    display.setSize(824, 210);

    kiv::ParametricEQ reference;
    reference.prepare(48000.0, 1);
    kiv::EqSettings settings;
    settings.hpFreq = 80.0f;
    settings.lsFreq = 200.0f;
    settings.lsGain = 4.0f;
    settings.bellFreq = 1500.0f;
    settings.bellGain = -6.0f;
    settings.bellQ = 1.5f;
    settings.hsFreq = 6000.0f;
    settings.hsGain = 3.0f;
    settings.lpFreq = 15000.0f;
    reference.setParameters(settings);
    for (const auto* stage : reference.stages())
        ASSERT_TRUE(stage->on);

    const auto vertices = verticesOf(display.responseCurve(824.0f, 210.0f));
    ASSERT_EQ(vertices.size(), 221u);

    // Plot rectangle 808 x 194 from (8, 8): 20 Hz .. 20 kHz across, +18 .. -18 dB down.
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        SCOPED_TRACE(i);
        const double t = static_cast<double>(i) / 220.0;
        const double hz = 20.0 * std::pow(1000.0, t);
        EXPECT_NEAR(vertices[i].x, 8.0 + t * 808.0, 1e-3);
        EXPECT_NEAR(vertices[i].y, 105.0 - reference.responseDb(hz) / 18.0 * 97.0, 0.02);
    }
    EXPECT_FLOAT_EQ(vertices.front().x, 8.0f);
    EXPECT_FLOAT_EQ(vertices.back().x, 816.0f);

    // The stroked curve is on screen where the vertices say.
    const auto image = test::render(display);
    for (size_t i : { 20u, 80u, 110u, 150u, 200u })
    {
        SCOPED_TRACE(i);
        const auto& v = vertices[i];
        int near = test::countPixels(image, { (int)v.x - 1, (int)v.y - 1, 3, 3 },
                                     kiv::ui::mutableTheme().accentBright, 40);
        EXPECT_GT(near, 0);
    }
}

TEST_F(EqDisplayTest, ZeroLineSitsOnTheAnalyzersMiddleGridRow)
{
    // A wide boost lifts the curve away from the middle row across the whole width.
    const Setting boost[] = { { Params::bellFreq, 1000.0f },
                              { Params::bellGain, 15.0f },
                              { Params::bellQ, 0.3f } };
    apply(boost, std::size(boost));
    EqDisplay display(processor);
    display.setSize(824, 210);
    const auto image = test::render(display);
    const auto& theme = kiv::ui::mutableTheme();

    for (int x : { 300, 465, 600 })
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(test::pixelHex(image, (float)x, 105.0f), test::hex(theme.track));
        EXPECT_EQ(test::pixelHex(image, (float)x, 104.0f), test::hex(theme.panel));
    }
    // The line starts at x = 8; the grid row under it starts at 6 and is fainter.
    EXPECT_LE(
        test::colourDistance(image.getPixelAt(7, 105), theme.panel.overlaidWith(theme.track.withAlpha(0.6f))),
        2);
}

TEST_F(EqDisplayTest, CurveIgnoresBypass)
{
    apply(allStagesOn, std::size(allStagesOn));
    EqDisplay display(processor);
    const auto before = verticesOf(display.responseCurve(824.0f, 210.0f));
    test::setParam(processor.apvts, Params::bypass, 1.0f);
    const auto after = verticesOf(display.responseCurve(824.0f, 210.0f));
    EXPECT_EQ(before, after);
}

TEST_F(EqDisplayTest, CurveFollowsParameterChangesAtTheNextPaint)
{
    EqDisplay display(processor);
    const auto flat = verticesOf(display.responseCurve(824.0f, 210.0f));
    test::setParam(processor.apvts, Params::bellGain, 12.0f);
    const auto boosted = verticesOf(display.responseCurve(824.0f, 210.0f));
    // 1 kHz is vertex 125 of 220 (t = log10(50) / 3); the boost lifts it by about 12/18 of 97 px.
    EXPECT_NEAR(flat[125].y - boosted[125].y, 12.0f / 18.0f * 97.0f, 1.5f);
}

TEST_F(EqDisplayTest, DegenerateSizesCollapseTheCurveWithoutFailing)
{
    apply(allStagesOn, std::size(allStagesOn));
    EqDisplay display(processor);

    for (const auto& v : verticesOf(display.responseCurve(10.0f, 210.0f)))
        EXPECT_FLOAT_EQ(v.x, 8.0f);
    for (const auto& v : verticesOf(display.responseCurve(824.0f, 10.0f)))
        EXPECT_FLOAT_EQ(v.y, 8.0f);

    for (auto size : { juce::Point<int>(0, 0), juce::Point<int>(10, 210), juce::Point<int>(824, 10) })
    {
        display.setSize(size.x, size.y);
        EXPECT_EQ(analyzerOf(display).getBounds(), display.getLocalBounds());
        test::render(display);
    }
}

TEST_F(EqDisplayTest, CurveFollowsTheProcessorsRateAtTheNextTick)
{
    processor.prepareToPlay(96000.0, 256);
    test::setParam(processor.apvts, Params::lpFreq, 2000.0f);
    EqDisplay display(processor);
    const auto at96 = verticesOf(display.responseCurve(824.0f, 210.0f));

    // The host changes the rate with the window open: the low-pass near 20 kHz moves.
    processor.prepareToPlay(44100.0, 256);
    display.timerCallback();
    const auto at44 = verticesOf(display.responseCurve(824.0f, 210.0f));
    EXPECT_NE(at44.back(), at96.back());

    EqDisplay reopened(processor);
    EXPECT_EQ(verticesOf(reopened.responseCurve(824.0f, 210.0f)), at44);
    processor.releaseResources();
}

TEST_F(EqDisplayTest, StepsOnTheScreensRefreshInAWindowAndOnItsOwnTimersElsewhere)
{
    EqDisplay display(processor);
    auto& analyzer = analyzerOf(display);
    display.setSize(824, 210);
    EXPECT_TRUE(display.isTimerRunning());
    EXPECT_TRUE(analyzer.isTimerRunning());

    // In a window the timers stop, and the analyzer still follows the audio.
    juce::Component window;
    window.setSize(824, 210);
    window.addToDesktop(0);
    window.setVisible(true);
    window.addAndMakeVisible(display);
    EXPECT_FALSE(display.isTimerRunning());
    EXPECT_FALSE(analyzer.isTimerRunning());

    processor.prepareToPlay(48000.0, 512);
    auto noise = test::noiseBuffer(2, 512);
    juce::MidiBuffer midi;
    const auto loudest = [&]
    {
        const auto& levels = analyzer.getLevels();
        return *std::max_element(levels.begin(), levels.end());
    };
    EXPECT_TRUE(test::pumpUntil(
        [&]
        {
            processor.processBlock(noise, midi);
            return loudest() > 0.2f;
        }));
    EXPECT_FALSE(analyzer.isTimerRunning());

    // Taken out of the window, the displays step on their own again.
    window.removeChildComponent(&display);
    EXPECT_TRUE(display.isTimerRunning());
    EXPECT_TRUE(analyzer.isTimerRunning());
    processor.releaseResources();
}

/** A tone, and a bell as close to it as the bell's range allows (8 kHz at most). */
struct ToneAtRate
{
    double rate, toneHz, bellHz;
};

/** A sine through the processor: its spectral peak must sit where the response curve puts that
    frequency, or the display shows a boost beside the signal. The display is opened before the
    host prepares the processor, as an editor opened before playback starts is. */
class SpectrumUnderCurve : public ::testing::TestWithParam<ToneAtRate>
{
};

TEST_P(SpectrumUnderCurve, SinePeakLandsUnderTheCurvesBellPeak)
{
    const auto [rate, toneHz, bellHz] = GetParam();

    ZeltoProcessor processor;
    EqDisplay display(processor);
    display.setSize(824, 210);

    processor.prepareToPlay(rate, 512);
    test::setParam(processor.apvts, Params::bellFreq, static_cast<float>(bellHz));
    test::setParam(processor.apvts, Params::bellGain, 15.0f);
    test::setParam(processor.apvts, Params::bellQ, 4.0f);

    juce::AudioBuffer<float> tone(2, 8192);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const auto s =
            0.1f * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * toneHz * i / rate));
        tone.setSample(0, i, s);
        tone.setSample(1, i, s);
    }
    test::processInBlocks(processor, tone, 512);

    auto& analyzer = analyzerOf(display);
    display.timerCallback();
    for (int i = 0; i < 40; ++i)
        analyzer.timerCallback();

    const auto xOf = [](double hz) { return 8.0 + (std::log10(hz) - std::log10(20.0)) / 3.0 * 808.0; };

    // The curve's highest vertex is the bell's centre.
    const auto curve = verticesOf(display.responseCurve(824.0f, 210.0f));
    const auto curvePeak =
        *std::min_element(curve.begin(), curve.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_NEAR(curvePeak.x, xOf(bellHz), 2.0);

    // The spectrum's peak, found in the rendered analyzer as the highest bright line pixel.
    const auto image = test::render(analyzer);
    int bestX = -1, bestY = 1000;
    for (int x = 100; x < 816; ++x)
        for (int y = 8; y < bestY; ++y)
            if (image.getPixelAt(x, y).getBrightness() > 0.6f)
            {
                bestX = x;
                bestY = y;
                break;
            }
    EXPECT_NEAR(bestX, xOf(toneHz), 3.0);
    processor.releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Rates, SpectrumUnderCurve,
                         ::testing::Values(ToneAtRate{ 44100.0, 1000.0, 1000.0 },
                                           ToneAtRate{ 48000.0, 1000.0, 1000.0 },
                                           ToneAtRate{ 96000.0, 1000.0, 1000.0 },
                                           ToneAtRate{ 96000.0, 10000.0, 8000.0 }));
