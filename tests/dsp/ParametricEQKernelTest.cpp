#include "dsp/KernelMeasurement.h"
#include "dsp/ParametricEQ.h"
#include "dsp/ParametricEQKernels.h"
#include "dsp/ScopedFlushDenormals.h"
#include "support/EqSettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Every block kernel must give exactly the bits of ParametricEQ::processSample run sample by
// sample, for every combination of enabled stages, channel count and block length, across
// parameter changes between blocks. The reference below is the plain per-sample path.

namespace
{
using kiv::FilterKernel;
} // namespace

namespace kiv
{
// Kernels by name in failure messages and in the names of the parameterised tests.
void PrintTo(FilterKernel kernel, std::ostream* os)
{
    *os << kiv::filterKernelName(kernel);
}
} // namespace kiv

namespace
{
/** Denormal results flushed to zero while it lives, as the engine runs the filter bank. */
using FlushDenormals = kiv::ScopedFlushDenormals;

/** Random parameters; `stageMask` bit k switches stage k (hp, ls, bell, hs, lp) on or off. */
void randomParameters(kiv::ParametricEQ& eq, unsigned stageMask, std::mt19937& rng)
{
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto gain = [&](bool on)
    {
        if (!on)
            return uniform(-0.05f, 0.05f);
        const float g = uniform(0.1f, 18.0f);
        return rng() & 1u ? g : -g;
    };

    const float hpFreq = stageMask & 1u ? uniform(22.0f, 2000.0f) : uniform(10.0f, 21.0f);
    const float lsGain = gain(stageMask & 2u);
    const float bellGain = gain(stageMask & 4u);
    const float hsGain = gain(stageMask & 8u);
    const float lpFreq = stageMask & 16u ? uniform(200.0f, 19899.0f) : uniform(19900.0f, 20000.0f);

    kiv::EqSettings settings;
    settings.hpFreq = hpFreq;
    settings.lsFreq = uniform(20.0f, 1000.0f);
    settings.lsGain = lsGain;
    settings.bellFreq = uniform(50.0f, 15000.0f);
    settings.bellGain = bellGain;
    settings.bellQ = uniform(0.1f, 10.0f);
    settings.hsFreq = uniform(1000.0f, 16000.0f);
    settings.hsGain = hsGain;
    settings.lpFreq = lpFreq;
    eq.setParameters(settings);
}

void reference(kiv::ParametricEQ& eq, std::vector<std::vector<float>>& channels, std::size_t start,
               std::size_t n)
{
    for (std::size_t i = start; i < start + n; ++i)
        for (std::size_t ch = 0; ch < channels.size(); ++ch)
            channels[ch][i] = eq.processSample(ch, channels[ch][i]);
}

void withKernel(kiv::ParametricEQ& eq, FilterKernel kernel, std::vector<std::vector<float>>& channels,
                std::size_t start, std::size_t n)
{
    std::array<float*, 2> pointers{};
    for (std::size_t ch = 0; ch < channels.size(); ++ch)
        pointers[ch] = channels[ch].data() + start;
    kiv::processWithKernel(eq, kernel, pointers.data(), channels.size(), n);
}

std::vector<std::vector<float>> noise(std::size_t channels, std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<std::vector<float>> out(channels, std::vector<float>(n));
    for (auto& channel : out)
        for (auto& x : channel)
            x = dist(rng);
    return out;
}

/** Index of the first sample whose bits differ, or -1. */
long firstDifference(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    for (std::size_t ch = 0; ch < a.size(); ++ch)
        for (std::size_t i = 0; i < a[ch].size(); ++i)
            if (std::memcmp(&a[ch][i], &b[ch][i], sizeof(float)) != 0)
                return static_cast<long>(i);
    return -1;
}

bool sameStates(const kiv::ParametricEQ& a, const kiv::ParametricEQ& b)
{
    for (const auto stage : { &kiv::ParametricEQ::hp, &kiv::ParametricEQ::ls, &kiv::ParametricEQ::bell,
                              &kiv::ParametricEQ::hs, &kiv::ParametricEQ::lp })
        for (std::size_t ch = 0; ch < 2; ++ch)
            if (std::memcmp(&(a.*stage)[ch].z1, &(b.*stage)[ch].z1, sizeof(double)) != 0 ||
                std::memcmp(&(a.*stage)[ch].z2, &(b.*stage)[ch].z2, sizeof(double)) != 0)
                return false;
    return true;
}

class KernelTest : public ::testing::TestWithParam<FilterKernel>
{
protected:
    void SetUp() override
    {
        if (!kiv::filterKernelAvailable(GetParam()))
            GTEST_SKIP() << kiv::filterKernelName(GetParam()) << " is not available on this processor";
    }

