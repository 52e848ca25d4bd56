/*
 * Tests the pure functions behind interface sizes. `validated` keeps only the five offered
 * percents and turns anything else into 100, and `toText` formats a label. `fits` compares a
 * scaled design size plus window decoration with a screen rectangle. `largestFitting` steps down
 * from the wanted size until a predicate accepts one. `forScale` maps a host's screen scale onto
 * an offered size.
 */
#include "editor/InterfaceSize.h"

#include <gtest/gtest.h>

#include <limits>

TEST(InterfaceSize, OnlyTheOfferedSizesAreKept)
{
    const struct
    {
        int given, kept;
    } cases[] = { { 100, 100 }, { 125, 125 }, { 150, 150 }, { 175, 175 }, { 200, 200 }, { 0, 100 },
                  { 99, 100 },  { 120, 100 }, { 201, 100 }, { 250, 100 }, { -150, 100 } };
    // Values between offered sizes are not rounded to a neighbour: 120 and 201 both fall back to
    // 100, as do zero and negatives.
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceSize::validated(c.given), c.kept) << c.given;

    EXPECT_EQ(InterfaceSize::toText(175), "175 %");
}

TEST(InterfaceSize, FitsComparesTheScaledEditorInItsWindowWithTheScreen)
{
    const juce::Point<float> design{ 860.0f, 520.0f };
    // A host scale multiplies the size at 100 %, so at 150 % this is the design times 2.25.
    const juce::Point<float> hostScaled{ 860.0f * 1.5f, 520.0f * 1.5f }; // a host scale of 1.5
    const juce::Point<int> bare{ 0, 0 };
    const juce::Point<int> standalone{ 2, 58 }; // border, title bar and the muted-input note
    const struct
    {
        int percent;
        juce::Point<float> sizeAt100;
        juce::Point<int> decoration;
        juce::Rectangle<int> screen;
        bool fits;
    } cases[] = {
        { 200, design, bare, { 0, 0, 1920, 1200 }, true },
        { 200, design, bare, { 1920, 0, 1720, 1040 }, true }, // exactly, on a second screen
        { 200, design, bare, { 0, 0, 1719, 1200 }, false },
        { 200, design, bare, { 0, 0, 1920, 1039 }, false },
        { 150, design, bare, { 0, 0, 1280, 1024 }, false }, // 1290 wide
        { 125, design, bare, { 0, 0, 1280, 1024 }, true },
        { 150, hostScaled, bare, { 0, 0, 1920, 1200 }, false }, // 1935 wide
        { 125, hostScaled, bare, { 0, 0, 1613, 975 }, true },   // 1612.5 x 975 covers 1613 x 975 pixels
        { 125, hostScaled, bare, { 0, 0, 1612, 975 }, false },
        { 100, design, bare, { 0, 0, 800, 600 }, false },
        { 200, design, standalone, { 0, 0, 1920, 1080 }, false }, // 1098 high
        { 175, design, standalone, { 0, 0, 1920, 1080 }, true },
        { 200, design, standalone, { 0, 0, 1722, 1098 }, true },
        { 200, design, standalone, { 0, 0, 1721, 1098 }, false },
        { 200, design, standalone, { 0, 0, 1722, 1097 }, false },
    };
    // Worked example: 200 % of 860 x 520 with no decoration needs 1720 x 1040, so 1719 wide or
    // 1039 high fails. The standalone decoration of 2 x 58 raises that to 1722 x 1098. Only the
    // screen's size counts, not its origin, as the second-screen case at x 1920 shows.
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceSize::fits(c.percent, c.sizeAt100, c.decoration, c.screen), c.fits)
            << c.percent << " % of " << c.sizeAt100.toString() << " with " << c.decoration.toString()
            << " on " << c.screen.toString();
}

TEST(InterfaceSize, LargestFittingSizeUpToTheWantedOne)
{
    // `upTo` builds a predicate that accepts percents up to `largest`. With `largest` 0 nothing
    // passes, yet 100 is still chosen.
    const auto upTo = [](int largest) { return [largest](int percent) { return percent <= largest; }; };
    const struct
    {
        int wanted, largestOnScreen, chosen;
    } cases[] = {
        { 200, 200, 200 }, { 200, 175, 175 }, { 200, 150, 150 }, { 125, 200, 125 },
        { 100, 200, 100 }, { 175, 125, 125 }, { 150, 0, 100 }, // not even 100 % fits: 100 % all the same
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceSize::largestFitting(c.wanted, upTo(c.largestOnScreen)), c.chosen)
            << c.wanted << " % wanted, " << c.largestOnScreen << " % fits";
}

// The size a host's screen scale (ui:scaleFactor) stands for, when the user has chosen none.
TEST(InterfaceSize, ForAScreenScaleTheLargestSizeNotAboveIt)
{
    const struct
    {
        float scale;
        int percent;
    } cases[] = { { 2.0f, 200 }, { 3.0f, 200 },       { 1.5f, 150 },
                  { 1.3f, 125 }, { 1.2499999f, 125 }, { 1.0f, 100 },
                  { 0.5f, 100 }, { 0.0f, 100 },       { std::numeric_limits<float>::quiet_NaN(), 100 } };
    // A scale just under 1.25, such as 1.2499999, still gives 125, so a float rounding error does
    // not drop a whole step. Zero, values below 1 and NaN all give 100.
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceSize::forScale(c.scale), c.percent) << c.scale;
}
