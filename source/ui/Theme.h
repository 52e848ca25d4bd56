#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kiv::ui
{

/** The editor's one palette and its sizes. Read everywhere, written nowhere after
    initialisation. Lengths are logical pixels; text sizes are font heights. */
struct Theme
{
    juce::Colour background;
    juce::Colour panel;
    juce::Colour panelRaised;
    juce::Colour track;
    juce::Colour outline;
    juce::Colour accent;
    juce::Colour accentBright;
    juce::Colour accentDim;
    juce::Colour accentDeep;
    juce::Colour teal;
    juce::Colour tealBright;
    juce::Colour textPrimary;
    juce::Colour textSecondary;
    juce::Colour textMuted;
    juce::Colour red;
    juce::Colour green;

    float cornerRadius;
    float knobTrackRatio;
    float cornerRadiusSmall;
    float titleSize;
    float headingSize;
    float labelSize;
    float bodySize;
    float smallSize;
};

/** The dark, amber-accented palette. */
Theme obsidianTheme();

/** The process-wide theme, built from obsidianTheme() on first use. Callers only read it. */
Theme& mutableTheme();

/** The platform's monospaced face. Every caller asks for the bold face, so it is always bold. */
juce::Font monoFont(float height, bool bold);

/** The default sans-serif face, plain or bold. */
juce::Font sansFont(float height, bool bold);

} // namespace kiv::ui
