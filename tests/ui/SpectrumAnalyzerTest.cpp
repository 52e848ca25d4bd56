#include "ui/SpectrumAnalyzer.h"
#include "AnalyzerRing.h"
#include "ui/Theme.h"

#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int fftSize = kiv::ui::SpectrumAnalyzer::fftSize;

void pushSine(AnalyzerRing& ring, int count, double binsPerFrame, float amplitude)
{
    for (int n = 0; n < count; ++n)
        ring.push(amplitude * static_cast<float>(
                                  std::sin(juce::MathConstants<double>::twoPi * binsPerFrame * n / fftSize)));
}

void pushConstant(AnalyzerRing& ring, int count, float value)
{
    for (int n = 0; n < count; ++n)
        ring.push(value);
}

void tick(kiv::ui::SpectrumAnalyzer& analyzer, int times)
{
    for (int i = 0; i < times; ++i)
        analyzer.timerCallback();
}

class SpectrumAnalyzerTest : public ::testing::Test
{
protected:
    AnalyzerRing ring;
    std::atomic<double> sampleRate{ 48000.0 };
    kiv::ui::SpectrumAnalyzer analyzer{ ring, sampleRate };

    void SetUp() override { analyzer.stopTimer(); } // ticks are driven by hand
};
} // namespace

TEST_F(SpectrumAnalyzerTest, SilentRingGivesZeroLevels)
{
    tick(analyzer, 5);
    for (float level : analyzer.getLevels())
        ASSERT_EQ(level, 0.0f);
}

TEST_F(SpectrumAnalyzerTest, FullScaleSineOnABinCentreSettlesNearMinusSixDecibels)
{
    pushSine(ring, 4096, 100.0, 1.0f);
    tick(analyzer, 60);

    const auto& levels = analyzer.getLevels();
    // Amplitude 1 is half of full-scale magnitude: -6.02 dB, so (90 - 6.02) / 90.
    EXPECT_NEAR(levels[100], 0.9331f, 0.001f);
    // The Hann window keeps the energy in the neighbouring bins and nowhere far off.
    EXPECT_GT(levels[99], 0.85f);
    EXPECT_GT(levels[101], 0.85f);
    EXPECT_LT(levels[90], 0.3f);
    EXPECT_LT(levels[300], 0.05f);
}

TEST_F(SpectrumAnalyzerTest, LevelsRiseAndFallByTheSmoothingStep)
{
    // A constant of 2 puts bin 0 at +6 dB, so its target is clamped to 1.
    pushConstant(ring, 4096, 2.0f);
    const float rising[] = { 0.35f, 0.5775f, 0.725375f };
    for (float expected : rising)
    {
        tick(analyzer, 1);
        EXPECT_NEAR(analyzer.getLevels()[0], expected, 1e-5f);
    }

    tick(analyzer, 60);
    ASSERT_NEAR(analyzer.getLevels()[0], 1.0f, 1e-6f);

    pushConstant(ring, 4096, 0.0f);
    float expected = 1.0f;
    for (int i = 0; i < 10; ++i)
    {
        tick(analyzer, 1);
        expected *= 0.65f;
        EXPECT_NEAR(analyzer.getLevels()[0], expected, 1e-5f);
    }
    EXPECT_NEAR(analyzer.getLevels()[0], 0.0135f, 0.0001f);
}

TEST_F(SpectrumAnalyzerTest, ReadsTheNewestWindowAcrossTheCountsWrap)
{
    constexpr auto max = std::numeric_limits<std::uint32_t>::max();
    // Old material at bin 300 fills the whole ring, then a sine at bin 100 is written so that
    // its 2048 samples straddle the 32-bit wrap of the count.
    ring.writeCount.store(max - 1023u - 4096u);
    pushSine(ring, 4096, 300.0, 1.0f);
    pushSine(ring, 2048, 100.0, 1.0f);
    ASSERT_LT(ring.writeCount.load(), 2048u);

    tick(analyzer, 60);
    EXPECT_NEAR(analyzer.getLevels()[100], 0.9331f, 0.001f);
    EXPECT_LT(analyzer.getLevels()[300], 0.05f);
}

