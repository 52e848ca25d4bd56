/*
 * Checks the factory presets as seen through the processor: the preset table itself, that every
 * value lies in its parameter's range, and what selecting a program changes and keeps.
 * expectedTable gives the pairs each program should set, in order. unusualValues seeds the nine
 * non-bypass parameters first, so any parameter a program overwrites without listing it shows up
 * as a changed value. The PresetsTest fixture owns one processor and a reference to its state.
 * HostNotifications listens on the processor to see which parameter indices a program change
 * reports, and whether it opens gestures.
 */
#include "Presets.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

using test::getParam;
using test::setParam;

namespace
{
using Pairs = std::vector<std::pair<juce::String, float>>;

// The pair order matters: the table test compares pair by pair, and the host notification test
// expects indices in exactly this order.
struct ExpectedPreset
{
    const char* name;
    Pairs values;
};

// Built once on first call and returned by reference; entry p is what program p is expected to
// set.
const std::vector<ExpectedPreset>& expectedTable()
{
    static const std::vector<ExpectedPreset> table{
        { "Flat",
          { { "hpFreq", 20 }, { "lsGain", 0 }, { "bellGain", 0 }, { "hsGain", 0 }, { "lpFreq", 20000 } } },
        { "Vocal Air",
          { { "hpFreq", 90 },
            { "lsFreq", 120 },
            { "lsGain", -1.5f },
            { "bellFreq", 3000 },
            { "bellGain", 2 },
            { "bellQ", 1.2f },
            { "hsFreq", 10000 },
            { "hsGain", 3.5f } } },
        { "Warm Body",
          { { "hpFreq", 40 },
            { "lsFreq", 180 },
            { "lsGain", 2.5f },
            { "bellFreq", 500 },
            { "bellGain", -2 },
            { "bellQ", 1.5f },
            { "hsGain", 1 } } },
        { "De-Mud", { { "hpFreq", 60 }, { "bellFreq", 300 }, { "bellGain", -3.5f }, { "bellQ", 1.8f } } },
        { "Bright Master",
          { { "lsFreq", 60 }, { "lsGain", 1 }, { "hsFreq", 12000 }, { "hsGain", 2 }, { "lpFreq", 20000 } } },
    };
    // Indexed by program number in the tests below, so its order must match the processor's
    // programs.
    return table;
}

/** Values that differ from every default and every preset value, so that an overlay that touches
    a parameter it should keep shows up. */
const std::map<juce::String, float>& unusualValues()
{
    // A std::map, so setUnusualValues sets them in key order; bypass is absent and each test sets
    // it on its own.
    static const std::map<juce::String, float> values{
        { "hpFreq", 123 },    { "lsFreq", 77 },     { "lsGain", -7.3f },
        { "bellFreq", 4321 }, { "bellGain", 6.6f }, { "bellQ", 3.3f },
        { "hsFreq", 5555 },   { "hsGain", -4.4f },  { "lpFreq", 7777 },
    };
    return values;
}

void expectValue(juce::AudioProcessorValueTreeState& state, const juce::String& id, float expected)
{
    // The tolerance is relative, with a floor of 1e-4 for values under 1 in magnitude: expected
    // 10000 allows 1.0, expected -1.5 allows 1.5e-4, expected 0 allows 1e-4. This absorbs rounding
    // from the round trip through a parameter's normalised value.
    EXPECT_NEAR(getParam(state, id), expected, 1.0e-4f * std::max(1.0f, std::abs(expected))) << id;
}

/** Records host notifications so that a program change can be checked from the host's side. */
struct HostNotifications : juce::AudioProcessorListener
{
    // Kept in the order of notification, so the comparison also checks the order of the preset's
    // pairs.
    std::vector<int> changedIndices;
    // Counts begins and ends together, so one gesture would make this 2.
    int gestures = 0;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changedIndices.push_back(index);
    }
    // Ignored here; audioProcessorChanged is pure virtual in juce::AudioProcessorListener and must
    // be overridden.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestures; }
};
} // namespace

