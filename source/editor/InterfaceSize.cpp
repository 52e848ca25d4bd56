#include "editor/InterfaceSize.h"

#include <algorithm>
#include <cmath>

namespace InterfaceSize
{
int validated(int percent)
{
    return std::find(choices.begin(), choices.end(), percent) != choices.end() ? percent : standard;
}

int forScale(float scale)
{
    int best = standard;
    // A scale of 1.25 may arrive as 1.2499999: a hundredth of a percent is not a different size.
    const float percent = scale * 100.0f + 0.01f;
    for (const int choice : choices)
        if (static_cast<float>(choice) <= percent)
            best = choice;
    return best;
}

juce::String toText(int percent)
{
    return juce::String(percent) + " %";
}

bool fits(int percent, juce::Point<float> sizeAt100, juce::Point<int> decoration, juce::Rectangle<int> screen)
{
    // A window covers every pixel it touches, so a fractional size (a host scale of 1.5, say)
    // is rounded up.
    const auto scale = static_cast<float>(percent) / 100.0f;
    return std::ceil(sizeAt100.x * scale) + static_cast<float>(decoration.x) <=
               static_cast<float>(screen.getWidth()) &&
           std::ceil(sizeAt100.y * scale) + static_cast<float>(decoration.y) <=
               static_cast<float>(screen.getHeight());
}

int largestFitting(int wanted, const std::function<bool(int)>& fitsOnScreen)
{
    int best = standard;
    for (const int percent : choices)
        if (percent <= wanted && fitsOnScreen(percent))
            best = percent;
    return best;
}
} // namespace InterfaceSize
