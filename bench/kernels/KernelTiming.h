#pragma once

#include "dsp/KernelMeasurement.h"
#include "dsp/ParametricEQ.h"
#include "dsp/ParametricEQKernels.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bench
{
/** About one second of audio at 48 kHz, a whole number of blocks of every power of two up to 4096. */
inline constexpr std::size_t passFrames = 12 * 4096;

/** The processor's model name, as /proc/cpuinfo gives it. */
std::string processorName();

/** Every stage on, each well inside its range. */
kiv::EqSettings everyStageOn();

/** ns per frame through all five stages of kiv::ParametricEQ with each of `kernels`, in blocks of
    blockSize frames of `channels` channels: the best of `passes` passes over the same noise,
    each starting from the same filter state. The kernels take their passes in turn, each pass
    starting with another, so that a machine whose speed drifts (a shared virtual machine) and the
    order they run in favour none of them. automatic
    chooses block by block, as the plug-in does. Blocks that do not divide a pass leave its
    tail out. */
std::vector<double> kernelsNsPerFrame(const std::vector<kiv::FilterKernel>& kernels, int channels,
                                      std::size_t blockSize, int passes = 20);

/** What no kernel can beat: every stage of a frame waits on its own previous frame through
    y = b0 x + z1, z1' = (b1 x - a1 y) + z2, an add, a multiply, a subtract and an add in a row.
    The kernels run the stages and channels side by side, so at best a frame costs this one
    chain; here it runs alone, one stage of one channel, through the plain per-sample filter.
    A chain from sample to sample knows no blocks, so one figure stands for every block size. */
double recursionFloorNsPerFrame(int passes = 20);
/** A block of five stages on. */
kiv::FilterBlock blockOf(int channels, std::size_t frames);

/** Every kernel this processor runs, then automatic. */
std::vector<kiv::FilterKernel> timedKernels();

/** Automatic's time (the last of timedKernels()) against the fastest of the others. */
double automaticAgainstFastest(const std::vector<double>& ns);

/** Prints every kernel and automatic at 16, 32, 64, 512 and 4096 frames, automatic against the
    fastest, the floor, and what automatic chose at each length and why. */
void printKernelTable(int channels);

/** Measures the kernels as an engine's prepare does (kiv::measureFilterKernels), and says how long
    it took the first time for the channel count. */
const kiv::KernelTimes& measureKernelsOnce(int channels);

/** The kernel automatic runs for a block of five stages, and why: the figures it was chosen by. */
std::string explainAutomatic(int channels, std::size_t frames);

} // namespace bench
