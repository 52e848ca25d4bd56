#pragma once

#include "FilterKernel.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kiv
{
/** Which kernel is fastest for a block depends on more than the instruction sets a processor
    reports: on how wide its units really are, how it schedules, what the compiler made of each
    kernel. The same AVX-512 kernel is the fastest below 512 frames on one generation of a
    processor family and the slowest on the one before. So automatic is measured, once per process
    and on the processor at hand: each candidate kernel filters short runs of blocks of several
    lengths, and from then on a block runs the kernel that was fastest at its length. Every
    kernel gives the same output bits, so the choice changes the time a block takes and nothing
    else. */
struct KernelTimes
{
    /** The block lengths measured (fastestFor says what a block between two of them runs). From
        512 frames on, the fill and drain count for little and the kernels' order no longer changes
        with the length. */
    static constexpr std::array<std::size_t, 19> lengths{ 1,  2,  3,  4,  6,  8,  10,  12,  14, 16,
                                                          20, 24, 32, 48, 64, 96, 128, 256, 512 };
    static constexpr std::size_t numLengths = lengths.size();
    static constexpr std::size_t numKernels = static_cast<std::size_t>(FilterKernel::neon) + 1;

    /** Nanoseconds per frame through five stages, by channels - 1, index into lengths and kernel;
        0 for a kernel that was not measured there. */
    double nsPerFrame[2][numLengths][numKernels]{};

    /** How long the measurement took, in seconds, by channels - 1. */
    double secondsTaken[2]{};

    double& at(std::size_t channels, std::size_t lengthIndex, FilterKernel kernel) noexcept
    {
        return nsPerFrame[channels > 1 ? 1 : 0][lengthIndex][static_cast<std::size_t>(kernel)];
    }
    double at(std::size_t channels, std::size_t lengthIndex, FilterKernel kernel) const noexcept
    {
        return nsPerFrame[channels > 1 ? 1 : 0][lengthIndex][static_cast<std::size_t>(kernel)];
    }

    /** The index into lengths of the longest measured length not longer than `frames`. */
    static constexpr std::size_t lengthIndexFor(std::size_t frames) noexcept
    {
        std::size_t index = 0;
        while (index + 1 < numLengths && lengths[index + 1] <= frames)
            ++index;
        return index;
    }

    /** The measured kernel with the least time at that length; automatic where none was. */
    FilterKernel fastest(std::size_t channels, std::size_t lengthIndex) const noexcept;

    /** The kernel that should take least time over a block of `frames`: at a measured length the
        fastest there; between two, the one whose time for the whole block, drawn as a straight
        line between its times at the two lengths, is the least (where one kernel overtakes
        another between them is where the lines cross); from 512 frames on, the fastest at 512.
        automatic where nothing was measured. */
    FilterKernel fastestFor(std::size_t channels, std::size_t frames) const noexcept;
};

/** Whether a measurement times the kernel on blocks of `frames` on this processor: every kernel
    it has, but AVX-512 only where 512-bit arithmetic leaves the clock alone
    (ProcessorKernels::avx512KeepsClock). Below four frames only the portable kernel is timed: every
    pipeline then runs its slow path for every step, 1.4 to 4 times as slow. Above 16 frames the
    portable kernel is not: once the narrowest pipeline fills it takes about twice as long a frame
    as any of them. On AArch64 nothing is measured: NEON is the one vector kernel, and from its fill
    on it runs fewer instructions than the portable kernel (docs/kernels.md). */
bool measuredHere(FilterKernel kernel, std::size_t frames) noexcept;

/** Times the kernels that measuredHere() names for blocks of `channels` (1 or 2), on noise through
    five stages at 48 kHz: the best of `passes` passes, the kernels taking their turns within each
    pass so that a machine whose speed drifts favours none of them. Each figure is a few blocks of
    one length, 32 frames or more (64 from 12 frames on), after one untimed run of the same blocks
    where they are shorter than 64 frames. Changes nothing that automatic runs. Not for the audio
    thread. */
KernelTimes timeFilterKernels(std::size_t channels, int passes = 2);

/** From now on automatic runs, for each block, the kernel that `times` makes fastest for its
    length (fastestFor; followKernelChoice in ParametricEQKernels.h). Safe while blocks are
    filtered on other threads. */
void followKernelTimes(const KernelTimes& times) noexcept;

/** Measures the kernels for blocks of `channels` once in this process (timeFilterKernels) and has
    automatic follow the result for such blocks; later calls return at once, and a call on another
    thread meanwhile waits for the first. Every engine calls it for its channel count when it is
    prepared. Returns every figure measured so far, for either channel count. Not for the audio
    thread. */
const KernelTimes& measureFilterKernels(std::size_t channels);

/** The times automatic follows, or nullptr while nothing was measured (explainFilterKernelChoice's
    rule then holds). Not while another thread measures or follows times. */
const KernelTimes* followedKernelTimes() noexcept;

} // namespace kiv
