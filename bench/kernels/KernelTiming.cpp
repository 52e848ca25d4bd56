/*
 * Times the plug-in's filter kernels on fixed noise and explains which kernel automatic picks.
 * kernelsNsPerFrame drives a fresh ParametricEQ through processWithKernel block by block.
 * recursionFloorNsPerFrame times one stage alone as a lower bound. printKernelTable and
 * explainAutomatic set these times beside the figures from kiv::measureFilterKernels that
 * automatic chooses by. timedKernels puts automatic last, and automaticAgainstFastest depends on
 * that order.
 */
#include "KernelTiming.h"

#include "dsp/KernelMeasurement.h"
#include "dsp/ParametricEQ.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench
{
std::string processorName()
{
    // If the file cannot be opened, or no line starts with "model name" (as on some ARM kernels),
    // the loop never returns and the fallback text is used.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown processor";
}

kiv::EqSettings everyStageOn()
{
    return kiv::EqSettings{ 80.0f, 200.0f, 3.0f, 1000.0f, 4.0f, 1.0f, 8000.0f, 3.0f, 16000.0f };
}

namespace
{
using Clock = std::chrono::steady_clock;

/** White noise with a fixed seed, so that every run filters the same samples. */
std::vector<float> noise(std::size_t frames, std::uint32_t seed)
{
    std::vector<float> samples(frames);
    for (auto& x : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        // Reinterpreting the state as signed and scaling by 2^-32 maps [-2^31, 2^31) onto [-0.5,
        // 0.5), so no sample is near clipping.
        x = static_cast<float>(static_cast<std::int32_t>(seed)) * 0x1p-32f;
    }
    return samples;
}

/** Kept out of line so that its loop is compiled the same wherever it is called from. */
__attribute__((noinline)) double secondsThroughOneStage(std::vector<float>& samples, kiv::Biquad stage)
{
    const auto t0 = Clock::now();
    // The stage arrives by value, so each call starts from the caller's filter state and leaves it
    // untouched.
    for (auto& x : samples)
        x = stage.process(x);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // The last sample depends on every other: keeps the loop from being dropped.
    samples[0] = samples.back();
    return seconds;
}
} // namespace

std::vector<double> kernelsNsPerFrame(const std::vector<kiv::FilterKernel>& kernels, int channels,
                                      std::size_t blockSize, int passes)
{
    // This rounds down to whole blocks. For example, blockSize 80 gives 49152 / 80 = 614 blocks,
    // so 49120 frames are timed and a 32-frame tail is left out.
    const std::size_t frames = passFrames / blockSize * blockSize;

    // Both channels get their own noise even for mono; with one channel, processWithKernel is told
    // to use only the first pointer.
    std::vector<float> input[2] = { noise(passFrames, 1), noise(passFrames, 2) };
    std::vector<float> work[2] = { input[0], input[1] };
    // The huge start value means the first pass always replaces it.
    std::vector<double> best(kernels.size(), 1e300);
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t turn = 0; turn < kernels.size(); ++turn)
        {
            // Each pass starts with another kernel: the one that always ran last ran slower here.
            const std::size_t k = (turn + static_cast<std::size_t>(pass)) % kernels.size();
            // A new EQ and a fresh copy of the input every turn give each kernel the same starting
            // state and the same samples, because processing overwrites work in place.
            kiv::ParametricEQ eq;
            eq.prepare(48000.0, channels);
            eq.setParameters(everyStageOn());
            for (int c = 0; c < 2; ++c)
                std::copy(input[c].begin(), input[c].end(), work[c].begin());

            const auto t0 = Clock::now();
            for (std::size_t start = 0; start < frames; start += blockSize)
            {
                float* pointers[] = { work[0].data() + start, work[1].data() + start };
                kiv::processWithKernel(eq, kernels[k], pointers, static_cast<std::size_t>(channels),
                                       blockSize);
            }
            best[k] = std::min(best[k], std::chrono::duration<double>(Clock::now() - t0).count());
        }

    // These are best seconds per pass; times 1e9 over the timed frames gives ns per frame.
    for (auto& seconds : best)
        seconds *= 1e9 / static_cast<double>(frames);
    return best;
}

double recursionFloorNsPerFrame(int passes)
{
    kiv::ParametricEQ eq;
    eq.prepare(48000.0, 1);
    eq.setParameters(everyStageOn());
    const std::vector<float> input = noise(passFrames, 1);
    std::vector<float> work(input.size());
    double best = 1e300;
    for (int pass = 0; pass < passes; ++pass)
    {
        // The copy stays outside the timing, which secondsThroughOneStage starts only around the
        // filter loop.
        std::copy(input.begin(), input.end(), work.begin());
        // bell[0] is copied into the call, so every pass starts the stage from the same state.
        best = std::min(best, secondsThroughOneStage(work, eq.bell[0]));
    }
    return best * 1e9 / static_cast<double>(passFrames);
}
kiv::FilterBlock blockOf(int channels, std::size_t frames)
{
    return { static_cast<std::size_t>(channels), kiv::ParametricEQ::numStages, frames };
}

