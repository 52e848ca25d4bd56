/*
 * Tests for kiv::ParametricEQ, a chain of high-pass, low shelf, bell, high shelf and low-pass
 * biquads. Each test builds an EQ with makeEq, which prepares it for a sample rate and channel
 * count and then sets parameters. The tests check the coefficients against a worked example, the
 * response at points with known answers, and the thresholds that switch each stage on. They also
 * cover what prepare resets, that channels match, that a stage switched off keeps its state, and
 * that the filter stays stable at low sample rates.
 */
#include "dsp/ParametricEQ.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Default-constructed, the defaults of the parameter layout: every stage is switched off.
using Settings = kiv::EqSettings;

// Retunes an EQ that is already prepared; tests that change settings in mid-stream call this
// between blocks.
void apply(kiv::ParametricEQ& eq, const Settings& s)
{
    eq.setParameters(s);
}

// Prepares before setting parameters, so the coefficients are computed for this rate. Prepare
// keeps coefficients that were set earlier, so setting parameters first would leave them at the
// old rate.
kiv::ParametricEQ makeEq(const Settings& s, double rate = 48000.0, int channels = 2)
{
    kiv::ParametricEQ eq;
    eq.prepare(rate, channels);
    apply(eq, s);
    return eq;
}

// The fixed seed makes the noise repeat from run to run: equal n and seed give equal samples, and
// another seed gives a different signal with the same spread.
std::vector<float> whiteNoise(std::size_t n, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = dist(rng);
    return v;
}

} // namespace

TEST(ParametricEQ, CoefficientsOfTheWorkedExample)
{
    // Fields in order: high-pass 100 Hz, low shelf 120 Hz +6 dB, bell 1 kHz -9 dB Q 1, high shelf
    // 8 kHz +6 dB, low-pass 1 kHz, so every stage clears its threshold.
    const auto eq = makeEq({ 100, 120, 6, 1000, -9, 1, 8000, 6, 1000 });
    EXPECT_TRUE(eq.hp.on && eq.ls.on && eq.bell.on && eq.hs.on && eq.lp.on);

    struct Row
    {
        const char* name;
        const kiv::Biquad& section;
        double b0, b1, b2, a1, a2;
    };
    // Only channel 0 of each stage is checked here; the loop below compares channel 1 against it.
    // In the bell row b1 equals a1.
    const Row rows[] = {
        { "high-pass", eq.hp[0], 0.990785, -1.98157, 0.990785, -1.98149, 0.981656 },
        { "low shelf", eq.ls[0], 1.00386, -1.98122, 0.977702, -1.98131, 0.981480 },
        { "bell", eq.bell[0], 0.936291, -1.78709, 0.866219, -1.78709, 0.802510 },
        { "high shelf", eq.hs[0], 1.57166, -1.24880, 0.448580, -0.433484, 0.204920 },
        { "low-pass", eq.lp[0], 0.00391608, 0.00783215, 0.00391608, -1.81532, 0.830982 },
    };

    // Six significant digits.
    auto near = [](double expected) { return std::abs(expected) * 5e-6 + 1e-12; };
    // The tolerance is half a unit in the sixth significant digit: for 0.990785 it is about
    // 4.95e-6. The 1e-12 floor keeps an expected value near zero from demanding exact equality.
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(r.section.b0, r.b0, near(r.b0));
        EXPECT_NEAR(r.section.b1, r.b1, near(r.b1));
        EXPECT_NEAR(r.section.b2, r.b2, near(r.b2));
        EXPECT_NEAR(r.section.a1, r.a1, near(r.a1));
        EXPECT_NEAR(r.section.a2, r.a2, near(r.a2));
    }

    // Both channels of a stage carry the same coefficients.
    for (const auto* stage : eq.stages())
    {
        // Compared exactly, because both channels must get the same computed values and not just
        // close ones.
        EXPECT_EQ((*stage)[0].b0, (*stage)[1].b0);
        EXPECT_EQ((*stage)[0].a2, (*stage)[1].a2);
    }
}

