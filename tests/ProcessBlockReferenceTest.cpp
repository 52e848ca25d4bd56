#include "PluginProcessor.h"
#include "dsp/ParametricEQ.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// processBlock takes shortcuts (the block kernels, no unprocessed copy when no crossfade runs, a
// settled bypass blended channel by channel). None of them may change a bit: here it runs next
// to the plain per-sample model of the same steps, through bypass ramps, stage switches,
// parameter changes and odd block lengths, and every output sample and ring slot must match.

namespace
{
/** The block processing in its plainest form: one sample and one channel at a time. */
struct PlainModel
{
    kiv::ParametricEQ eq;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassMix;
    std::vector<float> ring = std::vector<float>(AnalyzerRing::size, 0.0f);
    std::uint32_t writeCount = 0;

    void prepare(double rate, int channels)
    {
        eq.prepare(rate, channels);
        bypassMix.reset(rate, 0.01);
    }

    void process(juce::AudioBuffer<float>& buffer, juce::AudioProcessorValueTreeState& state)
    {
        juce::ScopedNoDenormals noDenormals;
        auto raw = [&state](const char* id) { return state.getRawParameterValue(id)->load(); };
        kiv::EqSettings settings;
        settings.hpFreq = raw("hpFreq");
        settings.lsFreq = raw("lsFreq");
        settings.lsGain = raw("lsGain");
        settings.bellFreq = raw("bellFreq");
        settings.bellGain = raw("bellGain");
        settings.bellQ = raw("bellQ");
        settings.hsFreq = raw("hsFreq");
        settings.hsGain = raw("hsGain");
        settings.lpFreq = raw("lpFreq");
        eq.setParameters(settings);
        const bool bypassOn = raw("bypass") > 0.5f;
        bypassMix.setTargetValue(bypassOn ? 1.0f : 0.0f);

        const juce::AudioBuffer<float> dry(buffer);
        const int n = buffer.getNumSamples(), outs = buffer.getNumChannels();
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < outs; ++ch)
                buffer.setSample(ch, i,
                                 eq.processSample(static_cast<std::size_t>(ch), buffer.getSample(ch, i)));

        if (n > 0 && (bypassOn || bypassMix.isSmoothing()))
            for (int i = 0; i < n; ++i)
            {
                const float c = bypassMix.getNextValue();
                for (int ch = 0; ch < outs; ++ch)
                    buffer.setSample(ch, i, buffer.getSample(ch, i) * (1.0f - c) + dry.getSample(ch, i) * c);
            }

        for (int i = 0; i < n; ++i)
        {
            const float left = buffer.getSample(0, i), right = buffer.getSample(outs > 1 ? 1 : 0, i);
            ring[writeCount++ & AnalyzerRing::mask] = (left + right) * 0.5f;
        }
    }
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void randomSettings(juce::AudioProcessorValueTreeState& state, std::mt19937& rng)
{
    auto pick = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto maybe = [&rng](float on, float off) { return rng() % 3 == 0 ? off : on; };
    test::setParam(state, "hpFreq", maybe(pick(22, 500), 20));
    test::setParam(state, "lsFreq", pick(30, 500));
    test::setParam(state, "lsGain", maybe(pick(-18, 18), 0));
    test::setParam(state, "bellFreq", pick(100, 8000));
    test::setParam(state, "bellGain", maybe(pick(-18, 18), 0));
    test::setParam(state, "bellQ", pick(0.3f, 8));
    test::setParam(state, "hsFreq", pick(2000, 16000));
    test::setParam(state, "hsGain", maybe(pick(-18, 18), 0));
    test::setParam(state, "lpFreq", maybe(pick(2000, 19899), 20000));
}
} // namespace

class ProcessBlockReferenceTest : public ::testing::TestWithParam<int>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_P(ProcessBlockReferenceTest, MatchesThePlainPerSampleModelBitForBit)
{
    const int channels = GetParam();
    ZeltoProcessor processor;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    ASSERT_TRUE(processor.setBusesLayout(layout));

    processor.prepareToPlay(48000, 512);
    PlainModel model;
    model.prepare(48000, channels);

    std::mt19937 rng(static_cast<unsigned>(channels) * 77u);
    juce::MidiBuffer midi;
    for (int block = 0; block < 400; ++block)
    {
        if (block % 7 == 0)
            randomSettings(processor.apvts, rng);
        if (rng() % 9 == 0) // bypass switches, sometimes in the middle of a ramp
            test::setParam(processor.apvts, "bypass", rng() % 2 == 0 ? 1.0f : 0.0f);

        const int n = rng() % 5 == 0 ? static_cast<int>(rng() % 4) : static_cast<int>(rng() % 700);
        auto fast = test::noiseBuffer(channels, n, static_cast<unsigned>(block) + 1u);
        auto plain = fast;

        processor.processBlock(fast, midi);
        model.process(plain, processor.apvts);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(sameBits(fast.getSample(ch, i), plain.getSample(ch, i)))
                    << "block " << block << " (" << n << " samples), channel " << ch << ", sample " << i;
    }

    ASSERT_EQ(processor.analyzerRing.writeCount.load(), model.writeCount);
    for (std::uint32_t slot = 0; slot < AnalyzerRing::size; ++slot)
        ASSERT_TRUE(sameBits(processor.analyzerRing.samples[slot].load(), model.ring[slot]))
            << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProcessBlockReferenceTest, ::testing::Values(1, 2),
                         [](const auto& testInfo)
                         { return testInfo.param == 1 ? std::string("Mono") : std::string("Stereo"); });
