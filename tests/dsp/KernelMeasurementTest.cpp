#include "dsp/KernelMeasurement.h"
#include "dsp/ParametricEQ.h"
#include "dsp/ParametricEQKernels.h"
#include "support/EqSettingsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Which kernel automatic runs is measured on the processor at hand: the figures decide, the
// kernels this processor lacks never run, and whatever runs gives the plain filter's bits.

namespace
{
using kiv::FilterKernel;
using kiv::KernelTimes;

/** ns per stereo frame through five stages, by kernel, at 16, 64 and 512 frames, as two
    processors measured them: a Zen 4, whose AVX-512 executes on paired 256-bit units, and a
    Zen 5, whose AVX-512 is full width. Every other length takes the nearest row below. */
struct Measured
{
    const char* processor;
    double sse2[3], avx[3], avx512[3];
    FilterKernel fastest[3];
};
const Measured zen4{ "Zen 4",
                     { 8.45, 6.52, 5.98 },
                     { 9.38, 5.01, 3.73 },
                     { 9.57, 6.12, 5.11 },
                     { FilterKernel::sse2, FilterKernel::avx, FilterKernel::avx } };
const Measured zen5{ "Zen 5",
                     { 8.26, 6.67, 6.17 },
                     { 9.40, 5.16, 3.89 },
                     { 7.38, 4.70, 3.87 },
                     { FilterKernel::avx512, FilterKernel::avx512, FilterKernel::avx512 } };

KernelTimes timesOf(const Measured& m)
{
    KernelTimes times;
    for (std::size_t index = 0; index < KernelTimes::numLengths; ++index)
    {
        const std::size_t frames = KernelTimes::lengths[index];
        const int row = frames >= 512 ? 2 : frames >= 64 ? 1 : 0;
        times.at(2, index, FilterKernel::sse2) = m.sse2[row];
        times.at(2, index, FilterKernel::avx) = m.avx[row];
        times.at(2, index, FilterKernel::avx512) = m.avx512[row];
    }
    return times;
}

std::vector<std::vector<float>> noise(std::size_t frames)
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
    std::uint32_t seed = 5;
    for (auto& channel : channels)
        for (auto& x : channel)
        {
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<float>(static_cast<std::int32_t>(seed)) * 0x1p-32f;
        }
    return channels;
}

/** What automatic gives for a block, against the plain per-sample filter. */
void expectPlainBits(std::size_t frames)
{
    kiv::ParametricEQ viaAutomatic, plain;
    for (auto* eq : { &viaAutomatic, &plain })
        eq->setParameters(test::everyStageOn());
    auto fast = noise(frames);
    auto slow = fast;

    float* pointers[] = { fast[0].data(), fast[1].data() };
    viaAutomatic.process(pointers, 2, frames);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < 2; ++c)
            slow[c][i] = plain.processSample(c, slow[c][i]);

    EXPECT_EQ(fast, slow) << frames << " frames";
    EXPECT_TRUE(kiv::filterKernelAvailable(viaAutomatic.lastKernel()));
}
} // namespace

TEST(KernelMeasurement, TheFastestFigureAtABlocksLengthDecides)
{
    // A block follows the longest measured length that is not longer than itself.
    const struct
    {
        std::size_t frames, length;
    } lengths[] = { { 0, 1 },    { 1, 1 },     { 5, 4 },     { 63, 48 },   { 64, 64 },
                    { 100, 96 }, { 511, 256 }, { 512, 512 }, { 4096, 512 } };
    for (const auto& l : lengths)
        EXPECT_EQ(KernelTimes::lengths[KernelTimes::lengthIndexFor(l.frames)], l.length) << l.frames;

    for (const auto* m : { &zen4, &zen5 })
    {
        const auto times = timesOf(*m);
        const std::size_t at[] = { KernelTimes::lengthIndexFor(16), KernelTimes::lengthIndexFor(64),
                                   KernelTimes::lengthIndexFor(4096) };
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(times.fastest(2, at[row]), m->fastest[row]) << m->processor << ", row " << row;
        EXPECT_EQ(times.fastest(1, at[0]), FilterKernel::automatic) << "nothing measured in mono";
    }
}

TEST(KernelMeasurement, BetweenTwoMeasuredLengthsTheBlockTimesDecide)
{
    // SSE2 10 ns a frame at 24 and 32 frames, AVX-512 12 and then 8: their block times, 240 to 320
    // and 288 to 256 ns, cross at 27.4 frames. A kernel timed at one of the two lengths only (the
    // portable kernel, at 16 frames and not at 20) counts at the same cost a frame at the other.
    KernelTimes times;
    const auto index = [](std::size_t frames) { return KernelTimes::lengthIndexFor(frames); };
    times.at(2, index(24), FilterKernel::sse2) = 10.0;
    times.at(2, index(32), FilterKernel::sse2) = 10.0;
    times.at(2, index(24), FilterKernel::avx512) = 12.0;
    times.at(2, index(32), FilterKernel::avx512) = 8.0;
    times.at(2, index(16), FilterKernel::portable) = 9.0;
    times.at(2, index(16), FilterKernel::sse2) = 9.5;
    times.at(2, index(20), FilterKernel::sse2) = 9.2;

    const struct
    {
        std::size_t frames;
        FilterKernel fastest;
    } cases[] = { { 24, FilterKernel::sse2 },     { 27, FilterKernel::sse2 },
                  { 28, FilterKernel::avx512 },   { 32, FilterKernel::avx512 },
                  { 16, FilterKernel::portable }, { 19, FilterKernel::portable },
                  { 20, FilterKernel::sse2 },     { 0, FilterKernel::automatic } };
    for (const auto& c : cases)
        EXPECT_EQ(times.fastestFor(2, c.frames), c.fastest) << c.frames << " frames";

    // From the longest measured length on, the fastest there.
    times.at(2, index(512), FilterKernel::avx) = 4.0;
    times.at(2, index(512), FilterKernel::avx512) = 4.1;
    EXPECT_EQ(times.fastestFor(2, 512), FilterKernel::avx);
    EXPECT_EQ(times.fastestFor(2, 100000), FilterKernel::avx);
}

