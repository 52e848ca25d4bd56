#pragma once

#include "FilterKernel.h"

#include <array>
#include <cstddef>

namespace kiv
{
struct ParametricEQ;

/** What processWithKernel did with a block. */
struct KernelRun
{
    /** Whether every filter state it ran is still finite, a check that costs the vector kernels
        next to nothing while the states are in registers. */
    bool finite = true;

    /** The kernel that filtered the block: the one asked for or the one that stood in for it, so
        that a fallback shows. automatic when the block needed none (every stage off, no channel
        or no sample). */
    FilterKernel kernel = FilterKernel::automatic;
};

/** What the processor offers that the choice of kernel depends on. */
struct ProcessorKernels
{
    bool sse2 = false, avx = false, avx512 = false, neon = false;

    /** Whether 512-bit arithmetic leaves the core's clock alone, so that a short measurement tells
        what AVX-512 costs (KernelMeasurement.h): every processor but Intel's. Several of Intel's
        lower the whole core's clock while it runs, which slows the host's other work too and
        which a measurement of a fraction of a millisecond cannot see. */
    bool avx512KeepsClock = false;
};

/** The block that a kernel is chosen for. */
struct FilterBlock
{
    std::size_t channels = 2;
    std::size_t stages = 5; // enabled stages
    std::size_t frames = 0;
};

/** A kernel that automatic runs, and why, in words for the benchmark. */
struct FilterKernelChoice
{
    FilterKernel kernel;
    const char* reason;
};

/** The steps by which each stage of a pipelined kernel with registers `width` doubles wide runs
    behind the stage before it: three where a register holds more than one stage (the reason is
    in ParametricEQPipeline.inl), else one. */
constexpr std::size_t pipelineLag(std::size_t width, std::size_t channels) noexcept
{
    return width > channels ? 3 : 1;
}

/** The steps such a kernel takes before its last stage has a sample. A block shorter than that
    runs a slower path, which tells at run time which lanes have a sample. */
constexpr std::size_t pipelineFill(std::size_t width, std::size_t channels, std::size_t stages) noexcept
{
    return stages > 0 ? pipelineLag(width, channels) * (stages - 1) : 0;
}

/** The shortest block on which AVX's pipeline is faster than SSE2's. In stereo AVX runs three
    registers where SSE2 runs five, but it fills and drains three steps a stage against SSE2's
    one. In mono both take three steps a stage, and AVX's two registers save less over SSE2's
    three, so it takes longer blocks to make up for its wider operations. */
constexpr std::size_t shortestBlockForAvx(std::size_t channels) noexcept
{
    return channels > 1 ? 24 : 64;
}

/** The kernel automatic runs for a block on a processor with these kernels until the kernels
    have been measured on it (KernelMeasurement.h). AVX-512 is left to the measurement: how fast it
    is depends on how the processor executes 512-bit arithmetic, which no flag tells. Inline, as it
    runs for every block. */
constexpr FilterKernelChoice explainFilterKernelChoice(const ProcessorKernels& processor,
                                                       const FilterBlock& block) noexcept
{
    if (!processor.sse2 && !processor.neon)
        return { FilterKernel::portable, "no vector kernel for this processor" };
    // A block shorter than the narrowest pipeline's fill runs its slow path for every step.
    if (block.frames < pipelineFill(2, block.channels, block.stages))
        return { FilterKernel::portable, "shorter than the two-lane pipeline takes to fill" };
    if (processor.neon)
        return { FilterKernel::neon, "the vector kernel of every AArch64 processor" };
    if (processor.avx && block.frames >= shortestBlockForAvx(block.channels))
        return { FilterKernel::avx, "the fewest operations a frame" };
    if (processor.avx)
        return { FilterKernel::sse2, "too short for the longer fill and drain of the wider kernels" };
    return { FilterKernel::sse2, "the widest kernel on this processor" };
}

/** explainFilterKernelChoice's kernel. */
constexpr FilterKernel chooseFilterKernel(const ProcessorKernels& processor,
                                          const FilterBlock& block) noexcept
{
    return explainFilterKernelChoice(processor, block).kernel;
}

/** The kernels this build can run on this processor. */
ProcessorKernels thisProcessorsKernels() noexcept;

/** Whether this build and this processor can run the kernel (automatic and portable always can). */
bool filterKernelAvailable(FilterKernel kernel) noexcept;

/** The longest block length with a kernel of its own in a choice made by measuring: a longer block
    runs what a block of this length runs. */
inline constexpr std::size_t longestChosenLength = 512;

/** A kernel for each block length from 0 to longestChosenLength frames. */
using KernelChoiceTable = std::array<FilterKernel, longestChosenLength + 1>;

/** From now on automatic runs, for blocks of `channels` (1 or 2), the kernel the table names for
    the block's length (KernelMeasurement.h makes the table). Where it names automatic or a kernel
    this processor lacks, explainFilterKernelChoice's rule holds. Any thread, also while blocks are
    filtered: a block reads its entry whole, and every kernel gives the same bits. */
void followKernelChoice(std::size_t channels, const KernelChoiceTable& table) noexcept;

/** The kernel that automatic stands for on this processor for the block: the table's once the
    kernels have been measured (KernelMeasurement.h), explainFilterKernelChoice's before that. */
FilterKernel automaticFilterKernel(const FilterBlock& block) noexcept;

/** The kernel that automatic stands for on this processor for long blocks of five stereo stages. */
FilterKernel fastestFilterKernel() noexcept;

/** Filters channels[0 .. channelCount) in place through the enabled stages of eq. channelCount
    must not exceed eq.numChannels. A kernel that is not available falls back to automatic. */
KernelRun processWithKernel(ParametricEQ& eq, FilterKernel kernel, float* const* channels,
                            std::size_t channelCount, std::size_t numSamples) noexcept;

} // namespace kiv
