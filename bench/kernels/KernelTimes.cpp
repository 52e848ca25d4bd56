// zelto_kernel_times [--scan] [--mono]
//
// What each filter kernel costs a frame at the block lengths hosts use, against what automatic
// chooses there and why; --scan goes through every length from 1 to 64 and on up to 4096, and
// says how far automatic ever is from the fastest kernel.

#include "KernelTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using kiv::FilterKernel;

kiv::FilterBlock blockOf(int channels, std::size_t frames)
{
    return { static_cast<std::size_t>(channels), kiv::ParametricEQ::numStages, frames };
}

/** Every kernel this processor runs, then automatic. */
std::vector<FilterKernel> timedKernels()
{
    std::vector<FilterKernel> kernels;
    for (const auto kernel : { FilterKernel::portable, FilterKernel::sse2, FilterKernel::avx,
                               FilterKernel::avx512, FilterKernel::neon })
        if (kiv::filterKernelAvailable(kernel))
            kernels.push_back(kernel);
    kernels.push_back(FilterKernel::automatic);
    return kernels;
}

/** Automatic's time (the last) against the fastest of the others. */
double automaticAgainstFastest(const std::vector<double>& ns)
{
    return ns.back() / *std::min_element(ns.begin(), ns.end() - 1);
}

std::vector<std::size_t> scanLengths()
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 64; ++n)
        lengths.push_back(n);
    for (int n : { 80, 96, 112, 128, 160, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096 })
        lengths.push_back(static_cast<std::size_t>(n));
    return lengths;
}

/** One row a block length: every kernel, automatic, and automatic against the fastest of them. */
void scan(int channels)
{
    const auto kernels = timedKernels();
    std::printf("%6s", "frames");
    for (const auto kernel : kernels)
        std::printf(" %9s", kiv::filterKernelName(kernel));
    std::printf(" %9s  %s\n", "vs best", "chosen");

    double worst = 0.0;
    std::size_t worstLength = 0;
    for (const std::size_t n : scanLengths())
    {
        const auto ns = bench::kernelsNsPerFrame(kernels, channels, n);
        std::printf("%6zu", n);
        for (const double x : ns)
            std::printf(" %9.2f", x);
        const double ratio = automaticAgainstFastest(ns);
        if (ratio > worst)
        {
            worst = ratio;
            worstLength = n;
        }
        std::printf(" %9.3f  %s\n", ratio,
                    kiv::filterKernelName(kiv::automaticFilterKernel(blockOf(channels, n))));
    }
    std::printf("automatic is at most %.3f times the fastest kernel (at %zu frames)\n", worst, worstLength);
}

/** The kernels at the lengths the benchmark reports, automatic among them, and why it chose. */
void table(int channels)
{
    const std::size_t lengths[] = { 16, 32, 64, 512, 4096 };
    const auto kernels = timedKernels();
    std::vector<std::vector<double>> ns; // by length, then kernel
    for (const auto n : lengths)
        ns.push_back(bench::kernelsNsPerFrame(kernels, channels, n));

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
                bench::recursionFloorNsPerFrame());

    const auto processor = kiv::thisProcessorsKernels();
    for (const auto n : lengths)
    {
        const auto choice = kiv::explainFilterKernelChoice(processor, blockOf(channels, n));
        std::printf("  automatic at %4zu frames: %s, %s\n", n, kiv::filterKernelName(choice.kernel),
                    choice.reason);
    }
}
} // namespace

int main(int argc, char** argv)
{
    bool scanAll = false;
    int channels = 2;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--scan") == 0)
            scanAll = true;
        else if (std::strcmp(argv[i], "--mono") == 0)
            channels = 1;
        else
        {
            std::fprintf(stderr, "usage: zelto_kernel_times [--scan] [--mono]\n");
            return 2;
        }
    }

    std::printf("Filter kernels on %s: %s, all five stages on, ns per frame, best of 20 passes in turn\n",
                bench::processorName().c_str(), channels == 2 ? "stereo" : "mono");
    if (scanAll)
        scan(channels);
    else
        table(channels);
    return 0;
}
