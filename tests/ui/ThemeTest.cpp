/*
 * Checks the shared theme against fixed tables of colours and sizes, and checks that the font
 * helpers return the default monospaced or sans-serif face at the asked height and weight. Each
 * table row pairs a Theme member, reached through a pointer to member, with its expected value, so
 * one loop per table covers every listed field. SCOPED_TRACE names the row that fails. The shared
 * instance from mutableTheme() is also compared with a freshly built obsidianTheme(), so any
 * change made to the shared theme before this test runs shows up as a mismatch.
 */
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// One row per colour member: the name printed on failure, the member pointer, and the expected
// colour as 0xAARRGGBB, where the leading ff is full alpha.
struct ColourField
{
    const char* name;
    juce::Colour kiv::ui::Theme::*field;
    std::uint32_t argb;
};

// Every row starts with ff, which is what the isOpaque() check in the test relies on.
const ColourField colourFields[] = {
    { "background", &kiv::ui::Theme::background, 0xff0c0c0e },
    { "panel", &kiv::ui::Theme::panel, 0xff141417 },
    { "panelRaised", &kiv::ui::Theme::panelRaised, 0xff1a1a1e },
    { "track", &kiv::ui::Theme::track, 0xff26262b },
    { "outline", &kiv::ui::Theme::outline, 0xff34343b },
    { "accent", &kiv::ui::Theme::accent, 0xffe8b24c },
    { "accentBright", &kiv::ui::Theme::accentBright, 0xfff3d38a },
    { "accentDim", &kiv::ui::Theme::accentDim, 0xffc9922f },
    { "accentDeep", &kiv::ui::Theme::accentDeep, 0xff8a2f1c },
    { "teal", &kiv::ui::Theme::teal, 0xff37b9a8 },
    { "tealBright", &kiv::ui::Theme::tealBright, 0xff7fe6d6 },
    { "textPrimary", &kiv::ui::Theme::textPrimary, 0xffeceae6 },
    { "textSecondary", &kiv::ui::Theme::textSecondary, 0xffa6988a },
    { "textMuted", &kiv::ui::Theme::textMuted, 0xff6f6357 },
    { "red", &kiv::ui::Theme::red, 0xffff5c4d },
    { "green", &kiv::ui::Theme::green, 0xff8fcb6e },
};

struct SizeField
{
    const char* name;
    float kiv::ui::Theme::*field;
    float value;
};

// Compared with EXPECT_FLOAT_EQ, which allows a few units in the last place, so a value such as
// 0.16f that has no exact binary form still matches.
const SizeField sizeFields[] = {
    { "cornerRadius", &kiv::ui::Theme::cornerRadius, 12.0f },
    { "knobTrackRatio", &kiv::ui::Theme::knobTrackRatio, 0.16f },
    { "cornerRadiusSmall", &kiv::ui::Theme::cornerRadiusSmall, 6.0f },
    { "titleSize", &kiv::ui::Theme::titleSize, 22.0f },
    { "headingSize", &kiv::ui::Theme::headingSize, 15.0f },
    { "labelSize", &kiv::ui::Theme::labelSize, 12.0f },
    { "bodySize", &kiv::ui::Theme::bodySize, 11.0f },
    { "smallSize", &kiv::ui::Theme::smallSize, 10.0f },
};
} // namespace

TEST(Theme, SharedInstanceHoldsThePaletteAndEqualsAFreshOne)
{
    const auto fresh = kiv::ui::obsidianTheme();
    const auto& shared = kiv::ui::mutableTheme();

    for (const auto& c : colourFields)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shared.*(c.field), juce::Colour(c.argb));
        // fresh is a separate copy built by obsidianTheme(), so equality here shows the shared
        // instance still holds the factory value.
        EXPECT_EQ(fresh.*(c.field), shared.*(c.field));
        EXPECT_TRUE((shared.*(c.field)).isOpaque());
    }
    for (const auto& s : sizeFields)
    {
        SCOPED_TRACE(s.name);
        EXPECT_FLOAT_EQ(shared.*(s.field), s.value);
        EXPECT_EQ(fresh.*(s.field), shared.*(s.field));
    }
}

TEST(Theme, MonoFontIsTheBoldMonospacedFaceAtTheHeightAsked)
{
    for (float height : { 10.0f, 11.0f, 12.0f })
    {
        // Bold is requested on every pass, and the face is compared by name with JUCE's default
        // monospaced font name.
        const auto font = kiv::ui::monoFont(height, true);
        EXPECT_EQ(font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_TRUE(font.isBold());
        EXPECT_FLOAT_EQ(font.getHeight(), height);
    }
}

TEST(Theme, SansFontIsTheDefaultSansFaceInTheStyleAsked)
{
    const auto title = kiv::ui::sansFont(22.0f, true);
    EXPECT_EQ(title.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE(title.isBold());
    EXPECT_FLOAT_EQ(title.getHeight(), 22.0f);

    // The second call asks for the plain weight, so isBold() must follow the argument rather than
    // always be set.
    const auto subtitle = kiv::ui::sansFont(11.0f, false);
    EXPECT_EQ(subtitle.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FALSE(subtitle.isBold());
    EXPECT_FLOAT_EQ(subtitle.getHeight(), 11.0f);
}
