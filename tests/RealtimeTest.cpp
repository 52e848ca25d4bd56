// The audio thread must not touch the heap once the processor is prepared.
#include "PluginProcessor.h"
#include "lv2/Lv2Harness.h"
#include "lv2/RestoreWhileRunning.h"
#include "lv2/SpectrumPortsHost.h"
#include "support/ProcessorFixture.h"
#include "testkit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

// The counter wraps only processBlock, so parameter writes between blocks may allocate without
// counting.
TEST(Realtime, ProcessBlockNeitherAllocatesNorFreesWhileParametersMoveAndBypassToggles)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ZeltoProcessor processor;
    auto& state = processor.apvts;

    // Each block size is prepared afresh, and the loop then checks that nothing on the audio path
    // sizes itself lazily.
    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE(blockSize);
        processor.prepareToPlay(48000.0, blockSize);
        auto buffer = test::noiseBuffer(2, blockSize);
        juce::MidiBuffer midi;

        std::size_t allocations = 0, frees = 0;
        for (int block = 0; block < 400; ++block)
        {
            // Parameter changes come from another place between blocks, as from a host.
            test::setParam(state, "bellGain", static_cast<float>(block % 30) - 15.0f);
            // hpFreq steps through 20 to 119 Hz and lpFreq cycles 20000, 19900, 19800, so
            // coefficients change almost every block.
            test::setParam(state, "hpFreq", 20.0f + static_cast<float>(block % 100));
            test::setParam(state, "lpFreq", 20000.0f - static_cast<float>(block % 3) * 100.0f);
            // Toggles at blocks 0, 37, 74 and so on, each toggle starting a new bypass ramp.
            if (block % 37 == 0)
                test::setParam(state, "bypass", test::getParam(state, "bypass") > 0.5f ? 0.0f : 1.0f);

            // Constructed after the parameter writes, so only the block itself is measured.
            testkit::ScopedAllocationCounter counter;
            processor.processBlock(buffer, midi);
            allocations += counter.allocations();
            frees += counter.frees();
        }

        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(frees, 0u);
    }
}

namespace
{
// Through a volatile pointer, so that the compiler cannot pair an allocation with its free and drop both.
void* volatile escaped = nullptr;

// Where 64 exceeds __STDCPP_DEFAULT_NEW_ALIGNMENT__, new and delete on this type go through the
// std::align_val_t overloads.
struct alignas(64) CacheLine
{
    float values[16];
};

struct AllocationKind
{
    const char* name;
    // A plain function pointer; the captureless lambdas below convert to it.
    void (*allocateAndFree)();
};

const AllocationKind allocationKinds[] = {
    { "malloc",
      []
      {
          escaped = std::malloc(32);
          std::free(escaped);
      } },
    { "operator new",
      []
      {
          escaped = new int(1);
          delete static_cast<int*>(escaped);
      } },
    { "aligned operator new",
      []
      {
          escaped = new CacheLine();
          delete static_cast<CacheLine*>(escaped);
      } },
    { "aligned operator new[]",
      []
      {
          escaped = new CacheLine[4];
          delete[] static_cast<CacheLine*>(escaped);
      } },
    { "aligned_alloc",
      []
      {
          // aligned_alloc wants a size that is a multiple of the alignment: 128 is 2 × 64.
          escaped = std::aligned_alloc(64, 128);
          std::free(escaped);
      } },
    { "posix_memalign",
      []
      {
          void* p = nullptr;
          ASSERT_EQ(posix_memalign(&p, 64, 128), 0);
          escaped = p;
          std::free(escaped);
      } },
};
} // namespace

TEST(Realtime, TheCounterSeesEveryKindOfAllocation)
{
    // Each kind must count exactly one allocation and one free; an entry point the counter misses
    // would show 0 and fail.
    for (const auto& kind : allocationKinds)
    {
        SCOPED_TRACE(kind.name);
        testkit::ScopedAllocationCounter counter;
        kind.allocateAndFree();
        EXPECT_EQ(counter.allocations(), 1u);
        EXPECT_EQ(counter.frees(), 1u);
    }
}

// The LV2 instance's run(): blocks longer than it was made for (run in pieces), a zero-length
// block, values the host should not send, the host's bypass and the own one toggled, and a UI's
// requests for the spectrum.
TEST(Realtime, Lv2RunNeitherAllocatesNorFreesWhateverTheHostSends)
{
    constexpr int maxBlock = 64;
    test::FakeLv2State host;
    // Made for blocks of at most 64 samples, so the lengths 1000 and 333 must be run in pieces.
    test::Lv2Harness lv2(2, maxBlock, 48000.0, &host.map);
    auto input = test::noiseBuffer(2, 1000);
    juce::AudioBuffer<float> output(2, 1000);
    for (std::uint32_t ch = 0; ch < 2; ++ch)
        lv2.connectAudio(2, ch, input.getReadPointer(static_cast<int>(ch)),
                         output.getWritePointer(static_cast<int>(ch)));

    test::SpectrumPortsHost spectrum(host.map);
    spectrum.connect(lv2.instance, 2);
    spectrum.request();
    spectrum.prepareBlock();
    // A copy of the requests as they stood for a block that carried one; reconnecting it later
    // brings a request again.
    const auto aRequest = spectrum.requests;
    spectrum.prepareBlock();

    // NaN, values far out of range and infinity, all things a host should not send.
    const float hostValues[] = { 5.0f, std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f,
                                 std::numeric_limits<float>::infinity() };
    const std::uint32_t lengths[] = { 64, 1000, 0, 1, 333 };

    int replies = 0;
    // A single counter spans all 200 blocks, so one allocation anywhere in them fails the test.
    testkit::ScopedAllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        lv2.control("bellGain") = hostValues[block % 5];
        lv2.control("hpFreq") = 20.0f + static_cast<float>(block);
        lv2.control("bypass") = block % 7 == 0 ? 1.0f : 0.0f;
        lv2.control("enabled") = block % 11 == 0 ? 0.0f : 1.0f;
        spectrum.prepareBlock();
        // Every third block gets the saved request array; the others get the freshly prepared one.
        lv2.instance.connect(
            Lv2Ports::spectrumRequests(2),
            const_cast<std::uint64_t*>(block % 3 == 0 ? aRequest.data() : spectrum.requests.data()));
        lv2.instance.run(lengths[block % 5]);
        // A reply is counted when the sequence holds more than its header, so it carries at least
        // one event.
        replies += spectrum.replySequence().atom.size > sizeof(LV2_Atom_Sequence_Body) ? 1 : 0;
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
    // Blocks 0, 3, …, 198 carry a request, which makes 67.
    EXPECT_EQ(replies, 67) << "one reply for each block that brought a request";
}

// States restored while the instance runs reach it without a lock or an allocation on the audio
// thread.
TEST(Realtime, Lv2RunTakesStatesRestoredWhileItRunsWithoutAllocating)
{
    // Starting at 1 makes the test fail if the callback never reports.
    std::size_t allocations = 1, frees = 1;
    const auto seen = test::restoreWhileRunning<testkit::ScopedAllocationCounter>(
        100,
        [&](const testkit::ScopedAllocationCounter& counter)
        {
            allocations = counter.allocations();
            frees = counter.frees();
        });
    // At least one block must have run with one of the restored states.
    EXPECT_GT(seen.blocksWithA + seen.blocksWithB, 0);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
}