TEST(PresetsTable, HoldsTheFiveFactoryPresetsPairByPairInOrder)
{
    const auto& presets = Presets::getFactoryPresets();
    const auto& expected = expectedTable();
    // ASSERT ends the test on a size mismatch, so the indexing below stays in bounds.
    ASSERT_EQ(presets.size(), expected.size());

    for (size_t p = 0; p < expected.size(); ++p)
    {
        SCOPED_TRACE(expected[p].name);
        EXPECT_EQ(presets[p].name, juce::String(expected[p].name));
        ASSERT_EQ(presets[p].values.size(), expected[p].values.size());
        for (size_t i = 0; i < expected[p].values.size(); ++i)
        {
            EXPECT_EQ(presets[p].values[i].first, expected[p].values[i].first);
            // Exact float equality: the shipped table must hold the very same values as the
            // literals here.
            EXPECT_EQ(presets[p].values[i].second, expected[p].values[i].second)
                << expected[p].values[i].first;
        }
    }
}

class PresetsTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    ZeltoProcessor processor;
    // Declared after processor, so it is initialised only once the processor exists.
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    void setUnusualValues()
    {
        for (const auto& [id, value] : unusualValues())
            setParam(state, id, value);
    }
};

TEST_F(PresetsTest, EveryPresetValueLiesInItsRangeAndFlatIsTheDefaults)
{
    for (const auto& preset : Presets::getFactoryPresets())
        for (const auto& [id, value] : preset.values)
        {
            auto* parameter = state.getParameter(id);
            ASSERT_NE(parameter, nullptr) << preset.name << " names " << id;
            // A preset naming bypass would switch bypass on a program change; the overlay test
            // relies on bypass being kept.
            EXPECT_NE(id, Params::bypass) << preset.name;
            const auto range = parameter->getNormalisableRange();
            EXPECT_GE(value, range.start) << preset.name << " " << id;
            EXPECT_LE(value, range.end) << preset.name << " " << id;
        }

    // Entry 0 is Flat; convertFrom0to1 turns the normalised default into real units, so Flat must
    // list exactly the defaults.
    for (const auto& [id, value] : Presets::getFactoryPresets()[0].values)
    {
        auto* parameter = state.getParameter(id);
        EXPECT_FLOAT_EQ(parameter->convertFrom0to1(parameter->getDefaultValue()), value) << id;
    }
}

TEST_F(PresetsTest, EachProgramOverlaysItsPairsAndKeepsEverythingElseBypassIncluded)
{
    // Both bypass states run to show that a program keeps bypass whichever way it stands.
    for (const bool bypassOn : { false, true })
        for (int program = 0; program < 5; ++program)
        {
            SCOPED_TRACE(juce::String("program ") + juce::String(program) + (bypassOn ? " bypass on" : ""));
            // Reseeded every time, so values left by the previous program cannot pass for kept
            // ones.
            setUnusualValues();
            setParam(state, Params::bypass, bypassOn ? 1.0f : 0.0f);

            processor.setCurrentProgram(program);

            EXPECT_EQ(processor.getCurrentProgram(), program);
            const auto& listed = expectedTable()[static_cast<size_t>(program)].values;
            for (const auto& [id, kept] : unusualValues())
            {
                // The init-capture is needed because structured bindings cannot be named in a
                // lambda capture before C++20.
                const auto it = std::find_if(listed.begin(), listed.end(),
                                             [&id = id](const auto& pair) { return pair.first == id; });
                // For program 3 (De-Mud), hpFreq is listed, so 60 is expected; lsFreq is not, so
                // the seeded 77 must remain.
                expectValue(state, id, it != listed.end() ? it->second : kept);
            }
            EXPECT_EQ(getParam(state, Params::bypass), bypassOn ? 1.0f : 0.0f);
        }
}

