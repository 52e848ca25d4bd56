// zelto_kernel_block KERNEL CHANNELS FRAMES
//
// Filters one block of FRAMES frames through all five stages with one kernel and exits. Everything
// else it does is the same whatever FRAMES is, so the difference between the instructions two runs
// execute, divided by the difference of their FRAMES, is what the kernel costs a frame once its
// pipeline is full (scripts/kernel-instructions.sh counts them under qemu).

#include "KernelTiming.h"
#include "dsp/ParametricEQ.h"
#include "dsp/ParametricEQKernels.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr std::size_t maxFrames = 8192;

constexpr kiv::FilterKernel kernels[] = { kiv::FilterKernel::portable, kiv::FilterKernel::sse2,
                                          kiv::FilterKernel::avx, kiv::FilterKernel::avx512,
                                          kiv::FilterKernel::neon };

int usage()
{
    std::fprintf(stderr, "usage: zelto_kernel_block portable|sse2|avx|avx512|neon 1|2 FRAMES (at most %zu)\n",
                 maxFrames);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return usage();

    const kiv::FilterKernel* chosen = nullptr;
    for (const auto& k : kernels)
        if (std::strcmp(argv[1], kiv::filterKernelName(k)) == 0)
            chosen = &k;
    const long channels = std::strtol(argv[2], nullptr, 10);
    const long frames = std::strtol(argv[3], nullptr, 10);
    if (chosen == nullptr || channels < 1 || channels > 2 || frames < 0 ||
        static_cast<std::size_t>(frames) > maxFrames)
        return usage();
    if (!kiv::filterKernelAvailable(*chosen))
    {
        std::fprintf(stderr, "zelto_kernel_block: %s is not available here\n",
                     kiv::filterKernelName(*chosen));
        return 1;
    }

    // The whole buffer is filled whatever the block's length, so that filling costs every run alike.
    std::vector<float> samples(2 * maxFrames);
    std::uint32_t noise = 1;
    for (auto& x : samples)
    {
        noise = noise * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<std::int32_t>(noise)) * 0x1p-31f;
    }
    float* channelPointers[] = { samples.data(), samples.data() + maxFrames };

    kiv::ParametricEQ eq;
    eq.prepare(48000.0, static_cast<int>(channels));
    eq.setParameters(bench::everyStageOn());
    const kiv::KernelRun run = kiv::processWithKernel(
        eq, *chosen, channelPointers, static_cast<std::size_t>(channels), static_cast<std::size_t>(frames));
    if (frames > 0 && run.kernel != *chosen)
    {
        std::fprintf(stderr, "zelto_kernel_block: another kernel ran instead of %s\n",
                     kiv::filterKernelName(*chosen));
        return 1;
    }
    return run.finite ? 0 : 1;
}
