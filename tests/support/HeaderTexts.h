#pragma once

#include "ui/Theme.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace test
{
/** Where the editor's header texts stand at 100 % and in which colour: "KIV" in accent, "ZELTO"
    in textPrimary, the subtitle in textMuted, each with at least minPixels of its colour. */
struct HeaderText
{
    juce::Rectangle<int> area;
    juce::Colour colour;
    int minPixels;
};

inline std::array<HeaderText, 3> headerTexts(const kiv::ui::Theme& theme)
{
    return { { { { 20, 16, 60, 14 }, theme.accent, 5 },
               { { 20, 28, 360, 30 }, theme.textPrimary, 20 },
               { { 20, 58, 360, 16 }, theme.textMuted, 3 } } };
}
} // namespace test
