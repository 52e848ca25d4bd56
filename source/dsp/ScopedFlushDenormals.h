#pragma once

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace kiv
{
/** Denormal results flushed to zero while it lives (on x86 denormal operands read as zero too):
    the very bits JUCE's ScopedNoDenormals sets, in the same register, and the host's own setting
    back afterwards. The register is written only when the host has not set them already: hosts
    often run their audio threads with them set, and a write waits for the floating-point work in
    flight. Inline, as it runs for every block; on processors other than x86-64 and AArch64 it
    does nothing, as JUCE's does. */
class ScopedFlushDenormals
{
#if defined(__x86_64__) || defined(__SSE2__)
    static constexpr std::uint64_t flushBits = 0x8040; // MXCSR: flush-to-zero, denormals-are-zero
    static std::uint64_t read() noexcept
    {
        return _mm_getcsr();
    }
    static void write(std::uint64_t value) noexcept
    {
        _mm_setcsr(static_cast<unsigned>(value));
        // The block's arithmetic must not be moved across the write by the compiler.
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
#elif defined(__aarch64__)
    static constexpr std::uint64_t flushBits = std::uint64_t{ 1 } << 24; // FPCR.FZ
    static std::uint64_t read() noexcept
    {
        std::uint64_t value;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    static void write(std::uint64_t value) noexcept
    {
        asm volatile("msr fpcr, %0" : : "r"(value) : "memory");
    }
#else
    static constexpr std::uint64_t flushBits = 0;
    static std::uint64_t read() noexcept
    {
        return 0;
    }
    static void write(std::uint64_t) noexcept {}
#endif

public:
    /** Whether this processor has such a switch at all. */
    static constexpr bool supported = flushBits != 0;

    ScopedFlushDenormals() noexcept
    {
        saved = read();
        if ((saved & flushBits) != flushBits)
        {
            write(saved | flushBits);
            restore = true;
        }
    }

    ~ScopedFlushDenormals()
    {
        if (restore)
            write(saved);
    }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    std::uint64_t saved = 0;
    bool restore = false;
};
} // namespace kiv
