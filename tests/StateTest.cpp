/*
 * Checks how the processor saves and restores its parameters: that a saved block round-trips into
 * other instances, holds only the parameter tree in each parameter's own units, and leaves the
 * program number alone. The helpers build blocks from trees, from raw bytes or from another
 * instance, set and compare all ten values, and compute what a parameter stores after clamping.
 * Each bad-block test first sets currentValues(), restores a damaged, truncated, random or foreign
 * block, then expects each parameter to be either untouched or set from the block's own value. The
 * last test only requires every value to stay finite and within its range.
 */
#include "Params.h"
#include "PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

using test::getParam;
using test::setParam;

namespace
{
using Values = std::map<juce::String, float>;

/** What the processor holds before a restore: nothing at its default, bypass on. */
const Values& currentValues()
{
    // Every value here differs from its default and from savedValues(), so a parameter a restore
    // leaves alone can be told apart from one it sets.
    static const Values values{ { "hpFreq", 123 },    { "lsFreq", 77 },     { "lsGain", -7.3f },
                                { "bellFreq", 4321 }, { "bellGain", 6.6f }, { "bellQ", 3.3f },
                                { "hsFreq", 5555 },   { "hsGain", -4.4f },  { "lpFreq", 7777 },
                                { "bypass", 1.0f } };
    return values;
}

/** What the saved block holds: different from the above and from the defaults, bypass off. */
const Values& savedValues()
{
    static const Values values{ { "hpFreq", 250 },   { "lsFreq", 300 },     { "lsGain", 4.5f },
                                { "bellFreq", 640 }, { "bellGain", -9.2f }, { "bellQ", 0.75f },
                                { "hsFreq", 3000 },  { "hsGain", 11.1f },   { "lpFreq", 12000 },
                                { "bypass", 0.0f } };
    return values;
}

// Sets the parameters in map order, one at a time; a map that omits an id leaves that parameter as
// it was.
void setAll(juce::AudioProcessorValueTreeState& state, const Values& values)
{
    for (const auto& [id, value] : values)
        setParam(state, id, value);
}

void expectValues(juce::AudioProcessorValueTreeState& state, const Values& expected)
{
    // The expected map must name every parameter, so a case cannot pass by leaving one out; with()
    // keeps all ten keys because it only overwrites entries.
    ASSERT_EQ(expected.size(), Params::allIds.size());
    for (const auto& [id, value] : expected)
    {
        const float actual = getParam(state, id);
        // The tolerance is relative with a floor of 1: 4321 allows 0.4321, -7.3 allows about
        // 0.00073, and 0 allows 0.0001.
        EXPECT_NEAR(actual, value, 1.0e-4f * std::max(1.0f, std::abs(value))) << id;
    }
}

// Takes the base map by value so the shared static maps are never changed.
Values with(Values values, const Values& changes)
{
    for (const auto& [id, value] : changes)
        values[id] = value;
    return values;
}

juce::MemoryBlock save(juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

void restore(juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

juce::MemoryBlock blockOf(const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream(block, false);
    tree.writeToStream(stream);
    stream.flush();
    return block;
}

juce::MemoryBlock blockOfBytes(std::initializer_list<int> bytes, const char* prefix = "")
{
    // The prefix is copied with its terminating zero, so the default empty prefix yields a single
    // zero byte.
    juce::MemoryBlock block(prefix, std::strlen(prefix) + 1);
    for (const int b : bytes)
        block.append(&b, 1); // little-endian: the low byte
    return block;
}

juce::ValueTree paramChild(juce::ValueTree& root, const juce::String& id)
{
    // Finds the PARAM child by its id property; an id that is absent gives an invalid tree.
    return root.getChildWithProperty("id", id);
}

/** The parameter's value after being set from `value` in its own units, as the parameter state does. */
float asSetBy(juce::AudioProcessorValueTreeState& state, const juce::String& id, double value)
{
    auto* parameter = state.getParameter(id);
    // Going into the normalised 0..1 range and back applies any clamping or rounding the
    // parameter's range imposes, so the expectation matches what the parameter would store.
    return parameter->convertFrom0to1(parameter->convertTo0to1(static_cast<float>(value)));
}

/** A valid block holding savedValues(), made by another instance. */
juce::MemoryBlock validBlock()
{
    // A separate instance keeps the fixture's processor out of the saved block.
    ZeltoProcessor source;
    setAll(source.apvts, savedValues());
    return save(source);
}

juce::ValueTree validTree()
{
    const auto block = validBlock();
    return juce::ValueTree::readFromData(block.getData(), block.getSize());
}
} // namespace

class StateTest : public ::testing::Test
{
protected:
    // Declared before the processor, so JUCE is initialised before the processor is built and shut
    // down only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    ZeltoProcessor processor;
    // Refers to a member of processor, which is declared and therefore constructed first.
    juce::AudioProcessorValueTreeState& state = processor.apvts;
};

TEST_F(StateTest, RoundTripIntoAFreshInstanceGivesAllTenBackBypassIncluded)
{
    // savedValues() has bypass off and currentValues() has it on, so both bypass states go through
    // the round trip.
    for (const auto* values : { &savedValues(), &currentValues() })
    {
        setAll(state, *values);
        const auto block = save(processor);

        ZeltoProcessor fresh;
        restore(fresh, block);
        expectValues(fresh.apvts, *values);

        // Restoring after prepareToPlay must give the same values as restoring into an unprepared
        // instance.
        ZeltoProcessor prepared;
        prepared.prepareToPlay(44100, 256);
        restore(prepared, block);
        expectValues(prepared.apvts, *values);
    }
}

TEST_F(StateTest, TheBlockIsTheParameterTreeInItsOwnUnitsAndNothingElse)
{
    setAll(state, savedValues());
    // The program change sits between two identical setAll calls, so the saved parameters end up
    // the same as atProgramZero's and any difference between the blocks could only come from the
    // program number.
    processor.setCurrentProgram(3);
    setAll(state, savedValues());
    const auto block = save(processor);

    const auto tree = juce::ValueTree::readFromData(block.getData(), block.getSize());
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(tree.getType().toString(), "PARAMETERS");
    EXPECT_EQ(tree.getNumProperties(), 0);
    // Re-serialising the parsed tree must reproduce the block byte for byte, so the block has
    // nothing before or after the tree.
    EXPECT_EQ(blockOf(tree), block) << "exactly the tree's stream, no header or trailer";

    ASSERT_EQ(tree.getNumChildren(), 10);
    std::set<juce::String> ids;
    for (const auto& child : tree)
    {
        EXPECT_EQ(child.getType().toString(), "PARAM");
        // Exactly two properties per child: the id and the value.
        EXPECT_EQ(child.getNumProperties(), 2);
        const auto id = child["id"].toString();
        ids.insert(id);
        ASSERT_TRUE(savedValues().count(id)) << id;
        // Values are stored as doubles in the parameter's own units, so hpFreq is saved as 250,
        // not as a normalised position.
        EXPECT_TRUE(child["value"].isDouble()) << id;
        EXPECT_NEAR(static_cast<double>(child["value"]), savedValues().at(id), 1.0e-4) << id;
    }
    EXPECT_EQ(ids.size(), 10u);

    ZeltoProcessor atProgramZero;
    setAll(atProgramZero.apvts, savedValues());
    EXPECT_EQ(save(atProgramZero), block) << "the program number is not saved";
}

TEST_F(StateTest, SavingIntoAUsedBlockReplacesItsContents)
{
    setAll(state, savedValues());
    const auto reference = save(processor);

    // The block starts three times too large and full of 0xab, so anything appended to it or left
    // over from it would make the comparison fail.
    juce::MemoryBlock block(reference.getSize() * 3, true);
    block.fillWith(0xab);
    processor.getStateInformation(block);
    EXPECT_EQ(block, reference);
    processor.getStateInformation(block);
    // A second save into the same block must keep the size and not grow it.
    EXPECT_EQ(block.getSize(), reference.getSize());
    EXPECT_EQ(block, reference);
}

TEST_F(StateTest, RestoringLeavesTheProgramNumberAlone)
{
    ZeltoProcessor source;
    source.setCurrentProgram(2);
    const auto block = save(source);

    processor.setCurrentProgram(4);
    restore(processor, block);
    EXPECT_EQ(processor.getCurrentProgram(), 4);

    ZeltoProcessor fresh;
    restore(fresh, block);
    EXPECT_EQ(fresh.getCurrentProgram(), 0);
}

/** One outside block and what the parameters hold after it is restored over currentValues(). */
struct BadBlock
{
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char* name;
    std::function<juce::MemoryBlock()> make;
    // Receives the state, so an expectation may be computed from the parameters themselves.
    std::function<Values(juce::AudioProcessorValueTreeState&)> expected;
};

class BadBlockTest : public StateTest
{
public:
    // The expectation for blocks that must change nothing.
    static Values unchanged(juce::AudioProcessorValueTreeState&) { return currentValues(); }
};

TEST_F(BadBlockTest, EachBlockIsIgnoredOrAppliedAsItsTreeSays)
{
    // Cases run in order against the same processor, and each one starts again from
    // currentValues().
    const std::vector<BadBlock> cases{
        { "empty", [] { return juce::MemoryBlock(); }, unchanged },
        { "one zero byte", [] { return blockOfBytes({}); }, unchanged },
        { "one byte", [] { return juce::MemoryBlock("P", 1); }, unchanged },
        { "one byte 0xff", [] { return juce::MemoryBlock("\xff", 1); }, unchanged },
        { "tree of another type, no children", [] { return blockOf(juce::ValueTree("SomethingElse")); },
          unchanged },
        { "tree of another type with one PARAM child",
          []
          {
              // The root type is not PARAMETERS, yet the expectation says its PARAM child is still
              // applied while every other parameter stays as it was.
              juce::ValueTree tree("SomethingElse");
              tree.appendChild(juce::ValueTree("PARAM", { { "id", "bellGain" }, { "value", 2.5 } }), nullptr);
              return blockOf(tree);
          },
          [](auto&) {
              return with(currentValues(), { { "bellGain", 2.5f } });
          } },
        { "missing PARAM child",
          []
          {
              // Removing two children must leave those two at their current values while the other
              // eight take the saved ones.
              auto tree = validTree();
              tree.removeChild(paramChild(tree, "hpFreq"), nullptr);
              tree.removeChild(paramChild(tree, "bypass"), nullptr);
              return blockOf(tree);
          },
          [](auto&)
          {
              return with(savedValues(), { { "hpFreq", currentValues().at("hpFreq") },
                                           { "bypass", currentValues().at("bypass") } });
          } },
        { "child without value",
          []
          {
              // A child without a value is expected to put lsFreq at 120 and bypass at 0, not to
              // keep the current values.
              auto tree = validTree();
              paramChild(tree, "lsFreq").removeProperty("value", nullptr);
              paramChild(tree, "bypass").removeProperty("value", nullptr);
              return blockOf(tree);
          },
          [](auto&) {
              return with(savedValues(), { { "lsFreq", 120.0f }, { "bypass", 0.0f } });
          } },
        { "non-finite values",
          []
          {
              // Only the non-finite entries and the text "nan" are skipped; every other child in
              // the tree is still applied.
              auto tree = validTree();
              paramChild(tree, "hpFreq")
                  .setProperty("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
              paramChild(tree, "bellGain")
                  .setProperty("value", std::numeric_limits<double>::infinity(), nullptr);
              paramChild(tree, "lpFreq")
                  .setProperty("value", -std::numeric_limits<double>::infinity(), nullptr);
              paramChild(tree, "bellQ").setProperty("value", "nan", nullptr);
              return blockOf(tree);
          },
          [](auto&)
          {
              const auto& c = currentValues();
              return with(savedValues(), { { "hpFreq", c.at("hpFreq") },
                                           { "bellGain", c.at("bellGain") },
                                           { "lpFreq", c.at("lpFreq") },
                                           { "bellQ", c.at("bellQ") } });
          } },
        { "non-finite value in a child of another type that names a parameter",
          []
          {
              // The extra child is of type NARAM, not PARAM, but its NaN for hpFreq is still
              // expected to keep hpFreq at its current value instead of the saved 250.
              auto tree = validTree();
              tree.appendChild(
                  juce::ValueTree(
                      "NARAM", { { "id", "hpFreq" }, { "value", std::numeric_limits<double>::quiet_NaN() } }),
                  nullptr);
              return blockOf(tree);
          },
          [](auto&) {
              return with(savedValues(), { { "hpFreq", currentValues().at("hpFreq") } });
          } },
        { "child naming no parameter",
          []
          {
              // An unknown id must be ignored and must not stop the known ones from being applied.
              auto tree = validTree();
              tree.appendChild(juce::ValueTree("PARAM", { { "id", "gone" }, { "value", 3.0 } }), nullptr);
              return blockOf(tree);
          },
          [](auto&) { return savedValues(); } },
        { "out-of-range values are clamped by the parameters",
          []
          {
              // The expectation puts 99 dB at 15 and -5 Hz at 20, the ends of those ranges.
              auto tree = validTree();
              paramChild(tree, "hsGain").setProperty("value", 99.0, nullptr);
              paramChild(tree, "hpFreq").setProperty("value", -5.0, nullptr);
              return blockOf(tree);
          },
          [](auto&) {
              return with(savedValues(), { { "hsGain", 15.0f }, { "hpFreq", 20.0f } });
          } },
        { "child count far beyond the block",
          [] {
              // This and the next two are hand-built streams whose counts or lengths, as their
              // names say, exceed the bytes that follow; each must be ignored as a whole.
              return blockOfBytes({ 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f }, "PARAMETERS");
          },
          unchanged },
        { "binary value longer than the block",
          []
          {
              return blockOfBytes({ 0x01, 'x', 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x08, 1, 2, 3, 0x00 },
                                  "PARAMETERS");
          },
          unchanged },
        { "array counting more items than the block holds",
          [] {
              return blockOfBytes({ 0x01, 'x', 0x00, 0x01, 0x06, 0x07, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x00 },
                                  "P");
          },
          unchanged },
        { "trees nested a hundred thousand deep",
          []
          {
              // Each level writes a tree named "a" with zero properties and one child, so the last
              // level announces a child that never arrives.
              juce::MemoryOutputStream nested;
              for (int i = 0; i < 100000; ++i)
              {
                  nested.writeString("a");
                  nested.writeCompressedInt(0);
                  nested.writeCompressedInt(1);
              }
              return nested.getMemoryBlock();
          },
          unchanged },
    };

    for (const auto& badBlock : cases)
    {
        SCOPED_TRACE(badBlock.name);
        // Reset before every case, because the expectations are built relative to currentValues().
        setAll(state, currentValues());
        const auto block = badBlock.make();
        restore(processor, block);
        expectValues(state, badBlock.expected(state));

        // Whatever was restored, the state saves and reads back as ten parameters.
        const auto resaved =
            juce::ValueTree::readFromData(save(processor).getData(), save(processor).getSize());
        // Whatever the restore did, the processor must still save a tree with at least the ten
        // parameter children.
        EXPECT_GE(resaved.getNumChildren(), 10);
    }
}

TEST_F(BadBlockTest, ANullPointerAndANegativeSizeAreIgnored)
{
    setAll(state, currentValues());
    // Null with size 0, and valid data with negative sizes down to the smallest int, must each
    // leave the values untouched.
    processor.setStateInformation(nullptr, 0);
    const auto valid = validBlock();
    processor.setStateInformation(valid.getData(), -1);
    processor.setStateInformation(valid.getData(), std::numeric_limits<int>::min());
    expectValues(state, currentValues());
}

TEST_F(BadBlockTest, EveryTruncationOfAValidStateIsIgnored)
{
    const auto valid = validBlock();
    // Every strict prefix from zero bytes up to one byte short is tried; the loop stops at the
    // first failure so a break does not repeat it once per length.
    for (size_t length = 0; length < valid.getSize(); ++length)
    {
        SCOPED_TRACE(length);
        setAll(state, currentValues());
        processor.setStateInformation(valid.getData(), static_cast<int>(length));
        expectValues(state, currentValues());
        if (HasFailure())
            break;
    }
}

TEST_F(BadBlockTest, AValueWithItsBytesFlippedIsTakenAsTheNumberItNowReads)
{
    const auto valid = validBlock();

    for (const auto& [id, savedValue] : savedValues())
    {
        SCOPED_TRACE(id);
        // The value's bytes in the stream: the name, then the var as juce writes it.
        juce::MemoryOutputStream pattern;
        pattern.writeString("value");
        juce::var(static_cast<double>(savedValue)).writeToStream(pattern);
        const auto* bytes = static_cast<const char*>(valid.getData());
        // Searching for the id with its terminating zero matches only the whole id, not the start
        // of a longer one.
        const auto idText = juce::MemoryBlock(id.toRawUTF8(), id.getNumBytesAsUTF8() + 1);
        const auto* idStart =
            std::search(bytes, bytes + valid.getSize(), static_cast<const char*>(idText.getData()),
                        static_cast<const char*>(idText.getData()) + idText.getSize());
        ASSERT_NE(idStart, bytes + valid.getSize());
        const auto* patternStart = static_cast<const char*>(pattern.getData());
        const auto* valueStart =
            std::search(idStart, bytes + valid.getSize(), patternStart, patternStart + pattern.getDataSize());
        ASSERT_NE(valueStart, bytes + valid.getSize()) << "the saved value is a double after its id";

        auto damaged = valid;
        const auto doubleAt =
            static_cast<size_t>(valueStart - bytes) + pattern.getDataSize() - sizeof(double);
        double flipped = 0;
        // Every byte of the double is inverted, sign and exponent included, which may give a huge,
        // tiny, negative or non-finite number.
        for (size_t i = 0; i < sizeof(double); ++i)
            damaged[doubleAt + i] = static_cast<char>(~damaged[doubleAt + i]);
        std::memcpy(&flipped, static_cast<const char*>(damaged.getData()) + doubleAt, sizeof flipped);

        setAll(state, currentValues());
        restore(processor, damaged);

        // A finite result is expected to land where the parameter clamps it; a non-finite one is
        // skipped, so the current value stays.
        const float expected = std::isfinite(flipped) ? asSetBy(state, id, flipped) : currentValues().at(id);
        expectValues(state, with(savedValues(), { { id, expected } }));
    }
}

TEST_F(BadBlockTest, RandomAndMutatedBlocksLeaveEveryParameterFiniteAndInRange)
{
    // A fixed seed makes every round reproducible, so a failing round can be replayed by its
    // number.
    std::mt19937 rng(20240611);
    const auto valid = validBlock();

    for (int round = 0; round < 4000; ++round)
    {
        juce::MemoryBlock block;
        // Even rounds use pure random bytes of 1 to 300 in length; odd rounds change one to four
        // random bytes of a valid block.
        if (round % 2 == 0)
        {
            block.setSize(std::uniform_int_distribution<size_t>(1, 300)(rng));
            for (size_t i = 0; i < block.getSize(); ++i)
                block[i] = static_cast<char>(rng());
        }
        else
        {
            block = valid;
            // rng() % 4 of 2 gives changes = 3, and the pre-decrement runs the body three times.
            for (int changes = 1 + static_cast<int>(rng() % 4); --changes >= 0;)
                block[rng() % block.getSize()] = static_cast<char>(rng());
        }

        setAll(state, currentValues());
        restore(processor, block);

        // Whether a round was applied or ignored, the only requirement is that each value stays
        // finite and inside its parameter's range.
        for (const auto* id : Params::allIds)
        {
            const float value = getParam(state, id);
            const auto range = state.getParameter(id)->getNormalisableRange();
            ASSERT_TRUE(std::isfinite(value)) << id << " round " << round;
            ASSERT_GE(value, range.start) << id << " round " << round;
            ASSERT_LE(value, range.end) << id << " round " << round;
        }
    }
}
