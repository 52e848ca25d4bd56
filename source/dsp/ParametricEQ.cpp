/*
 * Turns the nine EqSettings values into coefficients for five second-order stages in series, and
 * reports the magnitude response of the stages that are on. setParameters() keeps a record of the
 * inputs for each stage and recomputes only the stages whose inputs or sample rate changed. Each
 * recompute bumps coefficientsVersion, which tells the block kernels to lay out their lanes again.
 * process() hands each block to processWithKernel() and clears any channel whose state has stopped
 * being finite. prepare() changes the rate but keeps the old coefficients until the next
 * setParameters().
 */
#include "ParametricEQ.h"

#include "ParametricEQKernels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kiv
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The shelves and the two cut filters use 1.414 rather than sqrt(2): an effective Q of 0.707.
constexpr double shelfAndCutQFactor = 1.414;

struct StageAngle
{
    double cosW, sinW;
};

// The frequency is capped by stageAngle, so at 48 kHz a 30 kHz request is computed as 23520 Hz
// (0.49 of the rate).
StageAngle angleFor(float frequencyHz, double sampleRate) noexcept
{
    const double w0 = stageAngle(frequencyHz, sampleRate);
    return { std::cos(w0), std::sin(w0) };
}

// Divides by a0 so that Biquad::process can assume a0 is 1. Both channel sections get identical
// coefficients, and their z1/z2 states are left alone.
void setBoth(ParametricEQ::Stage& stage, double a0, double b0, double b1, double b2, double a1,
             double a2) noexcept
{
    Biquad coefficients;
    coefficients.b0 = b0 / a0;
    coefficients.b1 = b1 / a0;
    coefficients.b2 = b2 / a0;
    coefficients.a1 = a1 / a0;
    coefficients.a2 = a2 / a0;

    for (auto& section : stage.sections)
        section.copyCoefficientsFrom(coefficients);
}

// At DC c is 1, so the numerator sums to 0.5*2 - 2 + 0.5*2 = 0 and DC is fully removed.
void makeHighPass(ParametricEQ::Stage& stage, float freq, double sampleRate) noexcept
{
    const auto [c, s] = angleFor(freq, sampleRate);
    const double alpha = s / shelfAndCutQFactor;
    const double a0 = 1.0 + alpha;
    setBoth(stage, a0, (1.0 + c) * 0.5, -(1.0 + c), (1.0 + c) * 0.5, -2.0 * c, 1.0 - alpha);
}

void makeLowPass(ParametricEQ::Stage& stage, float freq, double sampleRate) noexcept
{
    const auto [c, s] = angleFor(freq, sampleRate);
    const double alpha = s / shelfAndCutQFactor;
    const double a0 = 1.0 + alpha;
    setBoth(stage, a0, 0.5 * (1.0 - c), 1.0 - c, 0.5 * (1.0 - c), -2.0 * c, 1.0 - alpha);
}

// With 0 dB, A is 1 and every b equals its matching a (for example b1 = a1 = -4c), so the stage is
// an identity.
void makeLowShelf(ParametricEQ::Stage& stage, float freq, float gainDb, double sampleRate) noexcept
{
    const auto [c, s] = angleFor(freq, sampleRate);
    const double A = gainAmplitude(gainDb);
    const double alpha = s / shelfAndCutQFactor;
    const double k = 2.0 * std::sqrt(A) * alpha;
    const double a0 = (A + 1.0) + (A - 1.0) * c + k;
    setBoth(stage, a0, A * ((A + 1.0) - (A - 1.0) * c + k), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
            A * ((A + 1.0) - (A - 1.0) * c - k), -2.0 * ((A - 1.0) + (A + 1.0) * c),
            (A + 1.0) + (A - 1.0) * c - k);
}

void makeHighShelf(ParametricEQ::Stage& stage, float freq, float gainDb, double sampleRate) noexcept
{
    const auto [c, s] = angleFor(freq, sampleRate);
    const double A = gainAmplitude(gainDb);
    const double alpha = s / shelfAndCutQFactor;
    const double k = 2.0 * std::sqrt(A) * alpha;
    const double a0 = (A + 1.0) - (A - 1.0) * c + k;
    setBoth(stage, a0, A * ((A + 1.0) + (A - 1.0) * c + k), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
            A * ((A + 1.0) + (A - 1.0) * c - k), 2.0 * ((A - 1.0) - (A + 1.0) * c),
            (A + 1.0) - (A - 1.0) * c - k);
}

// b1 and a1 are both -2c, and at A = 1 the b and a sets match exactly, giving an identity.
void makeBell(ParametricEQ::Stage& stage, float freq, float gainDb, float q, double sampleRate) noexcept
{
    const auto [c, s] = angleFor(freq, sampleRate);
    const double A = gainAmplitude(gainDb);
    const double alpha = s / (2.0 * static_cast<double>(q));
    const double a0 = 1.0 + alpha / A;
    setBoth(stage, a0, 1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, -2.0 * c, 1.0 - alpha / A);
}

// Written as "greater than" so that a NaN argument switches its stage off.
bool gainIsAudible(float gainDb) noexcept
{
    // Gains within 0.05 dB of zero switch the stage off entirely, so a near-flat stage costs
    // nothing.
    return std::abs(gainDb) > 0.05f;
}

