/*
 * Builds the one palette the editor paints with and supplies the fonts its text uses. The palette
 * is created on the first call to mutableTheme, and every later call returns that same object.
 */
#include "Theme.h"

namespace kiv::ui
{

Theme obsidianTheme()
{
    Theme t;
    // Colours are ARGB, each with full alpha, so all of them are opaque.
    t.background = juce::Colour(0xff0c0c0e);
    t.panel = juce::Colour(0xff141417);
    t.panelRaised = juce::Colour(0xff1a1a1e);
    t.track = juce::Colour(0xff26262b);
    t.outline = juce::Colour(0xff34343b);
    t.accent = juce::Colour(0xffe8b24c);
    t.accentBright = juce::Colour(0xfff3d38a);
    t.accentDim = juce::Colour(0xffc9922f);
    t.accentDeep = juce::Colour(0xff8a2f1c);
    t.teal = juce::Colour(0xff37b9a8);
    t.tealBright = juce::Colour(0xff7fe6d6);
    t.textPrimary = juce::Colour(0xffeceae6);
    t.textSecondary = juce::Colour(0xffa6988a);
    t.textMuted = juce::Colour(0xff6f6357);
    t.red = juce::Colour(0xffff5c4d);
    t.green = juce::Colour(0xff8fcb6e);

    t.cornerRadius = 12.0f;
    t.knobTrackRatio = 0.16f;
    t.cornerRadiusSmall = 6.0f;
    t.titleSize = 22.0f;
    t.headingSize = 15.0f;
    t.labelSize = 12.0f;
    t.bodySize = 11.0f;
    t.smallSize = 10.0f;
    return t;
}

Theme& mutableTheme()
{
    // A function-local static, so it is built on first use and its initialisation is thread-safe.
    static Theme theme = obsidianTheme();
    return theme;
}

// juce::FontOptions arrived with JUCE 8; JUCE 7 builds the same fonts with Font's own constructors.
juce::Font monoFont(float height, bool /*bold*/)
{
#if JUCE_MAJOR_VERSION >= 8
    // The bold flag is ignored: both branches ask for the Bold style.
    return juce::Font(juce::FontOptions()
                          .withName(juce::Font::getDefaultMonospacedFontName())
                          .withHeight(height)
                          .withStyle("Bold"));
#else
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), "Bold", height);
#endif
}

juce::Font sansFont(float height, bool bold)
{
    // The bool picks between JUCE's bold and plain style flags.
    const int style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(height, style));
#else
    return juce::Font(height, style);
#endif
}

} // namespace kiv::ui
