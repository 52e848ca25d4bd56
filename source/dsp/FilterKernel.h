#pragma once

// The kernels by name, apart from what runs them: code that only names a kernel (the measurement
// of which is fastest, the benchmark's tables) needs nothing else of the filter bank.

namespace kiv
{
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

/** The kernel's name as tables and command lines show it: "sse2", "avx512", "automatic"... */
const char* filterKernelName(FilterKernel kernel) noexcept;

} // namespace kiv
