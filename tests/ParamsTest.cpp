/*
 * Checks the processor's parameters against a table of expected ids, names, ranges and defaults,
 * then checks the texts the parameters show and read back. The fixture builds a fresh processor
 * for each test, and param looks a parameter up by id through its value-tree state.
 */
#include "Params.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// normalisedDefault is the default's place on the skewed 0..1 range, ((default - min) / (max -
// min)) ^ skew: for lsFreq, (120 - 30) / 470 = 0.1915, raised to 0.3, gives 0.609.
struct Expected
{
    const char* id;
    const char* name;
    float min, max, step, skew, defaultValue, normalisedDefault;
};

const Expected layout[] = {
    { "hpFreq", "HP Freq", 20, 500, 1, 0.3f, 20, 0.0f },
    { "lsFreq", "Low Freq", 30, 500, 1, 0.3f, 120, 0.609f },
    { "lsGain", "Low Gain", -15, 15, 0.1f, 1, 0, 0.5f },
    { "bellFreq", "Mid Freq", 100, 8000, 1, 0.3f, 1000, 0.521f },
    { "bellGain", "Mid Gain", -15, 15, 0.1f, 1, 0, 0.5f },
    { "bellQ", "Mid Q", 0.3f, 8, 0.01f, 0.5f, 1, 0.3015f },
    { "hsFreq", "High Freq", 2000, 16000, 1, 0.3f, 8000, 0.776f },
    { "hsGain", "High Gain", -15, 15, 0.1f, 1, 0, 0.5f },
    { "lpFreq", "LP Freq", 2000, 20000, 1, 0.3f, 20000, 1.0f },
};
} // namespace

class ParamsTest : public ::testing::Test
{
protected:
    ZeltoProcessor processor;

    juce::RangedAudioParameter& param(const char* id) { return *processor.apvts.getParameter(id); }
};

TEST_F(ParamsTest, TenParametersInLayoutOrder)
{
    const auto& parameters = processor.getParameters();
    // The nine float parameters from the table plus the bypass switch.
    ASSERT_EQ(parameters.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->paramID, juce::String(Params::allIds[static_cast<std::size_t>(i)]));
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        EXPECT_EQ(p->getLabel(), juce::String());
    }

    EXPECT_EQ(processor.apvts.getParameter("Bypass"), nullptr); // IDs are case-sensitive
    EXPECT_EQ(param("bypass").getName(100), "Bypass");
    EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(&param("bypass")), nullptr);
}

TEST_F(ParamsTest, FloatParametersHaveTheirNamesRangesAndDefaults)
{
    for (const auto& e : layout)
    {
        SCOPED_TRACE(e.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*>(&param(e.id));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(100), e.name);
        EXPECT_EQ(p->range.start, e.min);
        EXPECT_EQ(p->range.end, e.max);
        EXPECT_EQ(p->range.interval, e.step);
        EXPECT_EQ(p->range.skew, e.skew);
        EXPECT_FALSE(p->range.symmetricSkew);
        EXPECT_EQ(p->get(), e.defaultValue);
        // Checked to within 5e-4, since the table rounds each normalised default to three or four
        // places.
        EXPECT_NEAR(param(e.id).getDefaultValue(), e.normalisedDefault, 5e-4f);
    }
    // bypass is a bool, so a normalised default of 0 means off.
    EXPECT_EQ(param("bypass").getDefaultValue(), 0.0f);
}

// Exactly the defaults, not a float step beside them (999.999939 for 1000 Hz), in what the audio
// thread filters with and in what a fresh instance saves.
TEST_F(ParamsTest, AFreshInstanceFiltersWithAndSavesItsDefaultsExactly)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto saved = juce::ValueTree::readFromData(block.getData(), block.getSize());

    for (const auto& e : layout)
    {
        SCOPED_TRACE(e.id);
        // Compared with EQ, not NEAR, so a default stored one float step away fails.
        EXPECT_EQ(processor.apvts.getRawParameterValue(e.id)->load(), e.defaultValue);
        EXPECT_EQ(static_cast<double>(saved.getChildWithProperty("id", e.id)["value"]),
                  static_cast<double>(e.defaultValue));
    }
}

