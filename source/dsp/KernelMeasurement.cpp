#include "KernelMeasurement.h"

#include "ParametricEQ.h"
#include "ParametricEQKernels.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace kiv
{
namespace
{
constexpr std::size_t longestMeasured = KernelTimes::lengths.back();

// A figure of fewer frames would be too much the clock's own cost. Below 12 frames a block costs
// the pipelines three times as much or more a frame, so fewer frames make as long a figure.
constexpr std::size_t framesPerFigure(std::size_t blockFrames) noexcept
{
    return blockFrames < 12 ? 32 : 64;
}
constexpr std::size_t bufferFrames = std::max<std::size_t>(longestMeasured, 2 * 64);

constexpr std::array<std::uint8_t, longestMeasured + 1> makeLengthIndices() noexcept
{
    std::array<std::uint8_t, longestMeasured + 1> indices{};
    for (std::size_t frames = 0; frames <= longestMeasured; ++frames)
        indices[frames] = static_cast<std::uint8_t>(KernelTimes::lengthIndexFor(frames));
    return indices;
}

// The length a block follows, looked up rather than searched: this runs for every block.
constexpr auto lengthIndexOf = makeLengthIndices();

// Per channel count: whether automatic follows measured figures, and the kernel at each length.
std::atomic<bool> following[2]{ false, false };
std::atomic<FilterKernel> chosen[2][KernelTimes::numLengths];
KernelTimes followedTimes;
std::mutex followedTimesLock;

std::size_t channelIndex(std::size_t channels) noexcept
{
    return channels > 1 ? 1 : 0;
}

/** Has automatic follow the figures for one channel count. */
void follow(const KernelTimes& times, std::size_t channels) noexcept
{
    for (std::size_t index = 0; index < KernelTimes::numLengths; ++index)
    {
        // A kernel this processor lacks is never run, whatever the figures say.
        const FilterKernel fastest = times.fastest(channels, index);
        chosen[channelIndex(channels)][index].store(filterKernelAvailable(fastest) ? fastest : FilterKernel::automatic,
                                                    std::memory_order_relaxed);
    }
    following[channelIndex(channels)].store(true, std::memory_order_release);
}

/** Five stages on, each well inside its range, as the benchmark sets them. */
EqSettings measuredSettings() noexcept
{
    return EqSettings{ 80.0f, 200.0f, 3.0f, 1000.0f, 4.0f, 1.0f, 8000.0f, 3.0f, 16000.0f };
}

/** White noise with a fixed seed, at about -6 dBFS. */
void fillWithNoise(std::vector<float>& samples, std::uint32_t seed) noexcept
{
    for (auto& x : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<std::int32_t>(seed)) * 0x1p-32f;
    }
}

/** Seconds that `reps` blocks of `frames` take through the kernel, one after the other in fresh
    copies of the noise, so that no block filters what another already boosted. */
double secondsFor(ParametricEQ& eq, FilterKernel kernel, std::size_t channels, std::size_t frames,
                  std::size_t reps, const std::vector<float> (&noise)[2], std::vector<float> (&work)[2])
{
    for (std::size_t c = 0; c < 2; ++c)
        std::copy(noise[c].begin(), noise[c].end(), work[c].begin());

    const auto start = std::chrono::steady_clock::now();
    for (std::size_t r = 0; r < reps; ++r)
    {
        float* block[] = { work[0].data() + r * frames, work[1].data() + r * frames };
        processWithKernel(eq, kernel, block, channels, frames);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

FilterKernel KernelTimes::fastest(std::size_t channels, std::size_t lengthIndex) const noexcept
{
    FilterKernel best = FilterKernel::automatic;
    double bestNs = 0.0;
    for (std::size_t k = 0; k < numKernels; ++k)
    {
        const auto kernel = static_cast<FilterKernel>(k);
        const double ns = at(channels, lengthIndex, kernel);
        if (ns > 0.0 && (bestNs == 0.0 || ns < bestNs))
        {
            best = kernel;
            bestNs = ns;
        }
    }
    return best;
}

bool measuredHere(FilterKernel kernel, std::size_t frames) noexcept
{
#if defined(__x86_64__)
    const auto processor = thisProcessorsKernels();
    switch (kernel)
    {
        case FilterKernel::portable:
            return frames <= 16;
        case FilterKernel::sse2:
            return frames >= 4 && filterKernelAvailable(kernel);
        case FilterKernel::avx:
            return frames >= 4 && processor.avx;
        case FilterKernel::avx512:
            return frames >= 4 && processor.avx512 && processor.avx512KeepsClock;
        default:
            return false;
    }
#else
    static_cast<void>(kernel);
    static_cast<void>(frames);
    return false;
#endif
}

KernelTimes timeFilterKernels(std::size_t channels, int passes)
{
    const auto started = std::chrono::steady_clock::now();
    channels = channels > 1 ? 2 : 1;

    KernelTimes times;
    std::vector<float> noise[2] = { std::vector<float>(bufferFrames), std::vector<float>(bufferFrames) };
    fillWithNoise(noise[0], 1);
    fillWithNoise(noise[1], 2);
    std::vector<float> work[2] = { noise[0], noise[1] };

    ParametricEQ eq;
    eq.prepare(48000.0, 2);
    eq.setParameters(measuredSettings());

    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t index = 0; index < KernelTimes::numLengths; ++index)
        {
            const std::size_t frames = KernelTimes::lengths[index];
            const std::size_t reps = (framesPerFigure(frames) + frames - 1) / frames;
            // Each pass starts the round with another kernel, so none always runs first.
            for (std::size_t turn = 0; turn < KernelTimes::numKernels; ++turn)
            {
                const auto kernel =
                    static_cast<FilterKernel>((turn + static_cast<std::size_t>(pass)) % KernelTimes::numKernels);
                if (!measuredHere(kernel, frames))
                    continue;
                const double ns = secondsFor(eq, kernel, channels, frames, reps, noise, work) * 1e9 /
                                  static_cast<double>(reps * frames);
                double& best = times.at(channels, index, kernel);
                best = best == 0.0 ? ns : std::min(best, ns);
            }
        }

    times.secondsTaken[channels - 1] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return times;
}

void followKernelTimes(const KernelTimes& times) noexcept
{
    {
        const std::lock_guard<std::mutex> lock(followedTimesLock);
        followedTimes = times;
    }
    follow(times, 1);
    follow(times, 2);
}

const KernelTimes& measureFilterKernels(std::size_t channels)
{
    static KernelTimes measured;
    static std::once_flag once[2];
    std::call_once(once[channelIndex(channels)],
                   [channels]
                   {
                       const auto times = timeFilterKernels(channels);
                       const std::lock_guard<std::mutex> lock(followedTimesLock);
                       const auto c = channelIndex(channels);
                       std::memcpy(measured.nsPerFrame[c], times.nsPerFrame[c], sizeof times.nsPerFrame[c]);
                       measured.secondsTaken[c] = times.secondsTaken[c];
                       followedTimes = measured;
                       follow(measured, channels);
                   });
    return measured;
}

const KernelTimes* followedKernelTimes() noexcept
{
    return following[0].load(std::memory_order_acquire) || following[1].load(std::memory_order_acquire)
               ? &followedTimes
               : nullptr;
}

FilterKernel measuredFilterKernel(std::size_t channels, std::size_t frames) noexcept
{
    const auto c = channelIndex(channels);
    if (!following[c].load(std::memory_order_acquire))
        return FilterKernel::automatic;
    return chosen[c][lengthIndexOf[std::min(frames, longestMeasured)]].load(std::memory_order_relaxed);
}

} // namespace kiv
