/*
 * Tests StateBlockCheck::isWellFormed against blocks that juce::ValueTree::writeToStream produces
 * and against hand-built malformed ones. streamOf serialises a tree, passes runs the check over
 * the whole block, and everyKindOfValue builds the tree that the positive and truncation tests
 * share. The tests cover complete trees, every prefix of a valid block, crafted counts and
 * lengths, very deep nesting, and null or empty input.
 */
#include "state/StateBlockCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock streamOf(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

bool passes(const juce::MemoryBlock& block)
{
    return StateBlockCheck::isWellFormed(block.getData(), block.getSize());
}

/** A tree using every kind of value juce::var writes, nested a few levels. */
juce::ValueTree everyKindOfValue()
{
    juce::ValueTree root("ROOT");
    root.setProperty("int", 42, nullptr);
    root.setProperty("negative", -7, nullptr);
    root.setProperty("int64", juce::int64(1) << 40, nullptr);
    root.setProperty("double", 3.25, nullptr);
    root.setProperty("true", true, nullptr);
    root.setProperty("false", false, nullptr);
    root.setProperty("string", "h\xc3\xa9llo", nullptr);
    root.setProperty("emptyString", "", nullptr);
    root.setProperty("binary", juce::var(juce::MemoryBlock("\0\1\2\3", 4)), nullptr);
    root.setProperty("emptyBinary", juce::var(juce::MemoryBlock()), nullptr);
    // The array holds another array, so the check has to recurse through var arrays as well as
    // through child trees.
    root.setProperty("array", juce::Array<juce::var>{ 1, "two", juce::Array<juce::var>{ 3.0, false } },
                     nullptr);
    root.setProperty("void", juce::var(), nullptr);
    root.setProperty("undefined", juce::var::undefined(), nullptr);

    juce::ValueTree child("CHILD", { { "id", "a" } });
    child.appendChild(juce::ValueTree("GRANDCHILD"), nullptr);
    root.appendChild(child, nullptr);
    root.appendChild(juce::ValueTree("EMPTY"), nullptr);

    juce::ValueTree many("MANY");
    // 300 children make the child count large enough to need two value bytes after the compressed
    // int's size byte, where every other count in this tree needs one.
    for (int i = 0; i < 300; ++i)
        many.appendChild(juce::ValueTree("C", { { "i", i } }), nullptr);
    root.appendChild(many, nullptr);
    return root;
}
} // namespace

TEST(StateBlockCheck, PassesEveryTreeJuceWrites)
{
    EXPECT_TRUE(passes(streamOf(everyKindOfValue())));
    EXPECT_TRUE(passes(streamOf(juce::ValueTree("X"))));

    auto withTrailingBytes = streamOf(juce::ValueTree("X"));
    withTrailingBytes.append("junk", 4);
    EXPECT_TRUE(passes(withTrailingBytes)) << "the reader stops at the tree's end, so may the check";
}

TEST(StateBlockCheck, RefusesEveryTruncation)
{
    const auto block = streamOf(everyKindOfValue());
    // Each prefix, from 0 bytes up to one byte short of the whole, must be refused, so no tree
    // that ends partway through a value passes. ASSERT stops at the first length that passes
    // instead of reporting every length after it.
    for (size_t length = 0; length < block.getSize(); ++length)
        ASSERT_FALSE(StateBlockCheck::isWellFormed(block.getData(), length)) << length;
}

TEST(StateBlockCheck, RefusesCountsAndLengthsTheBlockCannotHold)
{
    const auto build = [](std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;
        for (const int b : bytes)
            block.append(&b, 1);
        return block;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool passes;
    };
    // A tree is its type name with a terminating zero, a compressed property count, each
    // property's name and value, a compressed child count, then the children. So 'T',0,0,0 is type
    // "T" with no properties and no children, since a size byte of 0 means the value 0. In the
    // last case, a value of size 3 has the unknown marker followed by two payload bytes, which are
    // skipped before the final child count.
    const std::vector<Case> cases{
        { "minimal tree", build({ 'T', 0, 0, 0 }), true },
        { "empty type", build({ 0, 0, 0 }), false },
        { "type without terminator", build({ 'T', 'T' }), false },
        { "five-byte compressed int", build({ 'T', 0, 0x05, 1, 0, 0, 0, 0, 0 }), false },
        { "negative child count", build({ 'T', 0, 0, 0x81, 1 }), false },
        { "child count beyond the block", build({ 'T', 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f }), false },
        { "two children announced, one present", build({ 'T', 0, 0, 0x01, 2, 'C', 0, 0, 0 }), false },
        { "property with empty name", build({ 'T', 0, 0x01, 1, 0, 0, 0 }), false },
        { "double cut short", build({ 'T', 0, 0x01, 1, 'v', 0, 0x01, 9, 4, 0, 0, 0, 0 }), false },
        { "binary longer than the block",
          build({ 'T', 0, 0x01, 1, 'v', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 8, 0 }), false },
        { "array count beyond the block",
          build({ 'T', 0, 0x01, 1, 'v', 0, 0x01, 6, 7, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 }), false },
        { "unknown marker skipped as the reader does",
          build({ 'T', 0, 0x01, 1, 'v', 0, 0x01, 3, 0x63, 1, 2, 0 }), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ(passes(c.block), c.passes) << c.name;
}

TEST(StateBlockCheck, RefusesNestingDeepEnoughToExhaustTheReadersStack)
{
    // Each level is written as type "a", no properties, and one child, except the last level,
    // which has none. The bytes are written straight to the stream, so building 100000 levels
    // needs no recursion.
    const auto nested = [](int depth)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < depth; ++i)
        {
            out.writeString("a");
            out.writeCompressedInt(0);
            out.writeCompressedInt(i + 1 < depth ? 1 : 0);
        }
        return out.getMemoryBlock();
    };

    EXPECT_TRUE(passes(nested(8)));
    EXPECT_FALSE(passes(nested(100000)));
}

TEST(StateBlockCheck, RefusesNullAndEmpty)
{
    // A null pointer must be refused even when a non-zero size is given.
    EXPECT_FALSE(StateBlockCheck::isWellFormed(nullptr, 0));
    EXPECT_FALSE(StateBlockCheck::isWellFormed(nullptr, 10));
    EXPECT_FALSE(StateBlockCheck::isWellFormed("", 0));
}