TEST_F(PresetsTest, FlatAndDeMudAfterVocalAirKeepWhatTheyDoNotList)
{
    processor.setCurrentProgram(1);
    // Flat lists only the cutoffs and gains, so the frequencies and Q set by Vocal Air must
    // survive it.
    processor.setCurrentProgram(0);
    expectValue(state, "lsFreq", 120);
    expectValue(state, "bellFreq", 3000);
    expectValue(state, "bellQ", 1.2f);
    expectValue(state, "hsFreq", 10000);
    expectValue(state, "hpFreq", 20);
    expectValue(state, "lsGain", 0);
    expectValue(state, "bellGain", 0);
    expectValue(state, "hsGain", 0);
    expectValue(state, "lpFreq", 20000);

    processor.setCurrentProgram(1);
    // De-Mud lists only hpFreq and the bell, so Vocal Air's shelf gains and frequencies stay.
    processor.setCurrentProgram(3);
    expectValue(state, "lsGain", -1.5f);
    expectValue(state, "lsFreq", 120);
    expectValue(state, "hsGain", 3.5f);
    expectValue(state, "hsFreq", 10000);
    expectValue(state, "bellFreq", 300);
}

TEST_F(PresetsTest, ReselectingTheCurrentProgramAppliesItAgain)
{
    processor.setCurrentProgram(2);
    setParam(state, "bellGain", 9);
    setParam(state, "hsGain", -9);

    // Selecting program 2 again restores Warm Body's listed pairs, bellGain -2 and hsGain 1, over
    // the knob moves.
    processor.setCurrentProgram(2);

    expectValue(state, "bellGain", -2);
    expectValue(state, "hsGain", 1);
}

TEST_F(PresetsTest, ProgramNumbersOutsideTheTableChangeNothing)
{
    // Program 4 is chosen first, so the kept program number is a non-default value.
    processor.setCurrentProgram(4);
    setUnusualValues();
    juce::MemoryBlock before;
    // The whole saved state is the snapshot, compared byte for byte after each bad index.
    processor.getStateInformation(before);

    // INT_MAX and INT_MIN check that range tests do not overflow or wrap into a valid index.
    for (const int index : { -1, 5, 6, INT_MAX, INT_MIN })
    {
        SCOPED_TRACE(index);
        processor.setCurrentProgram(index);
        EXPECT_EQ(processor.getCurrentProgram(), 4);
        juce::MemoryBlock after;
        processor.getStateInformation(after);
        EXPECT_EQ(after, before);
    }
}

TEST_F(PresetsTest, ProgramsAreNumberedAndNamedAndNamesCannotBeChanged)
{
    EXPECT_EQ(processor.getNumPrograms(), 5);
    // No program has been selected yet, so 0 is the starting number.
    EXPECT_EQ(processor.getCurrentProgram(), 0);

    for (int program = 0; program < 5; ++program)
        EXPECT_EQ(processor.getProgramName(program), juce::String(expectedTable()[(size_t)program].name));

    for (const int index : { -1, 5, INT_MAX, INT_MIN })
        EXPECT_TRUE(processor.getProgramName(index).isEmpty()) << index;

    // The rename is ignored; the factory name still comes back.
    processor.changeProgramName(1, "Mine");
    EXPECT_EQ(processor.getProgramName(1), "Vocal Air");
}

TEST_F(PresetsTest, SelectingAProgramTellsTheHostOfEachListedParameterWithoutAGesture)
{
    HostNotifications host;
    processor.addListener(&host);
    setUnusualValues();
    // Clears what the seeding reported, so only the program change is counted.
    host.changedIndices.clear();

    processor.setCurrentProgram(3);
    // Removed before host, a local, goes out of scope, so the processor holds no pointer to it
    // afterwards.
    processor.removeListener(&host);

    std::vector<int> expected;
    for (const auto& pair : expectedTable()[3].values)
        expected.push_back(state.getParameter(pair.first)->getParameterIndex());
    EXPECT_EQ(host.changedIndices, expected);
    // A program change reports values only; a gesture count of zero means no begin or end was
    // sent.
    EXPECT_EQ(host.gestures, 0);
}

TEST_F(PresetsTest, KnobMovesAfterAProgramChangeKeepTheProgramNumber)
{
    processor.setCurrentProgram(3);
    // A knob move after a program change must not reset the reported program.
    setParam(state, "bellGain", 5);
    EXPECT_EQ(processor.getCurrentProgram(), 3);
}
