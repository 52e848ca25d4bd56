// Nothing a signal or a setting does may poison the output for good or make it unbounded.
#include "Params.h"
#include "PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{
float peakOf(const juce::AudioBuffer<float>& buffer, int start = 0)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample(ch, i);
            if (!std::isfinite(x))
                return std::numeric_limits<float>::infinity();
            peak = std::max(peak, std::abs(x));
        }
    return peak;
}
} // namespace

class ReliabilityTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(ReliabilityTest, ANonFiniteInputSampleSpoilsOnlyItsOwnBlock)
{
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (const float bad : poison)
    {
        SCOPED_TRACE(bad);
        ZeltoProcessor processor;
        test::setParam(processor.apvts, "hpFreq", 80);
        test::setParam(processor.apvts, "bellGain", 4);
        test::setParam(processor.apvts, "lpFreq", 16000);
        processor.prepareToPlay(48000, 256);

        auto buffer = test::noiseBuffer(2, 256);
        buffer.setSample(0, 100, bad);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);

        // The bell is switched off for a while: its state must not keep the NaN either.
        test::setParam(processor.apvts, "bellGain", 0);
        for (int block = 0; block < 4; ++block)
        {
            auto next = test::noiseBuffer(2, 256, static_cast<unsigned>(block + 2));
            if (block == 2)
                test::setParam(processor.apvts, "bellGain", 4);
            processor.processBlock(next, midi);
            ASSERT_LT(peakOf(next), 10.0f) << "block " << block;
        }
    }
}

// Every parameter at its minimum, its maximum and its default, at every common rate from 8 kHz to
// 384 kHz: unit noise in, finite output out, and never more gain than the settings can give.
struct SweepSetting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // applied over the defaults
};

class StabilitySweep : public ::testing::TestWithParam<std::tuple<double, int>>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

namespace
{
// The defaults, each filter parameter at its minimum and at its maximum, then all at either end.
constexpr int numSweepSettings = 1 + 2 * static_cast<int>(Params::numFilterParameters) + 2;

std::vector<SweepSetting> sweepSettings()
{
    std::vector<SweepSetting> settings{ { "defaults", {} } };
    ZeltoProcessor layout;
    std::vector<std::pair<const char*, float>> allMin, allMax;

    for (const char* id : Params::filterIds)
    {
        const auto& range = layout.apvts.getParameter(id)->getNormalisableRange();
        settings.push_back({ id, { { id, range.start } } });
        settings.push_back({ id, { { id, range.end } } });
        allMin.emplace_back(id, range.start);
        allMax.emplace_back(id, range.end);
    }
    settings.push_back({ "all at minimum", allMin });
    settings.push_back({ "all at maximum", allMax });
    if (settings.size() != static_cast<std::size_t>(numSweepSettings))
        throw std::logic_error("numSweepSettings no longer counts the sweep's settings");
    return settings;
}

const std::vector<SweepSetting>& settingsTable()
{
    static const auto table = sweepSettings();
    return table;
}
} // namespace

