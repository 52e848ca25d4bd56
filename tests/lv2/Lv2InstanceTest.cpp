// The LV2 instance against the processor that the other formats wrap: the same samples for the
// same settings and blocks, whatever the host's block lengths, buffers and control values.

#include "Lv2Harness.h"
#include "PluginProcessor.h"
#include "lv2/ControlInputs.h"
#include "support/ProcessorFixture.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** Counts the samples of two buffers whose bits differ. */
int differingSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int differing = 0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differing += test::sameBits(a.getSample(ch, i), b.getSample(ch, i)) ? 0 : 1;
    return differing;
}
} // namespace

// A control value from the host is kept in range and on the parameter's step; one that is not a
// number leaves the last good value; an unconnected port keeps the default.
TEST(Lv2ControlInputs, KeepHostValuesInRangeOnTheStepAndIgnoreWhatIsNotANumber)
{
    const struct
    {
        const char* symbol;
        float first, second, expected;
    } cases[] = {
        { "bellGain", 6.0f, notANumber, 6.0f },
        { "bellGain", 6.0f, infinity, 15.0f },
        { "bellGain", 6.0f, -infinity, -15.0f },
        { "bellGain", 0.0f, 40.0f, 15.0f },
        { "bellGain", 0.0f, 3.04f, 3.0f },
        { "lpFreq", 20000.0f, 0.0f, 2000.0f },
        { "lpFreq", 20000.0f, 1234.4f, 2000.0f },
        { "hsFreq", 8000.0f, 9000.4f, 9000.0f },
        { "bellQ", 1.0f, 1.234f, 1.23f },
        { "bypass", 0.0f, 7.0f, 1.0f },
        { "enabled", 1.0f, -3.0f, 0.0f },
        { "enabled", 0.0f, 0.3f, 0.3f },
        { "hpFreq", notANumber, notANumber, 20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.symbol << ": " << c.first << " then " << c.second);
        ControlInputs inputs;
        float port = c.first;
        const auto index = Lv2Ports::indexOf(c.symbol);
        inputs.connect(index, &port);
        inputs.read();
        port = c.second;
        inputs.read();
        EXPECT_FLOAT_EQ(inputs.value(index), c.expected);
    }

    // lv2core: the host's enabled port processes at any value above 0.
    for (const auto& [enabled, off] :
         { std::pair{ 1.0f, false }, { 0.3f, false }, { 0.0f, true }, { -1.0f, true } })
    {
        ControlInputs inputs;
        float port = enabled;
        inputs.connect(Lv2Ports::enabled, &port);
        inputs.read();
        EXPECT_EQ(inputs.disabledByHost(), off) << "enabled " << enabled;
        EXPECT_EQ(inputs.bypassOn(), off) << "enabled " << enabled;
    }

    ControlInputs unconnected;
    unconnected.read();
    for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
        EXPECT_EQ(unconnected.value(i), Lv2Ports::controls()[i].defaultValue)
            << Lv2Ports::controls()[i].symbol;
}

// The LV2's blocks against the processor's, sample for sample: all stages on, the bypass toggled,
// block lengths from 0 to past what the instance was made for (run in pieces), and the host's
// buffers apart, in place, or crossed (each input in the other channel's output buffer).
TEST(Lv2Instance, GivesTheProcessorsSamplesForTheSameSettingsAndBlocks)
{
    enum class Buffers
    {
        apart,
        inPlace,
        crossed
    };
    for (const auto buffers : { Buffers::apart, Buffers::inPlace, Buffers::crossed })
    {
        for (const int channels : { 1, 2 })
        {
            if (buffers == Buffers::crossed && channels == 1)
                continue;
            const bool inPlace = buffers != Buffers::apart;
            SCOPED_TRACE(::testing::Message()
                         << channels << " channels, buffers " << static_cast<int>(buffers));
            juce::ScopedJuceInitialiser_GUI juce;
            constexpr int maxBlock = 64;
            ZeltoProcessor processor;
            processor.setPlayConfigDetails(channels, channels, 48000.0, maxBlock);
            processor.prepareToPlay(48000.0, maxBlock);
            test::Lv2Harness lv2(channels, maxBlock);

            const std::vector<std::pair<const char*, float>> settings{
                { "hpFreq", 80.0f },    { "lsFreq", 150.0f },  { "lsGain", 4.0f },
                { "bellFreq", 900.0f }, { "bellGain", -7.5f }, { "bellQ", 2.2f },
                { "hsFreq", 7000.0f },  { "hsGain", 3.5f },    { "lpFreq", 15000.0f },
            };
            for (const auto& [id, value] : settings)
            {
                test::setParam(processor.apvts, id, value);
                lv2.control(id) = value;
            }

            const int lengths[] = { 64, 0, 1, 17, 200, 64, 333, 5, 1000, 64 };
            int block = 0;
            for (const int n : lengths)
            {
                SCOPED_TRACE(::testing::Message() << "block " << block << " of " << n << " frames");
                const bool bypass = block == 3 || block == 4 || block == 8;
                test::setParam(processor.apvts, "bypass", bypass ? 1.0f : 0.0f);
                lv2.control("bypass") = bypass ? 1.0f : 0.0f;

                auto expected = testkit::noiseBuffer(channels, n, static_cast<unsigned>(block + 1));
                auto input = expected;
                juce::AudioBuffer<float> output(channels, n);
                output.clear();
                for (int ch = 0; ch < channels; ++ch)
                    lv2.connectAudio(static_cast<std::uint32_t>(channels), static_cast<std::uint32_t>(ch),
                                     input.getReadPointer(ch),
                                     inPlace ? input.getWritePointer(ch) : output.getWritePointer(ch));
                if (buffers == Buffers::crossed)
                {
                    // Left in buffer 1 and right in buffer 0; the outputs go to 0 and 1.
                    for (int i = 0; i < n; ++i)
                        std::swap(*input.getWritePointer(0, i), *input.getWritePointer(1, i));
                    lv2.connectAudio(2, 0, input.getReadPointer(1), input.getWritePointer(0));
                    lv2.connectAudio(2, 1, input.getReadPointer(0), input.getWritePointer(1));
                }

                juce::MidiBuffer midi;
                processor.processBlock(expected, midi);
                lv2.instance.run(static_cast<std::uint32_t>(n));
                EXPECT_EQ(differingSamples(inPlace ? input : output, expected), 0);
                ++block;
            }
        }
    }
}

