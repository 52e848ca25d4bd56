#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

/** The sizes the editor can be drawn at, in percent of its 860 x 520 design. The user picks one
    for high-resolution screens; the layout stays the same and only the drawing scale changes. */
namespace InterfaceSize
{
constexpr std::array<int, 5> choices{ 100, 125, 150, 175, 200 };
constexpr int standard = 100;

/** `percent` if it is one of the choices, otherwise 100: whatever a settings file or a caller
    holds, the editor only ever sees a size it offers. */
int validated(int percent);

/** The size for a screen scale a host reports (2 on a HiDPI desktop): the largest choice that
    is not larger than the scale, and 100 for anything smaller or not a number. */
int forScale(float scale);

/** How a size reads in the menu: "150 %". */
juce::String toText(int percent);

/** Whether an editor that measures `sizeAt100` on screen at 100 % still fits inside `screen`
    at `percent`, in a window that adds `decoration` (title bar, frame, notices) to its size
    whatever its scale. */
bool fits(int percent, juce::Point<float> sizeAt100, juce::Point<int> decoration,
          juce::Rectangle<int> screen);

/** The largest choice up to `wanted` that `fitsOnScreen` accepts. 100 % is the design size and
    is used even where it does not fit, as there is nothing smaller to fall back on. */
int largestFitting(int wanted, const std::function<bool(int)>& fitsOnScreen);
} // namespace InterfaceSize