    /** Runs the same signal through the kernel and the reference in blocks of the given lengths,
        drawing new random parameters (with the given stages on) before every block. */
    void expectBitExact(std::size_t channelCount, const std::vector<std::size_t>& blockLengths,
                        const std::vector<unsigned>& stageMasks, unsigned seed)
    {
        std::size_t total = 0;
        for (auto n : blockLengths)
            total += n;

        auto fast = noise(channelCount, total, seed);
        auto slow = fast;

        kiv::ParametricEQ fastEq, slowEq;
        fastEq.prepare(48000.0, static_cast<int>(channelCount));
        slowEq.prepare(48000.0, static_cast<int>(channelCount));
        std::mt19937 fastRng(seed), slowRng(seed);

        std::size_t start = 0;
        for (std::size_t b = 0; b < blockLengths.size(); ++b)
        {
            const unsigned mask = stageMasks[b % stageMasks.size()];
            randomParameters(fastEq, mask, fastRng);
            randomParameters(slowEq, mask, slowRng);

            withKernel(fastEq, GetParam(), fast, start, blockLengths[b]);
            reference(slowEq, slow, start, blockLengths[b]);
            start += blockLengths[b];

            ASSERT_EQ(firstDifference(fast, slow), -1)
                << kiv::filterKernelName(GetParam()) << ", " << channelCount << " channel(s), block " << b
                << " of length " << blockLengths[b] << ", stages 0x" << std::hex << mask;
            ASSERT_TRUE(sameStates(fastEq, slowEq)) << "filter states differ after block " << b;
        }
    }
};

TEST_P(KernelTest, EveryStageCombinationMatchesThePerSamplePath)
{
    // Each of the 32 on/off combinations, for odd and even block lengths around the pipeline's
    // fill depth, in mono and stereo; the state carried from block to block must match as well.
    const std::vector<std::size_t> lengths = { 0, 1, 2, 3, 17, 4096, 5, 4, 6, 64, 1, 11, 12, 13, 9, 10 };

    for (std::size_t channels : { 1u, 2u })
        for (unsigned mask = 0; mask < 32; ++mask)
        {
            SCOPED_TRACE("stages 0x" + std::to_string(mask) + ", channels " + std::to_string(channels));
            expectBitExact(channels, lengths, { mask }, 1000u + mask);
        }
}

TEST_P(KernelTest, LongSignalWithChangingStagesAndBlockLengthsMatches)
{
    // Stages switch on and off between blocks: a stage that comes back resumes from its old state.
    std::mt19937 rng(7);
    std::vector<std::size_t> lengths;
    std::vector<unsigned> masks;
    std::size_t total = 0;
    while (total < 200000)
    {
        const std::size_t n = rng() % 3 == 0 ? rng() % 8 : rng() % 1500;
        lengths.push_back(n);
        masks.push_back(rng() % 32);
        total += n;
    }

    for (std::size_t channels : { 1u, 2u })
    {
        SCOPED_TRACE("channels " + std::to_string(channels));
        expectBitExact(channels, lengths, masks, 99u);
    }
}

TEST_P(KernelTest, LoudBurstDecayingIntoSilenceMatches)
{
    // After the burst the states decay through the float and then the double denormal range:
    // tiny values and their rounding to float between stages are where a lane that did its
    // arithmetic differently would show first. The processor filters with denormals flushed,
    // so the same must hold in that mode too.
    constexpr std::size_t n = 160000;

    for (const bool flushDenormals : { false, true })
    {
        SCOPED_TRACE(flushDenormals ? "denormals flushed" : "denormals kept");
        if (flushDenormals && !FlushDenormals::supported)
            continue;
        std::optional<FlushDenormals> mode;
        if (flushDenormals)
            mode.emplace();

        auto fast = noise(2, n, 3);
        for (auto& channel : fast)
            std::fill(channel.begin() + 2000, channel.end(), 0.0f);
        auto slow = fast;

        kiv::ParametricEQ fastEq, slowEq;
        for (auto* eq : { &fastEq, &slowEq })
        {
            eq->prepare(48000.0, 2);
            eq->setParameters(test::everyStageOn());
        }

        for (std::size_t start = 0; start < n; start += 512)
        {
            const auto len = std::min<std::size_t>(512, n - start);
            withKernel(fastEq, GetParam(), fast, start, len);
            reference(slowEq, slow, start, len);
        }
        mode.reset();
        EXPECT_EQ(firstDifference(fast, slow), -1);
        EXPECT_TRUE(sameStates(fastEq, slowEq));
    }
}

TEST_P(KernelTest, SettingsKeptAcrossBlocksMatchWhileTheChannelCountAndTheStatesChange)
{
    // Between setParameters() calls the kernels reuse what they prepared from the coefficients;
    // that must follow a change of channel count and states written by someone else.
    constexpr std::size_t total = 3000;
    auto fast = noise(2, total, 21);
    auto slow = fast;

    kiv::ParametricEQ fastEq, slowEq;
    for (auto* eq : { &fastEq, &slowEq })
    {
        eq->prepare(48000.0, 2);
        eq->setParameters(test::everyStageOn());
    }

    const std::size_t lengths[] = { 12, 11, 13, 64, 1, 300, 12, 7 };
    std::size_t start = 0;
    for (std::size_t b = 0; start < total; ++b)
    {
        const std::size_t n = std::min(lengths[b % std::size(lengths)], total - start);
        const std::size_t channelCount = b % 3 == 1 ? 1 : 2;
        if (b % 4 == 3)
            for (auto* eq : { &fastEq, &slowEq })
                eq->ls[0].z1 = 0.125 * static_cast<double>(b);

        std::vector<std::vector<float>> fastPart(channelCount), slowPart(channelCount);
        for (std::size_t ch = 0; ch < channelCount; ++ch)
        {
            fastPart[ch].assign(fast[ch].begin() + static_cast<long>(start),
                                fast[ch].begin() + static_cast<long>(start + n));
            slowPart[ch].assign(slow[ch].begin() + static_cast<long>(start),
                                slow[ch].begin() + static_cast<long>(start + n));
        }
        withKernel(fastEq, GetParam(), fastPart, 0, n);
        reference(slowEq, slowPart, 0, n);

        ASSERT_EQ(firstDifference(fastPart, slowPart), -1)
            << "block " << b << " of length " << n << ", " << channelCount << " channel(s)";
        ASSERT_TRUE(sameStates(fastEq, slowEq)) << "filter states differ after block " << b;
        start += n;
    }
}

TEST_P(KernelTest, ReportsWhetherTheStatesAreStillFinite)
{
    for (const float bad :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        for (std::size_t channels : { 1u, 2u })
        {
            kiv::ParametricEQ eq;
            eq.prepare(48000.0, static_cast<int>(channels));
            eq.setParameters(test::everyStageOn());

            auto signal = noise(channels, 200, 8);
            std::array<float*, 2> pointers{ signal[0].data(), signal[channels - 1].data() };
            EXPECT_TRUE(kiv::processWithKernel(eq, GetParam(), pointers.data(), channels, 100).finite);

            signal[channels - 1][150] = bad;
            for (auto& p : pointers)
                p += 100;
            EXPECT_FALSE(kiv::processWithKernel(eq, GetParam(), pointers.data(), channels, 100).finite)
                << bad << " in channel " << channels - 1;
        }
}

TEST_P(KernelTest, CleanBlocksAfterANonFiniteSampleAreFiniteAndExact)
{
    // What process() does: a block that reports a state that is not finite ends with a reset.
    // Every later clean block must report finite again and match the per-sample path, for the
    // stage counts that leave lanes of a register unused.
    const auto run = [](kiv::ParametricEQ& eq, std::vector<std::vector<float>>& signal, std::size_t start,
                        std::size_t n, bool viaKernel, FilterKernel kernel)
    {
        bool finite = true;
        if (viaKernel)
        {
            std::array<float*, 2> pointers{};
            for (std::size_t ch = 0; ch < signal.size(); ++ch)
                pointers[ch] = signal[ch].data() + start;
            finite = kiv::processWithKernel(eq, kernel, pointers.data(), signal.size(), n).finite;
        }
        else
            reference(eq, signal, start, n);
        if (!finite || !viaKernel)
            eq.resetNonFiniteState();
        return finite;
    };

    constexpr std::size_t block = 64, blocks = 6;
    for (const float bad :
         { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        for (std::size_t channels : { 1u, 2u })
            for (unsigned mask : { 31u, 0x15u, 0x3u, 0x10u })
            {
                SCOPED_TRACE(std::to_string(bad) + ", channels " + std::to_string(channels) + ", stages 0x" +
                             std::to_string(mask));
                auto fast = noise(channels, block * blocks, 31);
                fast[channels - 1][20] = bad;
                auto slow = fast;

                kiv::ParametricEQ fastEq, slowEq;
                std::mt19937 fastRng(mask), slowRng(mask);
                for (auto* eq : { &fastEq, &slowEq })
                    eq->prepare(48000.0, static_cast<int>(channels));
                randomParameters(fastEq, mask, fastRng);
                randomParameters(slowEq, mask, slowRng);

                EXPECT_FALSE(run(fastEq, fast, 0, block, true, GetParam()));
                run(slowEq, slow, 0, block, false, GetParam());
                for (std::size_t b = 1; b < blocks; ++b)
                {
                    EXPECT_TRUE(run(fastEq, fast, b * block, block, true, GetParam())) << "clean block " << b;
                    run(slowEq, slow, b * block, block, false, GetParam());
                }
                for (auto* signal : { &fast, &slow })
                    for (auto& channel : *signal)
                        channel.erase(channel.begin(), channel.begin() + block);
                EXPECT_EQ(firstDifference(fast, slow), -1);
                EXPECT_TRUE(sameStates(fastEq, slowEq));
            }
}

TEST_P(KernelTest, MonoLeavesTheSecondChannelsStateAlone)
{
    kiv::ParametricEQ eq;
    eq.prepare(48000.0, 1);
    eq.setParameters(test::everyStageOn());
    eq.bell[1].z1 = 0.25;
    eq.bell[1].z2 = -0.5;

    auto signal = noise(1, 300, 5);
    withKernel(eq, GetParam(), signal, 0, 300);

    EXPECT_EQ(eq.bell[1].z1, 0.25);
    EXPECT_EQ(eq.bell[1].z2, -0.5);
    EXPECT_EQ(eq.hp[1].z1, 0.0);
    EXPECT_NE(eq.bell[0].z1, 0.0);
}

TEST_P(KernelTest, ReportsTheKernelThatRan)
{
    // A kernel asked for runs itself and automatic runs the one chosen for the block's length,
    // whatever the block looks like; a block with nothing to filter runs none.
    const auto asked = [](std::size_t channels, std::size_t stages, std::size_t samples)
    {
        return GetParam() == FilterKernel::automatic
                   ? kiv::automaticFilterKernel({ channels, stages, samples })
                   : GetParam();
    };
    struct Case
    {
        const char* block;
        std::size_t channels, samples;
        unsigned stages;
        FilterKernel ran;
    };
    const Case cases[] = {
        { "stereo, every stage on", 2, 100, 31u, asked(2, 5, 100) },
        { "mono, every stage on", 1, 100, 31u, asked(1, 5, 100) },
        { "mono, one stage", 1, 100, 0x4u, asked(1, 1, 100) },
        { "stereo, shorter than the pipeline's fill", 2, 1, 31u, asked(2, 5, 1) },
        { "every stage off", 2, 100, 0u, FilterKernel::automatic },
        { "no sample", 2, 0, 31u, FilterKernel::automatic },
        { "no channel", 0, 100, 31u, FilterKernel::automatic },
    };

    std::mt19937 rng(17);
    for (const auto& c : cases)
    {
        kiv::ParametricEQ eq;
        eq.prepare(48000.0, 2);
        randomParameters(eq, c.stages, rng);
        auto signal = noise(2, 100, 6);
        std::array<float*, 2> pointers{ signal[0].data(), signal[1].data() };

        const FilterKernel ran =
            kiv::processWithKernel(eq, GetParam(), pointers.data(), c.channels, c.samples).kernel;
        EXPECT_EQ(ran, c.ran) << c.block;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest,
                         ::testing::Values(FilterKernel::portable, FilterKernel::sse2, FilterKernel::avx,
                                           FilterKernel::avx512, FilterKernel::neon, FilterKernel::automatic),
                         [](const auto& testInfo)
                         { return std::string(kiv::filterKernelName(testInfo.param)); });
} // namespace

TEST(FilterKernels, ProcessClearsOnlyTheChannelWhoseStateIsNoLongerFinite)
{
    kiv::ParametricEQ eq;
    eq.setParameters(test::everyStageOn());
    auto signal = noise(2, 256, 12);
    signal[1][40] = std::numeric_limits<float>::quiet_NaN();

    float* pointers[] = { signal[0].data(), signal[1].data() };
    eq.process(pointers, 2, 256);

    for (auto* stage : eq.stages())
    {
        EXPECT_EQ((*stage)[1].z1, 0.0);
        EXPECT_EQ((*stage)[1].z2, 0.0);
        EXPECT_NE((*stage)[0].z1, 0.0);
    }
}

TEST(FilterKernels, AKernelThisProcessorLacksFallsBackToAutomatic)
{
    // Every build lacks at least one of them: the x86 kernels or the Arm one.
    int lacking = 0;
    for (const auto kernel :
         { FilterKernel::sse2, FilterKernel::avx, FilterKernel::avx512, FilterKernel::neon })
    {
        if (kiv::filterKernelAvailable(kernel))
            continue;
        ++lacking;

        auto viaKernel = noise(2, 300, 4);
        auto viaReference = viaKernel;
        kiv::ParametricEQ a, b;
        for (auto* eq : { &a, &b })
            eq->setParameters(test::everyStageOn());

        float* pointers[] = { viaKernel[0].data(), viaKernel[1].data() };
        const FilterKernel ran = kiv::processWithKernel(a, kernel, pointers, 2, 300).kernel;
        reference(b, viaReference, 0, 300);

        EXPECT_EQ(ran, kiv::automaticFilterKernel({ 2, kiv::ParametricEQ::numStages, 300 }))
            << "in place of " << kiv::filterKernelName(kernel);
        EXPECT_EQ(firstDifference(viaKernel, viaReference), -1) << kiv::filterKernelName(kernel);
    }
    EXPECT_GT(lacking, 0);
}

TEST(FilterKernels, TheChoiceFollowsTheProcessorAndTheBlock)
{
    using P = kiv::ProcessorKernels;
    const P x86{ true, false, false, false };
    const P avx{ true, true, false, false };
    const P avx512{ true, true, true, false, true };
    const P arm{ false, false, false, true };
    const kiv::FilterBlock stereo{ 2, 5, 0 }, mono{ 1, 5, 0 };
    const auto frames = [](kiv::FilterBlock block, std::size_t n)
    {
        block.frames = n;
        return block;
    };
    // Five stages fill the two-lane stereo pipelines (SSE2, NEON) in 4 steps, the mono ones and the
    // wider ones in 12.
    const struct
    {
        const char* processor;
        P kernels;
        kiv::FilterBlock block;
        FilterKernel chosen;
    } cases[] = {
        { "nothing but C++", P{}, frames(stereo, 512), FilterKernel::portable },
        { "SSE2 only, shorter than its fill", x86, frames(stereo, 3), FilterKernel::portable },
        { "SSE2 only, its fill", x86, frames(stereo, 4), FilterKernel::sse2 },
        { "SSE2 only, long block", x86, frames(stereo, 4096), FilterKernel::sse2 },
        { "SSE2 only, mono shorter than its fill", x86, frames(mono, 11), FilterKernel::portable },
        { "SSE2 only, mono at its fill", x86, frames(mono, 12), FilterKernel::sse2 },
        { "SSE2, one stage, one frame", x86, kiv::FilterBlock{ 1, 1, 1 }, FilterKernel::sse2 },
        { "AVX, one frame", avx, frames(stereo, 1), FilterKernel::portable },
        { "AVX, a block just short of AVX's", avx, frames(stereo, 23), FilterKernel::sse2 },
        { "AVX, the shortest stereo block for it", avx, frames(stereo, 24), FilterKernel::avx },
        { "AVX, a mono block just short of AVX's", avx, frames(mono, 63), FilterKernel::sse2 },
        { "AVX, the shortest mono block for it", avx, frames(mono, 64), FilterKernel::avx },
        // AVX-512 runs only where the kernels were measured and it was the fastest.
        { "AVX-512, short block", avx512, frames(stereo, 16), FilterKernel::sse2 },
        { "AVX-512, its fill", avx512, frames(stereo, 12), FilterKernel::sse2 },
        { "AVX-512, long block", avx512, frames(stereo, 4096), FilterKernel::avx },
        { "NEON", arm, frames(stereo, 16), FilterKernel::neon },
        { "NEON, shorter than its fill", arm, frames(stereo, 3), FilterKernel::portable },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kiv::chooseFilterKernel(c.kernels, c.block), c.chosen) << c.processor;

    // This processor's choices come from the same rule until its kernels are measured
    // (KernelMeasurementTest); ctest runs each test in a process of its own.
    if (kiv::followedKernelTimes() != nullptr)
        return;
    const auto here = kiv::thisProcessorsKernels();
    for (std::size_t n : { std::size_t{ 1 }, std::size_t{ 12 }, std::size_t{ 24 }, std::size_t{ 4096 } })
        for (const auto block : { frames(stereo, n), frames(mono, n) })
            EXPECT_EQ(kiv::automaticFilterKernel(block), kiv::chooseFilterKernel(here, block)) << n;
}

TEST(FilterKernels, ProcessUsesTheFastestAvailableKernel)
{
    const auto fastest = kiv::fastestFilterKernel();
    EXPECT_TRUE(kiv::filterKernelAvailable(fastest));
    EXPECT_NE(fastest, FilterKernel::automatic);

    auto viaProcess = noise(2, 1000, 11);
    auto viaReference = viaProcess;
    kiv::ParametricEQ a, b;
    for (auto* eq : { &a, &b })
        eq->setParameters(test::everyStageOn());
    EXPECT_EQ(a.lastKernel(), FilterKernel::automatic) << "before the first block";

    float* pointers[] = { viaProcess[0].data(), viaProcess[1].data() };
    a.process(pointers, 2, 1000);
    reference(b, viaReference, 0, 1000);
    EXPECT_EQ(firstDifference(viaProcess, viaReference), -1);

    // Every kernel gives the same bits, so only the kernel that ran tells a fallback apart.
    const FilterKernel ran = a.lastKernel();
    EXPECT_EQ(ran, fastest);
#if defined(KIV_EQ_PORTABLE_ONLY)
    EXPECT_EQ(ran, FilterKernel::portable);
#elif defined(__x86_64__)
    EXPECT_NE(ran, FilterKernel::portable);
#elif defined(__aarch64__)
    EXPECT_EQ(ran, FilterKernel::neon);
#endif

    // A block that needs no kernel says so rather than repeating the last one.
    a.setParameters({});
    a.process(pointers, 2, 1000);
    EXPECT_EQ(a.lastKernel(), FilterKernel::automatic);
}
