#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** Settings handed from the thread that restores a state to the audio thread, whole: the reader
    takes every value of one hand-over or none, never some of one and some of the next. A
    sequence lock: the writer marks the sequence odd while it writes; the reader tries again at
    its next block when the sequence was odd or moved while it read. No lock, no allocation.
    One writer at a time (LV2 never runs two restores of one instance together). */
template <std::size_t size>
class StateHandover
{
public:
    using Values = std::array<float, size>;

    /** Writer: hands over `values`, of which `mask` marks the ones the state sets. */
    void publish(const Values& values, std::uint32_t mask) noexcept
    {
        const auto start = sequence.load(std::memory_order_relaxed);
        sequence.store(start + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < size; ++i)
            slots[i].store(values[i], std::memory_order_relaxed);
        setMask.store(mask, std::memory_order_relaxed);
        sequence.store(start + 2, std::memory_order_release);
    }

    /** Reader (the audio thread): the newest hand-over it has not taken, whole, or false when
        there is none or the writer is busy with one. */
    bool take(Values& values, std::uint32_t& mask) noexcept
    {
        const auto before = sequence.load(std::memory_order_acquire);
        if (before == taken.load(std::memory_order_relaxed) || (before & 1u) != 0)
            return false;

        for (std::size_t i = 0; i < size; ++i)
            values[i] = slots[i].load(std::memory_order_relaxed);
        mask = setMask.load(std::memory_order_relaxed);

        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) != before)
            return false;
        taken.store(before, std::memory_order_release);
        return true;
    }

    /** Whether a hand-over waits for the reader. Any thread. */
    bool waiting() const noexcept
    {
        return sequence.load(std::memory_order_acquire) != taken.load(std::memory_order_acquire);
    }

private:
    std::array<std::atomic<float>, size> slots{};
    std::atomic<std::uint32_t> setMask{ 0 };
    std::atomic<std::uint32_t> sequence{ 0 };
    std::atomic<std::uint32_t> taken{ 0 };
};
