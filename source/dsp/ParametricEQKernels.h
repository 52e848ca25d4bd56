#pragma once

#include <cstddef>

namespace kiv
{
struct ParametricEQ;

/** The block filters behind ParametricEQ::process. Every kernel gives the same output bits as
    ParametricEQ::processSample run sample by sample; they differ only in speed.

    - portable: the stages that are on, one sample at a time, plain C++;
    - sse2, avx and avx512 (x86-64) and neon (AArch64): the stages that are on run side by side in
      one pipeline, stage k on sample n next to stage k + 1 on an earlier sample, with both
      channels of a frame in neighbouring lanes. */
enum class FilterKernel
{
    automatic,
    portable,
    sse2,
    avx,
    avx512,
    neon
};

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

/** What the choice of kernel depends on. */
struct ProcessorKernels
{
    bool sse2 = false, avx = false, avx512 = false, neon = false;
};

/** Blocks shorter than this run SSE2 where AVX could: AVX's pipeline takes three times as many
    steps to fill and drain (each stage three steps behind the one before it, against one), and
    on short blocks that costs more than its wider steps save (make bench shows the crossover). */
inline constexpr std::size_t shortestBlockForAvx = 24;

/** The kernel automatic runs for a block of numSamples frames on a processor with these kernels. */
FilterKernel chooseFilterKernel(const ProcessorKernels& processor, std::size_t numSamples) noexcept;

/** The kernels this build can run on this processor. */
ProcessorKernels thisProcessorsKernels() noexcept;

/** Whether this build and this processor can run the kernel (automatic and portable always can). */
bool filterKernelAvailable(FilterKernel kernel) noexcept;

/** The kernel that automatic stands for on this processor for blocks of numSamples frames. */
FilterKernel automaticFilterKernel(std::size_t numSamples) noexcept;

/** The kernel that automatic stands for on this processor for long blocks. */
FilterKernel fastestFilterKernel() noexcept;

/** Filters channels[0 .. channelCount) in place through the enabled stages of eq. channelCount
    must not exceed eq.numChannels. A kernel that is not available falls back to automatic. */
KernelRun processWithKernel(ParametricEQ& eq, FilterKernel kernel, float* const* channels,
                            std::size_t channelCount, std::size_t numSamples) noexcept;

} // namespace kiv
