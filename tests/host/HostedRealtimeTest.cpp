// The built bundles on the audio thread, as a host drives them: once prepared, a block through the
// format's wrapper and the plug-in allocates and frees nothing, whatever the block's length.
#include "HostedBundle.h"
#include "support/ProcessorFixture.h"
#include "testkit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace hosting;

namespace
{
struct HeapUse
{
    std::size_t allocations = 0, frees = 0;
};

/** Prepares the instance for preparedBlockSize, plays a few blocks to let it settle, then counts
    the heap use of `blocks` more of each length in blockSizes (none longer than prepared). */
HeapUse heapUseInSteadyState(juce::AudioPluginInstance& instance, int preparedBlockSize,
                             std::initializer_list<int> blockSizes)
{
    instance.prepareToPlay(48000.0, preparedBlockSize);
    auto buffer = test::noiseBuffer(instance.getTotalNumOutputChannels(), preparedBlockSize);
    juce::MidiBuffer midi;
    HeapUse use;
    const auto play = [&](int length, bool counted)
    {
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);
        std::optional<testkit::ScopedAllocationCounter> counter;
        if (counted)
            counter.emplace();
        instance.processBlock(block, midi);
        if (counted)
        {
            use.allocations += counter->allocations();
            use.frees += counter->frees();
        }
    };

    for (const int length : blockSizes)
        for (int block = 0; block < 4; ++block)
            play(length, false);
    for (const int length : blockSizes)
        for (int block = 0; block < 50; ++block)
            play(length, true);
    instance.releaseResources();
    return use;
}
} // namespace

class HostedRealtime : public ::testing::TestWithParam<Format>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    BundleLoader loader;
};

TEST_P(HostedRealtime, AudioBlocksThroughTheBundleNeitherAllocateNorFree)
{
    const struct
    {
        int prepared;
        std::initializer_list<int> played;
    } cases[] = { { 32, { 32, 1 } }, { 64, { 64 } }, { 512, { 512, 100, 17 } }, { 4096, { 4096 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "prepared for " << c.prepared << " frames");
        auto instance = loader.load(GetParam(), 48000.0, c.prepared);
        ASSERT_NE(instance, nullptr) << loader.lastError;

        const HeapUse use = heapUseInSteadyState(*instance, c.prepared, c.played);
        EXPECT_EQ(use.allocations, 0u);
        EXPECT_EQ(use.frees, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedRealtime, ::testing::Values(Format::vst3, Format::lv2),
                         [](const auto& testInfo) { return std::string(nameOf(testInfo.param)); });