// Evaluates |H| on the unit circle. The sign of the imaginary part is flipped in both the
// numerator and denominator, which leaves the magnitude unchanged. A vanishing denominator is
// reported as unity gain.
double magnitudeAt(const Biquad& s, double cosW, double sinW, double cos2W, double sin2W) noexcept
{
    const double numRe = s.b0 + s.b1 * cosW + s.b2 * cos2W;
    const double numIm = s.b1 * sinW + s.b2 * sin2W;
    const double denRe = 1.0 + s.a1 * cosW + s.a2 * cos2W;
    const double denIm = s.a1 * sinW + s.a2 * sin2W;
    const double N = std::sqrt(numRe * numRe + numIm * numIm);
    const double D = std::sqrt(denRe * denRe + denIm * denIm);
    return D > 1e-12 ? N / D : 1.0;
}
} // namespace

void ParametricEQ::prepare(double newSampleRate, int newNumChannels) noexcept
{
    if (isUsableSampleRate(newSampleRate))
        sampleRate = newSampleRate;
    // Negative channel counts become 0, and counts above 2 become 2.
    numChannels = static_cast<std::size_t>(std::clamp(newNumChannels, 0, static_cast<int>(maxChannels)));

    for (auto* stage : stages())
        for (auto& section : stage->sections)
            section.clearState();
}

void ParametricEQ::setParameters(const EqSettings& s) noexcept
{
    // Most blocks change nothing; one comparison of the nine values then saves the five below.
    if (s == appliedSettings && same(sampleRate, appliedAtRate))
        return;

    std::size_t index = 0;
    // Each call consumes the next madeFrom slot, so the calls must stay in this order. Storing the
    // rate into the inputs makes a rate change count as a change.
    const auto refresh = [this, &index](Stage& stage, detail::CoefficientInputs inputs, auto make)
    {
        auto& recorded = madeFrom[index++];
        inputs.sampleRate = sampleRate;
        if (inputs == recorded)
            return;
        make(stage);
        recorded = inputs;
        ++coefficientsVersion;
    };

    // In series order, as madeFrom is.
    refresh(hp, { s.hpFreq }, [&](Stage& stage) { makeHighPass(stage, s.hpFreq, sampleRate); });
    refresh(ls, { s.lsFreq, s.lsGain },
            [&](Stage& stage) { makeLowShelf(stage, s.lsFreq, s.lsGain, sampleRate); });
    refresh(bell, { s.bellFreq, s.bellGain, s.bellQ },
            [&](Stage& stage) { makeBell(stage, s.bellFreq, s.bellGain, s.bellQ, sampleRate); });
    refresh(hs, { s.hsFreq, s.hsGain },
            [&](Stage& stage) { makeHighShelf(stage, s.hsFreq, s.hsGain, sampleRate); });
    refresh(lp, { s.lpFreq }, [&](Stage& stage) { makeLowPass(stage, s.lpFreq, sampleRate); });

    // Cut stages are switched off at their extremes. A NaN frequency fails both comparisons, so
    // that stage is switched off too.
    hp.on = s.hpFreq > 21.0f;
    ls.on = gainIsAudible(s.lsGain);
    bell.on = gainIsAudible(s.bellGain);
    hs.on = gainIsAudible(s.hsGain);
    lp.on = s.lpFreq < 19900.0f;

    appliedSettings = s;
    appliedAtRate = sampleRate;
}

void ParametricEQ::process(float* const* channels, std::size_t channelCount, std::size_t numSamples) noexcept
{
    const KernelRun run =
        processWithKernel(*this, FilterKernel::automatic, channels, channelCount, numSamples);
    lastRunKernel = run.kernel;
    if (!run.finite)
        resetNonFiniteState();
}

void ParametricEQ::resetNonFiniteState() noexcept
{
    // All maxChannels channels are checked, not just numChannels. A channel with any bad state has
    // every stage cleared, including stages that are off.
    for (std::size_t ch = 0; ch < maxChannels; ++ch)
    {
        bool finite = true;
        for (const auto* stage : stages())
            finite = finite && std::isfinite((*stage)[ch].z1) && std::isfinite((*stage)[ch].z2);

        if (!finite)
            for (auto* stage : stages())
                (*stage)[ch].clearState();
    }
}

float ParametricEQ::responseDb(double frequencyHz) const noexcept
{
    // Uses the unclamped frequency, unlike stageAngle. Channel 0 stands in for both channels
    // because they share coefficients.
    const double w = frequencyHz * twoPi / sampleRate;
    const double cosW = std::cos(w), sinW = std::sin(w);
    const double cos2W = std::cos(2.0 * w), sin2W = std::sin(2.0 * w);

    double h = 1.0;
    for (const auto* stage : stages())
        if (stage->on)
            h *= magnitudeAt((*stage)[0], cosW, sinW, cos2W, sin2W);

    // The 1e-9 floor keeps a zero magnitude at about -180 dB instead of negative infinity.
    return static_cast<float>(20.0 * std::log10(h + 1e-9));
}

double stageAngle(float frequencyHz, double sampleRate) noexcept
{
    const double f = std::min(static_cast<double>(frequencyHz), ParametricEQ::maxFrequencyRatio * sampleRate);
    return f * twoPi / sampleRate;
}

double amplitudeExponent(float gainDb) noexcept
{
    // The gain is divided by 40, not 20, so A is the square root of the amplitude ratio: 6 dB
    // gives 10^0.15, about 1.41.
    return static_cast<double>(gainDb) / 40.0;
}

double gainAmplitude(float gainDb) noexcept
{
    return std::pow(10.0, amplitudeExponent(gainDb));
}

} // namespace kiv
