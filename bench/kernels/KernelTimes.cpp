// zelto_kernel_times [--scan] [--mono]
//
// What each filter kernel costs a frame at the block lengths hosts use, against what automatic
// chooses there and why; --scan goes through every length from 1 to 64 and on up to 4096, and
// says how far automatic ever is from the fastest kernel.

#include "KernelTiming.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using bench::automaticAgainstFastest;
using bench::timedKernels;
using kiv::FilterKernel;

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
        std::printf(" %9.3f  %s\n", ratio, bench::explainAutomatic(channels, n).c_str());
    }
    std::printf("automatic is at most %.3f times the fastest kernel (at %zu frames)\n", worst, worstLength);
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
    bench::measureKernelsOnce(channels);
    if (scanAll)
        scan(channels);
    else
        bench::printKernelTable(channels);
    return 0;
}