TEST(SpectrumAnalyzerAxis, BinsArePlacedAtTheirFrequencyForTheGivenRate)
{
    const float left = 8.0f, width = 808.0f;
    auto xOf = [&](double hz) { return left + (std::log10(hz) - std::log10(20.0)) / 3.0 * width; };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE(rate);
        for (int bin : { 5, 43, 200, 700 })
        {
            const double hz = bin * rate / fftSize;
            if (hz <= 20.0 || hz >= 20000.0)
                continue;
            EXPECT_NEAR(kiv::ui::SpectrumAnalyzer::binX(bin, rate, left, width), xOf(hz), 0.01);
        }
        EXPECT_FLOAT_EQ(kiv::ui::SpectrumAnalyzer::binX(1023, rate, left, width), left + width);
    }
    // Below 20 Hz the line starts at the left edge.
    EXPECT_FLOAT_EQ(kiv::ui::SpectrumAnalyzer::binX(0, 44100.0, left, width), left);
    // At 48 kHz everything above bin 853 is past 20 kHz and shares the right edge.
    EXPECT_LT(kiv::ui::SpectrumAnalyzer::binX(853, 48000.0, left, width), left + width);
    EXPECT_FLOAT_EQ(kiv::ui::SpectrumAnalyzer::binX(854, 48000.0, left, width), left + width);
}

TEST_F(SpectrumAnalyzerTest, PaintsPanelGridLineAndCaption)
{
    const auto& theme = kiv::ui::mutableTheme();
    pushSine(ring, 4096, 100.0, 1.0f);
    tick(analyzer, 40);
    analyzer.setSize(824, 210);
    const auto image = test::render(analyzer);

    // Panel with rounded corners: the very corner stays clear, the inside is the panel colour.
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(823, 209).getAlpha(), 0);
    EXPECT_EQ(test::pixelHex(image, 12, 30), test::hex(theme.panel));
    EXPECT_EQ(test::pixelHex(image, 6, 6), test::hex(theme.panel));

    // Grid rows at a quarter, half and three quarters of the height, from x = 6 to W - 6.
    const auto grid = theme.panel.overlaidWith(theme.track.withAlpha(0.6f));
    for (int y : { 52, 105, 157 })
    {
        SCOPED_TRACE(y);
        EXPECT_LE(test::colourDistance(image.getPixelAt(790, y), grid), 2);
        EXPECT_EQ(test::pixelHex(image, 3, static_cast<float>(y)), test::hex(theme.panel));
    }

    // The spectrum line peaks near the top at bin 100 (2343.75 Hz at 48 kHz).
    const double peakX = 8.0 + (std::log10(2343.75) - std::log10(20.0)) / 3.0 * 808.0;
    int topmost = 210;
    for (int y = 8; y < 202 && topmost == 210; ++y)
        for (int x = static_cast<int>(peakX) - 2; x <= static_cast<int>(peakX) + 2; ++x)
            if (test::colourDistance(image.getPixelAt(x, y), theme.accentBright) < 60)
                topmost = y;
    EXPECT_LT(topmost, 30); // level 0.933 of 194 px above y = 202 is y = 21

    // Under the line the gradient fill is present, brighter near the top than the bare panel.
    EXPECT_GT(test::colourDistance(image.getPixelAt(static_cast<int>(peakX), 120), theme.panel), 4);

    // The caption in textMuted sits in the top-left corner.
    EXPECT_GT(test::countPixels(image, { 10, 6, 80, 12 }, theme.textMuted, 20), 10);
}

TEST_F(SpectrumAnalyzerTest, SizesSmallerThanThePlotStillPaintThePanel)
{
    // Narrower than the plot's margins, the plot is empty and only the panel shows at the edge.
    tick(analyzer, 2);
    for (auto size : { juce::Point<int>(12, 40), juce::Point<int>(10, 10) })
    {
        SCOPED_TRACE(size.toString());
        analyzer.setSize(size.x, size.y);
        const auto image = test::render(analyzer);
        EXPECT_LE(test::colourDistance(image.getPixelAt(1, size.y / 2), kiv::ui::mutableTheme().panel), 2);
    }
}
