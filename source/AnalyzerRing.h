#pragma once

#include <algorithm>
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

    // Who reads the ring: the audio thread fills it only while someone does (AnalyzerTapGate).
    // Readers that hold it open (an editor's analyzer) count themselves in and out; readers that
    // only look now and then (an LV2 UI, a spectrum request) bump the count of looks each time.
    mutable std::atomic<std::uint32_t> openReaders{ 0 };
    mutable std::atomic<std::uint32_t> looks{ 0 };

    AnalyzerRing() noexcept { clear(); }

    AnalyzerRing(const AnalyzerRing&) = delete;
    AnalyzerRing& operator=(const AnalyzerRing&) = delete;

    /** Any thread: the ring is to be filled from now until closeReader(). */
    void openReader() const noexcept { openReaders.fetch_add(1, std::memory_order_relaxed); }
    void closeReader() const noexcept { openReaders.fetch_sub(1, std::memory_order_relaxed); }

    /** Any thread: someone looked at the ring, which keeps it filled for a while (AnalyzerTapGate). */
    void markLooked() const noexcept { looks.fetch_add(1, std::memory_order_relaxed); }

    /** Audio thread only: every slot back to silence; the count stays. */
    void clear() noexcept
    {
        for (auto& s : samples)
            s.store(0.0f, std::memory_order_relaxed);
    }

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

/** Holds a ring open for as long as it lives: the editor's analyzer, a test that reads the tap. */
class AnalyzerRingReader
{
public:
    explicit AnalyzerRingReader(const AnalyzerRing& ringToRead) noexcept
        : ring(ringToRead)
    {
        ring.openReader();
    }
    ~AnalyzerRingReader() { ring.closeReader(); }

    AnalyzerRingReader(const AnalyzerRingReader&) = delete;
    AnalyzerRingReader& operator=(const AnalyzerRingReader&) = delete;

private:
    const AnalyzerRing& ring;
};

/** The audio thread's answer to whether a block goes into the ring. The mix into it costs every
    block, and in a headless host, or with the editor closed, nothing ever reads it. So the tap
    runs while a reader holds the ring open, and for a second of audio after a reader last looked;
    a reader that comes back finds the newest audio from the block after it came. When the tap
    closes the ring is cleared, so that no reader ever shows audio from long before it came. */
class AnalyzerTapGate
{
public:
    /** The second that a look keeps the tap open, in frames. Not for the audio thread. */
    void prepare(double sampleRate) noexcept
    {
        holdFrames =
            sampleRate >= 1.0 && sampleRate < 4.0e9 ? static_cast<std::uint32_t>(sampleRate) : 48000u;
        framesSinceLook = holdFrames;
    }

    /** Audio thread, once a block of `frames`, before the block goes in: whether it does. */
    bool tapNextBlock(AnalyzerRing& ring, std::uint32_t frames) noexcept
    {
        const auto looks = ring.looks.load(std::memory_order_relaxed);
        if (looks != lastLooks)
        {
            lastLooks = looks;
            framesSinceLook = 0;
        }
        const bool open =
            ring.openReaders.load(std::memory_order_relaxed) != 0 || framesSinceLook < holdFrames;
        framesSinceLook = framesSinceLook < holdFrames - std::min(frames, holdFrames)
                              ? framesSinceLook + frames
                              : holdFrames;
        if (wasOpen && !open)
            ring.clear();
        wasOpen = open;
        return open;
    }

private:
    std::uint32_t holdFrames = 48000;
    std::uint32_t framesSinceLook = 48000;
    std::uint32_t lastLooks = 0;
    bool wasOpen = false;
};