TEST(ParametricEQ, ResponseAtClosedFormPoints)
{
    struct Case
    {
        const char* what;
        Settings settings;
        double frequency;
        float expectedDb, tolerance;
    };
    Settings hp100;
    hp100.hpFreq = 100;
    Settings lp1k;
    lp1k.lpFreq = 1000;
    Settings ls6;
    ls6.lsGain = 6;
    Settings hs6;
    hs6.hsGain = 6;
    Settings bellCut;
    bellCut.bellGain = -9;

    // An exact zero of the response is expected to read -180 dB. makeEq runs at 48 kHz, so 24000
    // Hz is Nyquist for the low-pass. The high shelf is probed at 23999 Hz instead. At its corner
    // a shelf gives half its dB gain: 3 of 6.
    const Case cases[] = {
        { "high-pass at DC", hp100, 0.0, -180.0f, 1e-3f },
        // 1.414 rather than sqrt(2) puts the corner at -3.012 dB, not -3.010.
        { "high-pass at its corner", hp100, 100.0, -3.012f, 5e-4f },
        { "low-pass at its corner", lp1k, 1000.0, -3.012f, 5e-4f },
        { "low-pass at Nyquist", lp1k, 24000.0, -180.0f, 1e-3f },
        { "low shelf at DC", ls6, 0.0, 6.0f, 1e-3f },
        { "low shelf at its corner", ls6, 120.0, 3.0f, 1e-3f },
        { "high shelf at its corner", hs6, 8000.0, 3.0f, 1e-3f },
        { "high shelf near Nyquist", hs6, 23999.0, 6.0f, 1e-3f },
        { "bell at its centre", bellCut, 1000.0, -9.0f, 1e-3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(makeEq(c.settings).responseDb(c.frequency), c.expectedDb, c.tolerance);
    }
}

TEST(ParametricEQ, DefaultsSwitchEveryStageOffAndPassAudioBitForBit)
{
    auto eq = makeEq({});
    EXPECT_FALSE(eq.hp.on || eq.ls.on || eq.bell.on || eq.hs.on || eq.lp.on);

    for (double f : { 20.0, 1000.0, 20000.0 })
        EXPECT_NEAR(eq.responseDb(f), 0.0f, 1e-6f);

    // sameBits compares bit patterns, so the output must match the input exactly, not just be
    // equal as a float.
    const auto noise = whiteNoise(4096);
    for (float x : noise)
        ASSERT_TRUE(test::sameBits(eq.processSample(0, x), x));
}

TEST(ParametricEQ, EnableThresholdsAreStrict)
{
    struct Case
    {
        const char* what;
        Settings settings;
        // A pointer to member picks which stage of the freshly built EQ each case reads.
        kiv::ParametricEQ::Stage kiv::ParametricEQ::*stage;
        bool expectedOn;
    };
    auto with = [](auto member, float v)
    {
        Settings s;
        s.*member = v;
        return s;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // The cases pin each edge. The high-pass is off at 21 Hz and on at 22 Hz. A shelf or bell gain
    // of ±0.05 dB stays off and ±0.1 dB switches it on. The low-pass is on at 19899 Hz and off at
    // 19900 Hz. NaN never switches a stage on.
    const Case cases[] = {
        { "hp 21 Hz", with(&Settings::hpFreq, 21), &kiv::ParametricEQ::hp, false },
        { "hp 22 Hz", with(&Settings::hpFreq, 22), &kiv::ParametricEQ::hp, true },
        { "hp NaN", with(&Settings::hpFreq, nan), &kiv::ParametricEQ::hp, false },
        { "low shelf 0.05 dB", with(&Settings::lsGain, 0.05f), &kiv::ParametricEQ::ls, false },
        { "low shelf -0.05 dB", with(&Settings::lsGain, -0.05f), &kiv::ParametricEQ::ls, false },
        { "low shelf 0.1 dB", with(&Settings::lsGain, 0.1f), &kiv::ParametricEQ::ls, true },
        { "low shelf NaN", with(&Settings::lsGain, nan), &kiv::ParametricEQ::ls, false },
        { "bell 0.05 dB", with(&Settings::bellGain, 0.05f), &kiv::ParametricEQ::bell, false },
        { "bell -0.1 dB", with(&Settings::bellGain, -0.1f), &kiv::ParametricEQ::bell, true },
        { "bell NaN", with(&Settings::bellGain, nan), &kiv::ParametricEQ::bell, false },
        { "high shelf -0.05 dB", with(&Settings::hsGain, -0.05f), &kiv::ParametricEQ::hs, false },
        { "high shelf 0.1 dB", with(&Settings::hsGain, 0.1f), &kiv::ParametricEQ::hs, true },
        { "high shelf NaN", with(&Settings::hsGain, nan), &kiv::ParametricEQ::hs, false },
        { "lp 19899 Hz", with(&Settings::lpFreq, 19899), &kiv::ParametricEQ::lp, true },
        { "lp 19900 Hz", with(&Settings::lpFreq, 19900), &kiv::ParametricEQ::lp, false },
        { "lp NaN", with(&Settings::lpFreq, nan), &kiv::ParametricEQ::lp, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ((makeEq(c.settings).*(c.stage)).on, c.expectedOn);
    }
}

TEST(ParametricEQ, PrepareLimitsChannelsAndClearsStateButKeepsCoefficients)
{
    kiv::ParametricEQ eq;
    // A request for six channels is capped at two.
    eq.prepare(44100, 6);
    EXPECT_EQ(eq.numChannels, 2u);
    EXPECT_EQ(eq.sampleRate, 44100.0);
    eq.prepare(44100, 1);
    EXPECT_EQ(eq.numChannels, 1u);

    Settings s;
    s.bellGain = 6;
    apply(eq, s);
    for (float x : whiteNoise(64))
        eq.processSample(0, x);
    // State has to be non-zero first, or the clearing checked below would prove nothing.
    ASSERT_NE(eq.bell[0].z1, 0.0);

    const double b0 = eq.bell[0].b0;
    // The rate changes, yet b0 is expected to stay the same: prepare clears z1 and z2 but does not
    // recompute coefficients.
    eq.prepare(48000, 2);
    EXPECT_EQ(eq.bell[0].z1, 0.0);
    EXPECT_EQ(eq.bell[0].z2, 0.0);
    EXPECT_EQ(eq.bell[0].b0, b0);
}

TEST(ParametricEQ, TwoChannelsWithTheSameInputGiveIdenticalOutput)
{
    auto eq = makeEq({ 100, 120, 6, 1000, -9, 1, 8000, 6, 1000 });
    for (float x : whiteNoise(8192))
        ASSERT_TRUE(test::sameBits(eq.processSample(0, x), eq.processSample(1, x)));
}

TEST(ParametricEQ, AStageSwitchedOffKeepsItsState)
{
    Settings bellOn;
    bellOn.bellGain = 6;
    auto eq = makeEq(bellOn);
    for (float x : whiteNoise(100))
        eq.processSample(0, x);
    const auto before = eq.bell[0];

    // Empty settings switch the bell off. The checks below expect the new noise to leave its z1
    // and z2 untouched, so a stage that is off is not run at all.
    apply(eq, {});
    for (float x : whiteNoise(100, 7))
        eq.processSample(0, x);

    EXPECT_EQ(eq.bell[0].z1, before.z1);
    EXPECT_EQ(eq.bell[0].z2, before.z2);
}

// Below 44.1 kHz the frequency ranges reach Nyquist; every stage must stay stable anyway.
TEST(ParametricEQ, StaysBoundedWithEveryFrequencyAtItsMaximumAtLowRates)
{
    // Each frequency is at its maximum. At 8 kHz the bell, high shelf and low-pass all sit at or
    // above Nyquist (4 kHz).
    const Settings maxed{ 500, 500, 15, 8000, 15, 8, 16000, 15, 19899 };

    for (double rate : { 8000.0, 22050.0, 32000.0 })
    {
        SCOPED_TRACE(rate);
        auto eq = makeEq(maxed, rate, 1);
        float peak = 0.0f;
        // Two seconds of mono noise, enough for an unstable section to grow past the bound.
        for (float x : whiteNoise(static_cast<std::size_t>(rate * 2), 11))
            peak = std::max(peak, std::abs(eq.processSample(0, x)));

        EXPECT_TRUE(std::isfinite(peak));
        EXPECT_LT(peak, 1000.0f); // +45 dB of boost at most, on unit noise
    }
}
