#include "PluginProcessor.h"
#include "dsp/ParametricEQ.h"
#include "support/ProcessorFixture.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <functional>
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

    /** Every block's coefficients computed anew, as if nothing were remembered between blocks. */
    void setCoefficientsFromScratch(const kiv::EqSettings& settings)
    {
        kiv::ParametricEQ fresh;
        fresh.sampleRate = eq.sampleRate;
        fresh.setParameters(settings);
        const auto from = fresh.stages();
        const auto to = eq.stages();
        for (std::size_t k = 0; k < from.size(); ++k)
        {
            to[k]->on = from[k]->on;
            for (std::size_t ch = 0; ch < kiv::ParametricEQ::maxChannels; ++ch)
                (*to[k])[ch].copyCoefficientsFrom((*from[k])[ch]);
        }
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
        setCoefficientsFromScratch(settings);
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
    const int channels = GetParam();
    ZeltoProcessor processor;
    AnalyzerRingReader ringReader{ processor.analyzerRing };
    PlainModel model;
    std::mt19937 rng{ static_cast<unsigned>(GetParam()) * 77u };

    void SetUp() override
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        ASSERT_TRUE(processor.setBusesLayout(layout));
        prepareBoth(48000);
    }

    void prepareBoth(double rate)
    {
        processor.prepareToPlay(rate, 512);
        model.prepare(rate, channels);
    }

    /** Runs blocks of random length through both, changing settings before each block as asked,
        and stops at the first sample or ring slot that differs in a single bit. */
    void expectSameBitsAsTheModel(int blocks, const std::function<void(int block)>& changeBeforeBlock)
    {
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            changeBeforeBlock(block);

            const int n = rng() % 5 == 0 ? static_cast<int>(rng() % 4) : static_cast<int>(rng() % 700);
            auto fast = test::noiseBuffer(channels, n, static_cast<unsigned>(block) + 1u);
            auto plain = fast;

            processor.processBlock(fast, midi);
            model.process(plain, processor.apvts);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE(test::sameBits(fast.getSample(ch, i), plain.getSample(ch, i)))
                        << "block " << block << " (" << n << " samples), channel " << ch << ", sample " << i;
        }

        ASSERT_EQ(processor.analyzerRing.writeCount.load(), model.writeCount);
        for (std::uint32_t slot = 0; slot < AnalyzerRing::size; ++slot)
            ASSERT_TRUE(test::sameBits(processor.analyzerRing.samples[slot].load(), model.ring[slot]))
                << "slot " << slot;
    }
};

TEST_P(ProcessBlockReferenceTest, MatchesThePlainPerSampleModelBitForBit)
{
    expectSameBitsAsTheModel(400,
                             [this](int block)
                             {
                                 if (block % 7 == 0)
                                     randomSettings(processor.apvts, rng);
                                 if (rng() % 9 == 0) // bypass switches, sometimes in the middle of a ramp
                                     test::setParam(processor.apvts, "bypass", rng() % 2 == 0 ? 1.0f : 0.0f);
                             });
}

// The filter bank keeps a stage's coefficients while nothing of that stage changes: values that
// flip every other block, one stage at a time or several at once, and a new sample rate halfway,
// must still give exactly what computing every block from scratch gives.
TEST_P(ProcessBlockReferenceTest, ValuesChangingOnAlternateBlocksMatchBitForBit)
{
    randomSettings(processor.apvts, rng);
    test::setParam(processor.apvts, "bellGain", 3);
    test::setParam(processor.apvts, "hpFreq", 60);

    expectSameBitsAsTheModel(200,
                             [this](int block)
                             {
                                 if (block == 100)
                                     prepareBoth(44100);
                                 const bool odd = block % 2 == 1;
                                 test::setParam(processor.apvts, "bellGain", odd ? -3.0f : 3.0f);
                                 if (block % 4 < 2)
                                     test::setParam(processor.apvts, "hpFreq", odd ? 90.0f : 60.0f);
                                 if (block % 6 == 0)
                                     test::setParam(processor.apvts, "lsGain", odd ? 0.0f : 5.0f);
                             });
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProcessBlockReferenceTest, ::testing::Values(1, 2),
                         [](const auto& testInfo)
                         { return testInfo.param == 1 ? std::string("Mono") : std::string("Stereo"); });