TEST_P(StabilitySweep, NoiseStaysFiniteAndBounded)
{
    const auto [rate, settingIndex] = GetParam();
    const auto& setting = settingsTable()[static_cast<std::size_t>(settingIndex)];
    SCOPED_TRACE(setting.name);

    ZeltoProcessor processor;
    for (const auto& [id, value] : setting.values)
        test::setParam(processor.apvts, id, value);
    processor.prepareToPlay(rate, 512);

    auto buffer = test::noiseBuffer(2, static_cast<int>(std::min(rate, 96000.0)));
    test::processInBlocks(processor, buffer, 512);

    // Three 15 dB boosts and a Q-8 bell on top of each other stay far below 60 dB.
    EXPECT_LT(peakOf(buffer), 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(RatesAndSettings, StabilitySweep,
                         ::testing::Combine(::testing::Values(8000.0, 11025.0, 16000.0, 22050.0, 32000.0,
                                                              44100.0, 48000.0, 88200.0, 96000.0, 192000.0,
                                                              384000.0),
                                            ::testing::Range(0, numSweepSettings)),
                         [](const auto& testInfo)
                         {
                             return "rate" + std::to_string(static_cast<int>(std::get<0>(testInfo.param))) +
                                    "_setting" + std::to_string(std::get<1>(testInfo.param));
                         });

// What a validator's parameter fuzzing does: every parameter jumps to a random position before
// every block, at block sizes from 1 to 2048.
TEST_F(ReliabilityTest, RandomParameterJumpsEveryBlockKeepTheOutputFiniteAndBounded)
{
    ZeltoProcessor processor;
    juce::Random random(7);
    juce::MidiBuffer midi;

    for (const double rate : { 22050.0, 44100.0, 192000.0 })
    {
        processor.prepareToPlay(rate, 2048);
        for (int block = 0; block < 300; ++block)
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost(random.nextFloat());

            auto buffer = test::noiseBuffer(2, 1 + random.nextInt(2048), static_cast<unsigned>(block));
            processor.processBlock(buffer, midi);
            ASSERT_LT(peakOf(buffer), 1000.0f) << "rate " << rate << ", block " << block;
        }
    }
}

// A host that announces a rate of 0, below 0 or not a number gets the last rate that made sense
// (48 kHz before any): the output is what that rate gives, not NaN, and a good rate later works.
TEST_F(ReliabilityTest, AnUnusableSampleRateKeepsTheLastUsableOne)
{
    const auto render = [](ZeltoProcessor& processor)
    {
        for (const auto& [id, value] : { std::pair{ "hpFreq", 80.0f },
                                         { "lsGain", 3.0f },
                                         { "bellGain", 4.0f },
                                         { "hsGain", 3.0f },
                                         { "lpFreq", 16000.0f } })
            test::setParam(processor.apvts, id, value);
        auto buffer = test::noiseBuffer(2, 2048, 3);
        test::processInBlocks(processor, buffer, 256);
        return buffer;
    };
    const auto renderAt = [&](std::initializer_list<double> rates)
    {
        ZeltoProcessor processor;
        for (const double rate : rates)
            processor.prepareToPlay(rate, 256);
        return std::pair{ render(processor), processor.sampleRate.load() };
    };

    const double unusable[] = { 0.0,
                                -1.0,
                                -44100.0,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity() };
    for (const double bad : unusable)
    {
        SCOPED_TRACE(bad);
        for (const double before : { 48000.0, 44100.0 })
        {
            const auto [expected, expectedRate] = renderAt({ before });
            const auto [got, gotRate] = before == 48000.0 ? renderAt({ bad }) : renderAt({ before, bad });

            ASSERT_LT(peakOf(got), 10.0f);
            EXPECT_EQ(gotRate, expectedRate);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ(0, std::memcmp(got.getReadPointer(ch), expected.getReadPointer(ch),
                                         sizeof(float) * static_cast<std::size_t>(got.getNumSamples())));
        }

        const auto [recovered, recoveredRate] = renderAt({ bad, 96000.0 });
        const auto [fresh, freshRate] = renderAt({ 96000.0 });
        EXPECT_EQ(recoveredRate, 96000.0);
        EXPECT_EQ(0, std::memcmp(recovered.getReadPointer(0), fresh.getReadPointer(0),
                                 sizeof(float) * static_cast<std::size_t>(fresh.getNumSamples())));
    }
}

// The layout promises stereo, but a host hands over one channel: nothing may read or write a
// second one (the sanitizer build sees any that does), and the one channel is processed as usual.
TEST_F(ReliabilityTest, ABufferWithFewerChannelsThanTheLayoutIsProcessedWithinItsBounds)
{
    ZeltoProcessor stereo, short1;
    const AnalyzerRingReader readStereo(stereo.analyzerRing), readShort(short1.analyzerRing);
    for (auto* processor : { &stereo, &short1 })
    {
        test::setParam(processor->apvts, "bellGain", 6);
        test::setParam(processor->apvts, "hpFreq", 120);
        processor->prepareToPlay(48000, 256);
    }

    const auto mono = test::noiseBuffer(1, 2048, 5);
    juce::AudioBuffer<float> both(2, mono.getNumSamples()), one(mono);
    both.copyFrom(0, 0, mono, 0, 0, mono.getNumSamples());
    both.copyFrom(1, 0, mono, 0, 0, mono.getNumSamples());

    // Halfway through, the bypass ramps in: the crossfade and the analyzer tap both run.
    juce::MidiBuffer midi;
    for (int start = 0; start < mono.getNumSamples(); start += 256)
    {
        if (start == 1024)
            for (auto* processor : { &stereo, &short1 })
                test::setParam(processor->apvts, "bypass", 1);

        juce::AudioBuffer<float> stereoBlock(both.getArrayOfWritePointers(), 2, start, 256);
        juce::AudioBuffer<float> shortBlock(one.getArrayOfWritePointers(), 1, start, 256);
        stereo.processBlock(stereoBlock, midi);
        short1.processBlock(shortBlock, midi);
    }

    EXPECT_EQ(0, std::memcmp(one.getReadPointer(0), both.getReadPointer(0),
                             sizeof(float) * static_cast<std::size_t>(one.getNumSamples())));
    EXPECT_EQ(short1.analyzerRing.writeCount.load(), stereo.analyzerRing.writeCount.load());
    std::array<float, 2048> tappedShort{}, tappedStereo{};
    short1.analyzerRing.copyNewest(tappedShort.data(), 2048);
    stereo.analyzerRing.copyNewest(tappedStereo.data(), 2048);
    EXPECT_EQ(tappedShort, tappedStereo);
}
