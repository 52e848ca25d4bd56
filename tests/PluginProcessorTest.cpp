#include "PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <algorithm>

using test::noiseBuffer;
using test::processInBlocks;
using test::setParam;

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layoutOf(const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

/** Index of the first sample from which every later sample of every channel equals `reference`
    bit for bit, or -1 if the last sample differs. */
int settledFrom(const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& reference)
{
    int first = out.getNumSamples();
    for (int i = out.getNumSamples() - 1; i >= 0; --i)
    {
        bool same = true;
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            same = same && test::sameBits(out.getSample(ch, i), reference.getSample(ch, i));
        if (!same)
            break;
        first = i;
    }
    return first == out.getNumSamples() ? -1 : first;
}

void useAllStages(juce::AudioProcessorValueTreeState& state)
{
    setParam(state, "hpFreq", 80);
    setParam(state, "lsGain", 3);
    setParam(state, "bellGain", 4);
    setParam(state, "hsGain", 3);
    setParam(state, "lpFreq", 16000);
}
} // namespace

class ProcessorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    ZeltoProcessor processor;
    // As an open editor does: the ring is filled only while someone reads it.
    AnalyzerRingReader ringReader{ processor.analyzerRing };

    /** The filtered signal without any bypass: a twin processor with the same settings. */
    juce::AudioBuffer<float> wetReference(const juce::AudioBuffer<float>& input, double rate, int block)
    {
        ZeltoProcessor twin;
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        twin.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        setParam(twin.apvts, "bypass", 0);
        twin.prepareToPlay(rate, block);
        juce::AudioBuffer<float> wet(input);
        processInBlocks(twin, wet, block);
        return wet;
    }
};

TEST_F(ProcessorTest, AcceptsOnlyMatchingMonoOrStereo)
{
    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
        { "disabled output", Set::disabled(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layoutOf(c.in, c.out)), c.accepted);
    }
    EXPECT_FALSE(processor.checkBusesLayoutSupported({}));
}

TEST_F(ProcessorTest, PrepareSetsRateChannelsAndScratch)
{
    EXPECT_EQ(processor.sampleRate.load(), 48000.0);

    processor.prepareToPlay(44100, 512);
    EXPECT_EQ(processor.sampleRate.load(), 44100.0);
    EXPECT_EQ(processor.getFilterBank().numChannels, 2u);
    EXPECT_EQ(processor.getFilterBank().sampleRate, 44100.0);
    EXPECT_EQ(processor.getDryBuffer().getNumChannels(), 2);
    EXPECT_EQ(processor.getDryBuffer().getNumSamples(), 512);

    ASSERT_TRUE(processor.setBusesLayout(layoutOf(Set::mono(), Set::mono())));
    processor.prepareToPlay(48000, 256);
    EXPECT_EQ(processor.getFilterBank().numChannels, 1u);
}

