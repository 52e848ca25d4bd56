#include "KernelMeasurement.h"

#include "ParametricEQ.h"
#include "ParametricEQKernels.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace kiv
{
namespace
{
static_assert(KernelTimes::lengths.back() == longestChosenLength,
              "the longest measured length is the longest with a choice of its own");

// A figure of fewer frames would be too much the clock's own cost. Below 12 frames a block costs
// the pipelines three times as much a frame or more, so fewer frames make as long a figure.
constexpr std::size_t framesPerFigure(std::size_t blockFrames) noexcept
{
    return blockFrames < 12 ? 32 : 64;
}
constexpr std::size_t bufferFrames = std::max<std::size_t>(longestChosenLength, 2 * 64);

KernelTimes followedTimes;
bool followingTimes = false;
std::mutex followedTimesLock;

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
    copies of the noise, so that no block filters what another already boosted. Short blocks run
    once untimed first: a host runs the same length block after block, and a kernel's branches
    for it are then predicted, which they are not the first time. */
double secondsFor(ParametricEQ& eq, FilterKernel kernel, std::size_t channels, std::size_t frames,
                  std::size_t reps, const std::vector<float> (&noise)[2], std::vector<float> (&work)[2])
{
    const auto run = [&]
    {
        for (std::size_t r = 0; r < reps; ++r)
        {
            float* block[] = { work[0].data() + r * frames, work[1].data() + r * frames };
            processWithKernel(eq, kernel, block, channels, frames);
        }
    };
    for (std::size_t c = 0; c < 2; ++c)
        std::copy(noise[c].begin(), noise[c].end(), work[c].begin());
    if (frames < 64)
    {
        run();
        for (std::size_t c = 0; c < 2; ++c)
            std::copy(noise[c].begin(), noise[c].end(), work[c].begin());
    }

    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/** Has automatic follow the figures for one channel count. */
void follow(const KernelTimes& times, std::size_t channels) noexcept
{
    KernelChoiceTable table{};
    for (std::size_t frames = 0; frames <= longestChosenLength; ++frames)
        table[frames] = times.fastestFor(channels, frames);
    followKernelChoice(channels, table);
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

FilterKernel KernelTimes::fastestFor(std::size_t channels, std::size_t frames) const noexcept
{
    const std::size_t below = lengthIndexFor(frames);
    if (below + 1 == numLengths || frames <= lengths[below])
        return fastest(channels, below);

    // Block times at the lengths on either side; a kernel measured at only one of them is taken to
    // cost the same a frame at the other.
    const double shorter = static_cast<double>(lengths[below]),
                 longer = static_cast<double>(lengths[below + 1]);
    const double along = (static_cast<double>(frames) - shorter) / (longer - shorter);
    FilterKernel best = FilterKernel::automatic;
    double bestNs = 0.0;
    for (std::size_t k = 0; k < numKernels; ++k)
    {
        const auto kernel = static_cast<FilterKernel>(k);
        double first = at(channels, below, kernel), second = at(channels, below + 1, kernel);
        if (first <= 0.0 && second <= 0.0)
            continue;
        first = first > 0.0 ? first : second;
        second = second > 0.0 ? second : first;
        const double blockNs = first * shorter + (second * longer - first * shorter) * along;
        if (bestNs == 0.0 || blockNs < bestNs)
        {
            best = kernel;
            bestNs = blockNs;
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
        case FilterKernel::automatic:
        case FilterKernel::neon:
            return false;
    }
    return false;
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
                const auto kernel = static_cast<FilterKernel>((turn + static_cast<std::size_t>(pass)) %
                                                              KernelTimes::numKernels);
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
        followingTimes = true;
    }
    follow(times, 1);
    follow(times, 2);
}

const KernelTimes& measureFilterKernels(std::size_t channels)
{
    static KernelTimes measured;
    static std::once_flag once[2];
    const std::size_t c = channels > 1 ? 1 : 0;
    std::call_once(once[c],
                   [c]
                   {
                       // Without room for the measurement's buffers the rule goes on holding: a
                       // plug-in that cannot measure still plays, and nothing leaves its prepare.
                       try
                       {
                           const auto times = timeFilterKernels(c + 1);
                           const std::lock_guard<std::mutex> lock(followedTimesLock);
                           std::memcpy(measured.nsPerFrame[c], times.nsPerFrame[c],
                                       sizeof times.nsPerFrame[c]);
                           measured.secondsTaken[c] = times.secondsTaken[c];
                           followedTimes = measured;
                           followingTimes = true;
                           follow(measured, c + 1);
                       }
                       catch (const std::exception&)
                       {
                       }
                   });
    return measured;
}

const KernelTimes* followedKernelTimes() noexcept
{
    const std::lock_guard<std::mutex> lock(followedTimesLock);
    return followingTimes ? &followedTimes : nullptr;
}

} // namespace kiv