TEST(KernelMeasurement, AutomaticRunsWhatTheFiguresSayAndOnlyWhatThisProcessorHas)
{
    // The portable kernel is fastest up to 32 frames, another kernel this processor has from 48
    // on, and a kernel it lacks at 512 frames and more; in between, the block times decide.
    const FilterKernel other = kiv::filterKernelAvailable(FilterKernel::sse2)   ? FilterKernel::sse2
                               : kiv::filterKernelAvailable(FilterKernel::neon) ? FilterKernel::neon
                                                                                : FilterKernel::portable;
    FilterKernel lacking = FilterKernel::automatic;
    for (const auto kernel :
         { FilterKernel::neon, FilterKernel::avx512, FilterKernel::avx, FilterKernel::sse2 })
        if (!kiv::filterKernelAvailable(kernel))
            lacking = kernel;
    ASSERT_NE(lacking, FilterKernel::automatic) << "every build lacks the x86 kernels or the Arm one";

    KernelTimes times;
    for (std::size_t channels = 1; channels <= 2; ++channels)
        for (std::size_t index = 0; index < KernelTimes::numLengths; ++index)
        {
            const std::size_t frames = KernelTimes::lengths[index];
            times.at(channels, index, FilterKernel::portable) = frames <= 32 ? 1.0 : 3.0;
            times.at(channels, index, other) = 2.0;
            if (frames >= 512)
                times.at(channels, index, lacking) = 0.5;
        }
    kiv::followKernelTimes(times);
    ASSERT_NE(kiv::followedKernelTimes(), nullptr);

    const auto rule = [](std::size_t frames)
    {
        return kiv::chooseFilterKernel(kiv::thisProcessorsKernels(),
                                       { 2, kiv::ParametricEQ::numStages, frames });
    };
    const struct
    {
        std::size_t frames;
        FilterKernel runs;
    } cases[] = { { 1, FilterKernel::portable },
                  { 32, FilterKernel::portable },
                  { 33, FilterKernel::portable }, // a block of 39 ns against 66
                  { 47, other },                  // 137 ns against 94
                  { 48, other },
                  { 256, other },
                  { 511, rule(511) }, // the lacking kernel's line is the lowest from 256 frames on
                  { 512, rule(512) },
                  { 4096, rule(4096) } };
    for (const auto& c : cases)
    {
        EXPECT_EQ(kiv::automaticFilterKernel({ 2, kiv::ParametricEQ::numStages, c.frames }), c.runs)
            << c.frames;
        kiv::ParametricEQ eq;
        eq.setParameters(test::everyStageOn());
        auto signal = noise(c.frames);
        float* pointers[] = { signal[0].data(), signal[1].data() };
        eq.process(pointers, 2, c.frames);
        EXPECT_EQ(eq.lastKernel(), c.runs) << c.frames;
        expectPlainBits(c.frames);
    }
}

TEST(KernelMeasurement, OnceAProcessForEachChannelCountAndThenAutomaticFollowsIt)
{
    const KernelTimes& stereo = kiv::measureFilterKernels(2);
    EXPECT_GT(stereo.secondsTaken[1], 0.0);
    EXPECT_EQ(stereo.secondsTaken[0], 0.0) << "mono is measured when a mono engine needs it";
    const double taken = stereo.secondsTaken[1];
    const KernelTimes& both = kiv::measureFilterKernels(1);
    EXPECT_EQ(&both, &stereo) << "one record of every figure";
    EXPECT_GT(both.secondsTaken[0], 0.0);
    kiv::measureFilterKernels(2);
    EXPECT_EQ(both.secondsTaken[1], taken) << "measured once";

    // Every kernel that this processor has and a measurement names was timed at every length it
    // names, and nothing else was.
    for (std::size_t index = 0; index < KernelTimes::numLengths; ++index)
        for (std::size_t k = 0; k < KernelTimes::numKernels; ++k)
        {
            const auto kernel = static_cast<FilterKernel>(k);
            for (const std::size_t channels : { 1u, 2u })
                EXPECT_EQ(both.at(channels, index, kernel) > 0.0,
                          kiv::measuredHere(kernel, KernelTimes::lengths[index]))
                    << kiv::filterKernelName(kernel) << " at " << KernelTimes::lengths[index] << ", "
                    << channels << " channels";
        }

    for (const std::size_t frames : { 1u, 3u, 12u, 13u, 24u, 64u, 100u, 512u, 4096u })
        for (const std::size_t channels : { 1u, 2u })
        {
            const auto fastest = both.fastestFor(channels, frames);
            const auto runs = kiv::automaticFilterKernel({ channels, kiv::ParametricEQ::numStages, frames });
            if (fastest == FilterKernel::automatic) // nothing measured here (AArch64, no vector kernel)
                EXPECT_EQ(runs, kiv::chooseFilterKernel(kiv::thisProcessorsKernels(),
                                                        { channels, kiv::ParametricEQ::numStages, frames }));
            else
                EXPECT_EQ(runs, fastest) << frames << " frames, " << channels << " channels";
            expectPlainBits(frames);
        }
}