TEST_F(ProcessorTest, DefaultsPassAudioBitForBitAndTapTheMonoMix)
{
    processor.prepareToPlay(48000, 512);
    const auto input = noiseBuffer(2, 1000);
    auto buffer = input;
    processInBlocks(processor, buffer, 512);

    EXPECT_EQ(settledFrom(buffer, input), 0);
    EXPECT_EQ(processor.analyzerRing.writeCount.load(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(test::sameBits(processor.analyzerRing.samples[static_cast<std::size_t>(i)].load(),
                                   (input.getSample(0, i) + input.getSample(1, i)) * 0.5f));
}

TEST_F(ProcessorTest, BypassRampsOverTenMillisecondsAcrossBlocks)
{
    useAllStages(processor.apvts);
    processor.prepareToPlay(48000, 64);

    auto warmUp = noiseBuffer(2, 640, 9);
    processInBlocks(processor, warmUp, 64);

    setParam(processor.apvts, "bypass", 1);
    const auto input = noiseBuffer(2, 1024, 5);
    auto out = input;
    processInBlocks(processor, out, 64);

    // c reaches exactly 1 on the 480th sample of the ramp; from then on the output is the input.
    EXPECT_EQ(settledFrom(out, input), 479);

    // Half way through the ramp the output is an even blend of filtered and unprocessed signal.
    auto wetInput = noiseBuffer(2, 640, 9);
    wetInput.setSize(2, 640 + 1024, true);
    for (int ch = 0; ch < 2; ++ch)
        wetInput.copyFrom(ch, 640, input, ch, 0, 1024);
    const auto wetAll = wetReference(wetInput, 48000, 64);
    const float wet = wetAll.getSample(0, 640 + 239), dry = input.getSample(0, 239);
    EXPECT_NEAR(out.getSample(0, 239), wet * 0.5f + dry * 0.5f, 1e-5f);
}

TEST_F(ProcessorTest, ReversingMidRampStartsAFullRampFromWhereTheMixStands)
{
    useAllStages(processor.apvts);
    processor.prepareToPlay(48000, 48);
    const auto input = noiseBuffer(2, 2400, 3);
    const auto wet = wetReference(input, 48000, 48);

    auto out = input;
    juce::AudioBuffer<float> first(out.getArrayOfWritePointers(), 2, 0, 240);
    setParam(processor.apvts, "bypass", 1);
    processInBlocks(processor, first, 48); // half of the 480-step ramp up

    setParam(processor.apvts, "bypass", 0);
    juce::AudioBuffer<float> rest(out.getArrayOfWritePointers(), 2, 240, 2160);
    processInBlocks(processor, rest, 48);

    // From c = 0.5 back to 0 takes another full 480 samples, not 240.
    EXPECT_EQ(settledFrom(out, wet), 240 + 479);
}

TEST_F(ProcessorTest, WithoutARampLengthTheBypassSwitchesAtOnce)
{
    struct Case
    {
        const char* what;
        double prepareRate; // 0: never prepared
    };
    for (const auto& c : { Case{ "before any prepare", 0 }, Case{ "rate below 100 Hz", 90 } })
    {
        SCOPED_TRACE(c.what);
        ZeltoProcessor p;
        useAllStages(p.apvts);
        if (c.prepareRate > 0)
            p.prepareToPlay(c.prepareRate, 64);
        setParam(p.apvts, "bypass", 1);
        const auto input = noiseBuffer(2, 256);
        auto out = input;
        processInBlocks(p, out, 64);
        EXPECT_EQ(settledFrom(out, input), 0);
    }
}

TEST_F(ProcessorTest, PrepareEndsARampInProgress)
{
    useAllStages(processor.apvts);
    processor.prepareToPlay(48000, 64);
    setParam(processor.apvts, "bypass", 1);
    auto start = noiseBuffer(2, 128);
    processInBlocks(processor, start, 64);

    processor.prepareToPlay(48000, 64);
    const auto input = noiseBuffer(2, 128, 2);
    auto out = input;
    processInBlocks(processor, out, 64);
    EXPECT_EQ(settledFrom(out, input), 0);
}

TEST_F(ProcessorTest, AProcessorRestoredWithBypassOnRampsInAfterPrepare)
{
    useAllStages(processor.apvts);
    setParam(processor.apvts, "bypass", 1);
    processor.prepareToPlay(48000, 64);

    const auto input = noiseBuffer(2, 1024);
    auto out = input;
    processInBlocks(processor, out, 64);
    EXPECT_EQ(settledFrom(out, input), 479);
}

TEST_F(ProcessorTest, RingCountsEverySampleAndWrapsWithTheCounter)
{
    processor.prepareToPlay(48000, 1000);
    auto buffer = noiseBuffer(2, 1000);
    processInBlocks(processor, buffer, 1000);
    EXPECT_EQ(processor.analyzerRing.writeCount.load(), 1000u);

    setParam(processor.apvts, "bypass", 1);
    processInBlocks(processor, buffer, 1000);
    EXPECT_EQ(processor.analyzerRing.writeCount.load(), 2000u);

    processor.analyzerRing.writeCount.store(4294967295u);
    auto two = noiseBuffer(2, 2, 4);
    processor.prepareToPlay(48000, 2); // the ring and its count survive prepare
    processInBlocks(processor, two, 2);
    EXPECT_EQ(processor.analyzerRing.writeCount.load(), 1u);
    EXPECT_EQ(processor.analyzerRing.samples[4095].load(),
              (two.getSample(0, 0) + two.getSample(1, 0)) * 0.5f);
    EXPECT_EQ(processor.analyzerRing.samples[0].load(), (two.getSample(0, 1) + two.getSample(1, 1)) * 0.5f);

    float newest[2]{};
    processor.analyzerRing.copyNewest(newest, 2);
    EXPECT_EQ(newest[0], processor.analyzerRing.samples[4095].load());
    EXPECT_EQ(newest[1], processor.analyzerRing.samples[0].load());
}

TEST_F(ProcessorTest, MonoFiltersChannelZeroAndTapsItUnchanged)
{
    ASSERT_TRUE(processor.setBusesLayout(layoutOf(Set::mono(), Set::mono())));
    useAllStages(processor.apvts);
    processor.prepareToPlay(48000, 256);

    const auto input = noiseBuffer(1, 256);
    auto out = input;
    processInBlocks(processor, out, 256);

    EXPECT_EQ(settledFrom(out, input), -1);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(test::sameBits(processor.analyzerRing.samples[static_cast<std::size_t>(i)].load(),
                                   out.getSample(0, i)));
}

TEST_F(ProcessorTest, OddBlocks)
{
    useAllStages(processor.apvts);
    processor.prepareToPlay(48000, 64);

    // Zero samples: nothing written, nothing broken.
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    processor.processBlock(empty, midi);
    EXPECT_EQ(processor.analyzerRing.writeCount.load(), 0u);

    // Longer than announced: processed completely, exactly as in announced-size blocks.
    const auto input = noiseBuffer(2, 1000);
    auto oneBlock = input;
    processInBlocks(processor, oneBlock, 1000);
    EXPECT_GE(processor.getDryBuffer().getNumSamples(), 1000);

    ZeltoProcessor twin;
    useAllStages(twin.apvts);
    twin.prepareToPlay(48000, 64);
    auto smallBlocks = input;
    processInBlocks(twin, smallBlocks, 64);
    EXPECT_EQ(settledFrom(oneBlock, smallBlocks), 0);

    // A block flagged as cleared gives a cleared unprocessed copy.
    juce::AudioBuffer<float> cleared(2, 64);
    cleared.clear();
    processor.processBlock(cleared, midi);
    EXPECT_TRUE(processor.getDryBuffer().hasBeenCleared());
    EXPECT_EQ(processor.getDryBuffer().getNumSamples(), 64);
}

TEST_F(ProcessorTest, ReleaseThenProcessStillWorks)
{
    processor.prepareToPlay(48000, 64);
    processor.releaseResources();
    auto buffer = noiseBuffer(2, 64);
    processInBlocks(processor, buffer, 64);
    EXPECT_EQ(processor.analyzerRing.writeCount.load(), 64u);
}

// In a headless host nothing reads the analyzer's ring, so nothing is mixed into it. A reader that
// holds it open (an editor) has every block; one that only looks now and then (an LV2 UI, a
// spectrum request) keeps it filled for a second of audio after each look. When the tap closes the
// ring goes back to silence: a reader that comes later never shows audio from before it came.
TEST(AnalyzerTap, RunsWhileSomeoneReadsTheRing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZeltoProcessor processor;
    constexpr int block = 480; // a hundred blocks a second at 48 kHz
    processor.prepareToPlay(48000, block);
    const auto& ring = processor.analyzerRing;
    const auto play = [&](int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            auto buffer = noiseBuffer(2, block, static_cast<unsigned>(i) + 1u);
            processInBlocks(processor, buffer, block);
        }
    };
    const auto silent = [&]
    {
        return std::all_of(ring.samples.begin(), ring.samples.end(),
                           [](const auto& s) { return s.load() == 0.0f; });
    };

    play(3);
    EXPECT_EQ(ring.writeCount.load(), 0u) << "nobody reads";

    {
        const AnalyzerRingReader editor(ring);
        play(2);
        EXPECT_EQ(ring.writeCount.load(), 2u * block) << "a reader holds it open";
        EXPECT_FALSE(silent());
    }
    play(1);
    EXPECT_EQ(ring.writeCount.load(), 2u * block) << "the reader left";
    EXPECT_TRUE(silent()) << "what played before it left is gone";

    ring.markLooked();
    play(150);
    EXPECT_EQ(ring.writeCount.load(), 102u * block) << "a look keeps it open for a second of audio";
    EXPECT_TRUE(silent());

    // Looks twice a second keep it open throughout; a prepare ends what the last look began.
    for (int i = 0; i < 4; ++i)
    {
        ring.markLooked();
        play(50);
    }
    EXPECT_EQ(ring.writeCount.load(), 302u * block);
    processor.prepareToPlay(48000, block);
    play(1);
    EXPECT_EQ(ring.writeCount.load(), 302u * block);
}