std::vector<kiv::FilterKernel> timedKernels()
{
    std::vector<kiv::FilterKernel> kernels;
    for (const auto kernel : { kiv::FilterKernel::portable, kiv::FilterKernel::sse2, kiv::FilterKernel::avx,
                               kiv::FilterKernel::avx512, kiv::FilterKernel::neon })
        if (kiv::filterKernelAvailable(kernel))
            kernels.push_back(kernel);
    // Automatic is always appended last, whatever the processor runs; automaticAgainstFastest and
    // the table rows rely on that position.
    kernels.push_back(kiv::FilterKernel::automatic);
    return kernels;
}

double automaticAgainstFastest(const std::vector<double>& ns)
{
    // end() - 1 leaves automatic out of the minimum. A result of 1.000 means automatic matched the
    // best kernel, and above 1 means it was slower.
    return ns.back() / *std::min_element(ns.begin(), ns.end() - 1);
}

void printKernelTable(int channels)
{
    // Called first so the one-time measurement line prints above the table.
    measureKernelsOnce(channels);
    const std::size_t lengths[] = { 16, 32, 64, 512, 4096 };
    const auto kernels = timedKernels();
    std::vector<std::vector<double>> ns; // by length, then kernel
    for (const auto n : lengths)
        ns.push_back(kernelsNsPerFrame(kernels, channels, n));

    std::printf("  %-12s", "frames");
    for (const auto n : lengths)
        std::printf(" %8zu", n);
    for (std::size_t k = 0; k < kernels.size(); ++k)
    {
        std::printf("\n  %-12s", kiv::filterKernelName(kernels[k]));
        for (std::size_t i = 0; i < std::size(lengths); ++i)
            std::printf(" %8.2f", ns[i][k]);
    }
    std::printf("\n  %-12s", "vs fastest");
    for (std::size_t i = 0; i < std::size(lengths); ++i)
        std::printf(" %8.3f", automaticAgainstFastest(ns[i]));
    std::printf("\n  %-12s %8.2f (one stage's recursion alone, any block length)\n", "floor",
                recursionFloorNsPerFrame());

    for (const auto n : lengths)
        std::printf("  automatic at %4zu frames: %s\n", n, explainAutomatic(channels, n).c_str());
}

const kiv::KernelTimes& measureKernelsOnce(int channels)
{
    const auto& times = kiv::measureFilterKernels(static_cast<std::size_t>(channels));
    static bool printed[2] = { false, false };
    // std::exchange returns the old flag, so the message appears only on the first call for each
    // channel count; channels must be 1 or 2 to index the array.
    if (!std::exchange(printed[channels - 1], true))
        std::printf(
            "  Kernels measured for %s blocks in %.3f ms, once a process as the first engine's prepare "
            "does; automatic runs the fastest at each block length\n",
            channels == 2 ? "stereo" : "mono", times.secondsTaken[channels - 1] * 1e3);
    return times;
}

std::string explainAutomatic(int channels, std::size_t frames)
{
    const auto& times = kiv::measureFilterKernels(static_cast<std::size_t>(channels));
    const auto c = static_cast<std::size_t>(channels);
    const auto block = blockOf(channels, frames);
    const auto kernel = kiv::automaticFilterKernel(block);
    // If the measured times would pick a different kernel, automatic did not choose by them here,
    // so the static reason is given instead.
    if (times.fastestFor(c, frames) != kernel)
        return std::string(kiv::filterKernelName(kernel)) + ", " +
               kiv::explainFilterKernelChoice(kiv::thisProcessorsKernels(), block).reason +
               " (nothing measured)";

    // The figures at the measured length at or below the block's, and at the next one up when the
    // block lies between them.
    const auto below = kiv::KernelTimes::lengthIndexFor(frames);
    std::string why = std::string(kiv::filterKernelName(kernel)) + ", the least time measured";
    char figure[64];
    for (auto index = below; index <= below + 1 && index < kiv::KernelTimes::numLengths; ++index)
    {
        // A block exactly at a measured length, or below the smallest one, needs only that one
        // length's figures.
        if (index > below && frames <= kiv::KernelTimes::lengths[below])
            break;
        why += index == below ? " at " : "; at ";
        why += std::to_string(kiv::KernelTimes::lengths[index]) + " frames:";
        for (std::size_t k = 0; k < kiv::KernelTimes::numKernels; ++k)
        {
            // This treats each index below numKernels as a FilterKernel value in enum order.
            const auto candidate = static_cast<kiv::FilterKernel>(k);
            const double ns = times.at(c, index, candidate);
            // Only kernels with a positive time are listed; the others were not measured at that
            // length.
            if (ns > 0.0)
            {
                std::snprintf(figure, sizeof figure, " %s %.2f", kiv::filterKernelName(candidate), ns);
                why += figure;
            }
        }
    }
    return why + " ns/frame";
}
} // namespace bench