// A host that starts the plug-in switched off (lv2:enabled 0) gets its input back untouched from
// the first sample; switching it off later fades over 10 ms, as the plug-in's own bypass does.
TEST(Lv2Instance, TheHostsBypassPassesTheInputAndFadesLikeTheOwnBypass)
{
    test::Lv2Harness startedOff(2);
    startedOff.control("enabled") = 0.0f;
    startedOff.control("lpFreq") = 2000.0f;
    auto input = testkit::noiseBuffer(2, 512);
    juce::AudioBuffer<float> output(2, 512);
    for (std::uint32_t ch = 0; ch < 2; ++ch)
        startedOff.connectAudio(2, ch, input.getReadPointer(static_cast<int>(ch)),
                                output.getWritePointer(static_cast<int>(ch)));
    startedOff.instance.run(512);
    EXPECT_EQ(differingSamples(output, input), 0);

    // Turned off after a block: the same samples as the own bypass turned on then.
    juce::AudioBuffer<float> outputs[2] = { { 2, 1024 }, { 2, 1024 } };
    for (const int viaHost : { 0, 1 })
    {
        test::Lv2Harness lv2(2);
        lv2.control("bellGain") = 12.0f;
        for (std::uint32_t ch = 0; ch < 2; ++ch)
            lv2.connectAudio(2, ch, input.getReadPointer(static_cast<int>(ch)),
                             outputs[viaHost].getWritePointer(static_cast<int>(ch)));
        lv2.instance.run(512);
        (viaHost ? lv2.control("enabled") : lv2.control("bypass")) = viaHost ? 0.0f : 1.0f;
        for (std::uint32_t ch = 0; ch < 2; ++ch)
            lv2.connectAudio(2, ch, input.getReadPointer(static_cast<int>(ch)),
                             outputs[viaHost].getWritePointer(static_cast<int>(ch)) + 512);
        lv2.instance.run(512);
    }
    EXPECT_EQ(differingSamples(outputs[0], outputs[1]), 0);
    EXPECT_TRUE(test::sameBits(outputs[1].getSample(0, 1023), input.getSample(0, 511))) << "faded out";
    EXPECT_FALSE(test::sameBits(outputs[1].getSample(0, 512), input.getSample(0, 0))) << "not at once";
}

// Ports the host left unconnected: an input reads as silence, and with an output missing the
// block is skipped rather than written anywhere.
TEST(Lv2Instance, UnconnectedAudioPortsGiveSilenceOrNothing)
{
    test::Lv2Harness lv2(2);
    lv2.control("bellGain") = 12.0f;
    auto input = testkit::noiseBuffer(2, 256);
    juce::AudioBuffer<float> output(2, 256);
    output.clear();
    output.setSample(1, 10, 5.0f);

    lv2.connectAudio(2, 0, input.getReadPointer(0), output.getWritePointer(0));
    lv2.connectAudio(2, 1, nullptr, output.getWritePointer(1));
    lv2.instance.run(256);
    EXPECT_EQ(output.getMagnitude(1, 0, 256), 0.0f) << "a missing input is silence";
    EXPECT_GT(output.getMagnitude(0, 0, 256), 0.0f);

    const auto before = output;
    lv2.connectAudio(2, 1, input.getReadPointer(1), nullptr);
    lv2.instance.run(256);
    lv2.instance.run(0);
    EXPECT_EQ(differingSamples(output, before), 0) << "with an output missing, nothing is written";
}
