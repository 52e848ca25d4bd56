#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** The newest mono output samples, shared lock-free between the audio thread (the only
    writer) and the editor's spectrum analyzer (a reader).

    Sample k written since construction lives in slot k & (size - 1) until sample k + size
    replaces it. Slots are relaxed atomics, so a store costs what a plain store costs; the
    count is published with release ordering after its sample, and readers acquire it. */
struct AnalyzerRing
{
    static constexpr std::uint32_t size = 4096;
    static constexpr std::uint32_t mask = size - 1;

    std::array<std::atomic<float>, size> samples;
    std::atomic<std::uint32_t> writeCount{ 0 };

    AnalyzerRing() noexcept
    {
        for (auto& s : samples)
            s.store(0.0f, std::memory_order_relaxed);
    }

    AnalyzerRing(const AnalyzerRing&) = delete;
    AnalyzerRing& operator=(const AnalyzerRing&) = delete;

    /** Audio thread only. */
    void push(float value) noexcept
    {
        const auto k = writeCount.load(std::memory_order_relaxed);
        samples[k & mask].store(value, std::memory_order_relaxed);
        writeCount.store(k + 1, std::memory_order_release);
    }

    /** Audio thread only: pushes (left[i] + right[i]) * 0.5 for i in [0, n), in order. The count
        is published once, after the last sample: to a reader that is the same as looking just
        before the block, and it keeps the loop free of a store and reload of the count per sample. */
    void pushMidMix(const float* left, const float* right, std::uint32_t n) noexcept
    {
        const auto k = writeCount.load(std::memory_order_relaxed);
        for (std::uint32_t i = 0; i < n; ++i)
            samples[(k + i) & mask].store((left[i] + right[i]) * 0.5f, std::memory_order_relaxed);
        writeCount.store(k + n, std::memory_order_release);
    }

    /** Copies the newest n samples (n <= size), oldest first. The count is read once; the
        32-bit arithmetic keeps the window continuous across the count's wrap. */
    void copyNewest(float* destination, std::uint32_t n) const noexcept
    {
        const auto w = writeCount.load(std::memory_order_acquire);
        for (std::uint32_t i = 0; i < n; ++i)
            destination[i] = samples[(w - n + i) & mask].load(std::memory_order_relaxed);
    }
};
