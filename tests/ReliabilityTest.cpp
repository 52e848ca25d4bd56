// Nothing a signal or a setting does may poison the output for good or make it unbounded.
#include "Params.h"
#include "PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <limits>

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

TEST_F(ReliabilityTest, FiniteInputIsUntouchedByTheRecovery)
{
    ZeltoProcessor withCheck;
    test::setParam(withCheck.apvts, "bellGain", 12);
    test::setParam(withCheck.apvts, "bellQ", 8);
    withCheck.prepareToPlay(48000, 128);

    kiv::ParametricEQ reference;
    reference.prepare(48000, 2);
    reference.setParameters(20, 120, 0, 1000, 12, 8, 8000, 0, 20000);

    const auto input = test::noiseBuffer(2, 4096);
    auto out = input;
    test::processInBlocks(withCheck, out, 128);

    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ(out.getSample(ch, i),
                      reference.processSample(static_cast<std::size_t>(ch), input.getSample(ch, i)));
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
                                            ::testing::Range(0, 21)),
                         [](const auto& info)
                         {
                             return "rate" + std::to_string(static_cast<int>(std::get<0>(info.param))) +
                                    "_setting" + std::to_string(std::get<1>(info.param));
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
