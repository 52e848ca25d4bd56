#pragma once

#include "FakeLv2State.h"
#include "Lv2Harness.h"
#include "lv2/Lv2SavedState.h"
#include "testkit/AudioBuffers.h"

#include <array>
#include <atomic>
#include <thread>

namespace test
{
/** What the audio thread saw while states were restored under it. */
struct RestoreWhileRunningSeen
{
    int blocks = 0;
    int blocksWithA = 0, blocksWithB = 0;
    // Blocks whose values were neither the defaults nor one state's whole: a torn hand-over.
    int tornBlocks = 0;
    bool endedOnB = false;
};

/** Restores two states in turn on this thread, and saves after each restore, while a thread of
    its own runs the instance block after block, as a host with state:threadSafeRestore may. The
    two states set every filter value, each to a different one. AudioScope is made on the audio
    thread before its first block and handed to `report` after its last (an allocation counter). */
template <typename AudioScope, typename Report>
RestoreWhileRunningSeen restoreWhileRunning(int restores, Report&& report)
{
    using Values = std::array<float, Params::numFilterParameters>;
    //                 hpFreq  lsFreq  lsGain  bellFreq bellGain bellQ hsFreq  hsGain lpFreq
    const Values a{ 90.0f, 200.0f, -4.5f, 2500.0f, 6.0f, 2.5f, 9000.0f, -3.0f, 16000.0f };
    const Values b{ 150.0f, 300.0f, 3.0f, 800.0f, -6.0f, 0.8f, 6000.0f, 4.5f, 12000.0f };
    const auto asState = [](const Values& values)
    {
        Lv2SavedState::Values pairs;
        for (std::uint32_t port = 0; port < values.size(); ++port)
            pairs.emplace_back(port, values[port]);
        return Lv2SavedState::format(pairs);
    };
    const auto textA = asState(a), textB = asState(b);

    FakeLv2State state;
    Lv2Harness lv2(2, 64, 48000.0, &state.map);
    Values defaults{};
    for (std::uint32_t port = 0; port < defaults.size(); ++port)
        defaults[port] = Lv2Ports::controls()[port].defaultValue;

    std::atomic<bool> stop{ false };
    std::atomic<int> blocksRun{ 0 };
    RestoreWhileRunningSeen seen;
    std::thread audio(
        [&]
        {
            auto buffer = testkit::noiseBuffer(2, 64);
            for (std::uint32_t ch = 0; ch < 2; ++ch)
                lv2.connectAudio(2, ch, buffer.getReadPointer(static_cast<int>(ch)),
                                 buffer.getWritePointer(static_cast<int>(ch)));
            AudioScope scope;
            Values inUse{};
            while (!stop.load())
            {
                lv2.instance.run(64);
                buffer.applyGain(0.5f); // bounded whatever the settings
                for (std::uint32_t port = 0; port < inUse.size(); ++port)
                    inUse[port] = lv2.instance.valueInUse(port);
                seen.blocksWithA += inUse == a ? 1 : 0;
                seen.blocksWithB += inUse == b ? 1 : 0;
                seen.tornBlocks += inUse != a && inUse != b && inUse != defaults ? 1 : 0;
                seen.endedOnB = inUse == b;
                ++seen.blocks;
                blocksRun.fetch_add(1);
            }
            report(scope);
        });

    for (int restore = 0; restore < restores; ++restore)
    {
        state.properties.clear();
        state.storeText(Lv2SavedState::heldValuesKey(), restore % 2 == 0 ? textA : textB);
        lv2.restore(state);
        lv2.save(state);
        // Let the audio thread run into the next restore: at least a block after this one.
        for (const int before = blocksRun.load(); blocksRun.load() < before + 2;)
            std::this_thread::yield();
    }
    // The last restore, B when `restores` is even, taken before the end.
    state.properties.clear();
    state.storeText(Lv2SavedState::heldValuesKey(), textB);
    lv2.restore(state);
    for (const int before = blocksRun.load(); blocksRun.load() < before + 2;)
        std::this_thread::yield();

    stop.store(true);
    audio.join();
    return seen;
}
} // namespace test