TEST_F(ParamsTest, HalfwayMapsToTheLowerFrequencies)
{
    struct Case
    {
        const char* id;
        float expectedHz;
    };
    // With a skew of 0.3, the halfway point lies 0.5 ^ (1 / 0.3), about 0.0992, of the way along
    // the span. For hpFreq, 20 + 480 * 0.0992 = 67.6, which the 1 Hz step snaps to 68. Likewise 30
    // + 470 * 0.0992 gives 77, and 2000 + 18000 * 0.0992 gives 3786.
    for (const auto& c : { Case{ "hpFreq", 68 }, Case{ "lsFreq", 77 }, Case{ "lpFreq", 3786 } })
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(param(c.id).convertFrom0to1(0.5f), c.expectedHz);
    }
}

TEST_F(ParamsTest, ValueTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { "hpFreq", 20, "20 Hz" },       { "bellFreq", 999.9f, "999 Hz" }, { "bellFreq", 1000, "1.0 kHz" },
        { "hsFreq", 8000, "8.0 kHz" },   { "lpFreq", 20000, "20.0 kHz" },  { "lsGain", 0, "0.0 dB" },
        { "bellGain", -15, "-15.0 dB" }, { "hsGain", 12, "12.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto& p = param(c.id);
        // Through the parameter itself, as a host asks for it; the raw function as well, since the
        // parameter snaps 999.9 to its 1 Hz step first.
        if (std::abs(p.convertFrom0to1(p.convertTo0to1(c.value)) - c.value) < 1e-3f)
        {
            // Reached only when the value survives the round trip through 0..1 within 1e-3; 999.9
            // comes back as 1000, which would show as 1.0 kHz.
            EXPECT_EQ(p.getText(p.convertTo0to1(c.value), 100), c.text);
        }
        // The unit in the expected text picks the function: texts ending in dB go to dbText, the
        // rest to hzText.
        const auto direct =
            juce::String(c.text).endsWith("dB") ? Params::dbText(c.value, 0) : Params::hzText(c.value, 0);
        EXPECT_EQ(direct, c.text);
    }

    // A host may ask for the text of anything; what is no frequency gets no text (and no undefined
    // conversion to int, which the sanitizer build would stop on).
    for (const float nonsense :
         { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
           std::numeric_limits<float>::infinity(), -3.0e38f })
        EXPECT_EQ(Params::hzText(nonsense, 0), "") << nonsense;

    // Q and bypass keep JUCE's own texts.
    EXPECT_EQ(param("bellQ").getText(param("bellQ").convertTo0to1(1.0f), 100), "1.00");
    EXPECT_EQ(param("bypass").getText(1.0f, 100), "On");
    EXPECT_EQ(param("bypass").getText(0.0f, 100), "Off");
}

TEST_F(ParamsTest, FrequencyTextEntryReadsItsOwnTextsBack)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expectedHz;
    };
    const Case cases[] = {
        { "hsFreq", "8.0 kHz", 8000 }, { "lpFreq", "20.0 kHz", 20000 }, { "hpFreq", "120 Hz", 120 },
        { "bellFreq", "440", 440 },    { "bellFreq", "2.5k", 2500 },    { "lsFreq", "99.6 Hz", 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto& p = param(c.id);
        // 99.6 Hz reads back as 100 because the parameter snaps to its 1 Hz step; a bare number is
        // read as Hz and a k suffix as kHz.
        EXPECT_EQ(p.convertFrom0to1(p.getValueForText(c.text)), c.expectedHz);
        // What the knob shows, typed back unchanged, keeps the value.
        const auto shown = p.getText(p.convertTo0to1(c.expectedHz), 100);
        EXPECT_EQ(p.convertFrom0to1(p.getValueForText(shown)), c.expectedHz);
    }
}
