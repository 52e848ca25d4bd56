#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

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

/** Exact equality, on purpose: a cached result is reused only for the very same input. */
template <typename T>
bool same(T a, T b) noexcept
{
    return std::equal_to<T>()(a, b);
}

/** The nine values that set the filter bank, in their own units: Hz, dB and the bare Q.
    A default-constructed value is flat: every stage off. */
struct EqSettings
{
    float hpFreq = 20.0f;
    float lsFreq = 120.0f;
    float lsGain = 0.0f;
    float bellFreq = 1000.0f;
    float bellGain = 0.0f;
    float bellQ = 1.0f;
    float hsFreq = 8000.0f;
    float hsGain = 0.0f;
    float lpFreq = 20000.0f;

    /** Exact comparison: a NaN makes two settings differ. */
    bool operator==(const EqSettings& other) const noexcept
    {
        return same(hpFreq, other.hpFreq) && same(lsFreq, other.lsFreq) && same(lsGain, other.lsGain) &&
               same(bellFreq, other.bellFreq) && same(bellGain, other.bellGain) && same(bellQ, other.bellQ) &&
               same(hsFreq, other.hsFreq) && same(hsGain, other.hsGain) && same(lpFreq, other.lpFreq);
    }
    bool operator!=(const EqSettings& other) const noexcept { return !(*this == other); }
};

enum class FilterKernel;
struct KernelRun;
struct ParametricEQ;
KernelRun processWithKernel(ParametricEQ&, FilterKernel, float* const*, std::size_t, std::size_t) noexcept;

namespace detail
{
/** What a stage's coefficients were computed from. Compared exactly: a NaN never matches,
    so a stage set from a NaN is computed again each time, as it would be without the record. */
struct CoefficientInputs
{
    float frequency = 0.0f, gain = 0.0f, q = 0.0f;
    double sampleRate = 0.0; // 0: never computed

    bool operator==(const CoefficientInputs& other) const noexcept
    {
        return same(frequency, other.frequency) && same(gain, other.gain) && same(q, other.q) &&
               same(sampleRate, other.sampleRate);
    }
};

/** The enabled stages side by side, as the vector kernels load them: every register's lanes in
    turn, each lane one stage of one channel (where the stages go depends on the registers'
    width), and lanes that hold no stage zero. The kernels lay out the coefficients again only
    when what they were laid out from has changed: doing it every block is a share of a short
    block's time that shows. The states are the sections' own, copied in before a block and back
    after it. */
struct StageLanes
{
    static constexpr std::size_t count = 16; // 5 stages x 2 channels, in whole AVX-512 registers

    alignas(64) double b0[count]{}, b1[count]{}, b2[count]{}, a1[count]{}, a2[count]{};
    alignas(64) double z1[count]{}, z2[count]{};

    // The lane of the j-th enabled stage's section for channel c: laneOfSection[j * channels + c].
    std::uint8_t laneOfSection[count]{};

    // What the coefficients were laid out from, and for which register width; channels 0 means
    // never.
    std::uint64_t coefficientsVersion = 0;
    unsigned enabledStages = 0;
    std::size_t channels = 0;
    int width = 0;
};
} // namespace detail

/** Five cookbook stages in series (high-pass, low shelf, bell, high shelf, low-pass)
    for up to two channels. Plain data: no heap, no locks, no virtual calls. */
struct ParametricEQ
{
    static constexpr std::size_t maxChannels = 2;
    static constexpr std::size_t numStages = 5;
    static_assert(detail::StageLanes::count >= numStages * maxChannels);

    /** One stage: its section for each channel, and whether it is switched on. */
    struct Stage
    {
        std::array<Biquad, maxChannels> sections{};
        bool on = true;

        Biquad& operator[](std::size_t channel) noexcept { return sections[channel]; }
        const Biquad& operator[](std::size_t channel) const noexcept { return sections[channel]; }
    };

    double sampleRate = 48000.0;
    std::size_t numChannels = maxChannels;

    Stage hp, ls, bell, hs, lp;

