#pragma once

#include <array>
#include <cstddef>

namespace kiv
{

/** One second-order section in transposed direct form II.
    Coefficients are already divided by a0; the default section is an identity. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    /** One filter step in double precision, with a float sample on each side. */
    float process(float x) noexcept
    {
        const double xd = static_cast<double>(x);
        const double y = b0 * xd + z1;
        z1 = b1 * xd - a1 * y + z2;
        z2 = b2 * xd - a2 * y;
        return static_cast<float>(y);
    }

    void copyCoefficientsFrom(const Biquad& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }

    void clearState() noexcept { z1 = z2 = 0.0; }
};

/** Five cookbook stages in series (high-pass, low shelf, bell, high shelf, low-pass)
    for up to two channels. Plain data: no heap, no locks, no virtual calls. */
struct ParametricEQ
{
    static constexpr std::size_t maxChannels = 2;
    using StagePair = std::array<Biquad, maxChannels>;

    double sampleRate = 48000.0;
    std::size_t numChannels = maxChannels;

    StagePair hp{}, ls{}, bell{}, hs{}, lp{};
    bool hpOn = true, lsOn = true, bellOn = true, hsOn = true, lpOn = true;

    /** The five stages in series order. */
    std::array<StagePair*, 5> stages() noexcept { return { &hp, &ls, &bell, &hs, &lp }; }

    /** Takes the new rate and min(numChannels, 2) channels and clears every filter state.
        A rate that is not usable leaves the previous one in place. Coefficients are kept until
        the next setParameters(). */
    void prepare(double newSampleRate, int newNumChannels) noexcept;

    /** Positive and finite: a rate that the coefficient formulas can divide by. */
    static bool isUsableSampleRate(double rate) noexcept { return rate > 0.0 && rate <= 1.0e308; }

    /** Recomputes all five stages and their enable flags from the parameter values
        (Hz, dB and the bare Q, in parameter-layout order). */
    void setParameters(float hpFreq, float lsFreq, float lsGain, float bellFreq, float bellGain, float bellQ,
                       float hsFreq, float hsGain, float lpFreq) noexcept;

    /** Runs one sample of one channel through the enabled stages. */
    float processSample(std::size_t channel, float x) noexcept
    {
        if (hpOn)
            x = hp[channel].process(x);
        if (lsOn)
            x = ls[channel].process(x);
        if (bellOn)
            x = bell[channel].process(x);
        if (hsOn)
            x = hs[channel].process(x);
        if (lpOn)
            x = lp[channel].process(x);
        return x;
    }

    /** Filters a block in place, all channels of one sample before the next sample.
        The enable flags are read once per call; a stage that is off costs nothing. */
    void process(float* const* channels, std::size_t channelCount, std::size_t numSamples) noexcept;

    /** Clears the memory of every stage of a channel whose state is no longer finite, so that a NaN
        or infinity from upstream spoils one block rather than the rest of the session. Meant to be
        called once per block: finite input never produces such a state, so it changes nothing else. */
    void resetNonFiniteState() noexcept;

    /** Combined magnitude response of the enabled stages in dB; never reads or writes filter state. */
    float responseDb(double frequencyHz) const noexcept;

    /** Highest frequency handed to the coefficient formulas, as a share of the sample rate.
        The cookbook sections are only stable below Nyquist; this keeps every stage stable
        down to 8 kHz and changes nothing at 44.1 kHz and above. */
    static constexpr double maxFrequencyRatio = 0.49;
};

} // namespace kiv