    /** The five stages in series order: the one list that filtering, the response and the
        block kernels walk. */
    std::array<Stage*, numStages> stages() noexcept { return stagesOf(*this); }
    std::array<const Stage*, numStages> stages() const noexcept { return stagesOf(*this); }

    /** Takes the new rate and min(numChannels, 2) channels and clears every filter state.
        A rate that is not usable leaves the previous one in place. Coefficients are kept until
        the next setParameters(). */
    void prepare(double newSampleRate, int newNumChannels) noexcept;

    /** Positive and finite: a rate that the coefficient formulas can divide by. */
    static bool isUsableSampleRate(double rate) noexcept { return rate > 0.0 && rate <= 1.0e308; }

    /** Sets all five stages and their on/off flags from the settings. A stage's coefficients are
        computed again only when one of its values or the sample rate differs from what they were
        computed from; the audio thread calls this every block, and most blocks change nothing. */
    void setParameters(const EqSettings& settings) noexcept;

    /** Runs one sample of one channel through the enabled stages. */
    float processSample(std::size_t channel, float x) noexcept
    {
        for (auto* stage : stages())
            if (stage->on)
                x = (*stage)[channel].process(x);
        return x;
    }

    /** Filters a block in place, all channels of one sample before the next sample.
        The enable flags are read once per call; a stage that is off costs nothing. A block that
        leaves a state that is not finite ends with resetNonFiniteState(). */
    void process(float* const* channels, std::size_t channelCount, std::size_t numSamples) noexcept;

    /** The kernel that filtered the last block given to process(): the one the library chose when
        it loaded, unless something made it fall back. automatic before the first block and after a
        block that needed none (every stage off, or empty). Read it on the thread that calls
        process(). */
    FilterKernel lastKernel() const noexcept { return lastRunKernel; }

    /** Clears the memory of every stage of a channel whose state is no longer finite, so that a NaN
        or infinity from upstream spoils one block rather than the rest of the session. Finite input
        never produces such a state, so it changes nothing else. */
    void resetNonFiniteState() noexcept;

    /** Combined magnitude response of the enabled stages in dB; never reads or writes filter state. */
    float responseDb(double frequencyHz) const noexcept;

    /** Highest frequency handed to the coefficient formulas, as a share of the sample rate.
        The cookbook sections are only stable below Nyquist; this keeps every stage stable
        down to 8 kHz and changes nothing at 44.1 kHz and above. */
    static constexpr double maxFrequencyRatio = 0.49;

private:
    // The kernels' bookkeeping: only setParameters() writes coefficients, so the kernels' copy of
    // them is current while coefficientsVersion stays the same.
    friend KernelRun processWithKernel(ParametricEQ&, FilterKernel, float* const*, std::size_t,
                                       std::size_t) noexcept;

    std::array<detail::CoefficientInputs, numStages> madeFrom{};

    /** What setParameters() last applied, and at which rate (0: never). */
    EqSettings appliedSettings;
    double appliedAtRate = 0.0;

    /** Counts the times setParameters() computed a stage's coefficients. */
    std::uint64_t coefficientsVersion = 0;
    detail::StageLanes lanes;

    FilterKernel lastRunKernel{}; // automatic

    // One list for both constnesses: Stage* for a ParametricEQ, const Stage* for a const one.
    template <typename Self, typename StagePointer = decltype(&std::declval<Self&>().hp)>
    static std::array<StagePointer, numStages> stagesOf(Self& self) noexcept
    {
        return { &self.hp, &self.ls, &self.bell, &self.hs, &self.lp };
    }
};

/** The angle w0 = 2 pi f / rate of a stage's frequency, f kept below maxFrequencyRatio of the
    rate: what the coefficients take the cosine and sine of. */
double stageAngle(float frequencyHz, double sampleRate) noexcept;

/** The exponent of a gain's amplitude, A = 10^(dB / 40). */
double amplitudeExponent(float gainDb) noexcept;

/** A gain's amplitude A, which the shelves and the bell are computed from. */
double gainAmplitude(float gainDb) noexcept;

} // namespace kiv
