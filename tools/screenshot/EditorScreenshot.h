#pragma once

#include <juce_graphics/juce_graphics.h>

namespace screenshot
{
/** Opens the editor on a processor that plays pink noise through the given factory program,
    lets the analyzer follow the audio for about a second, and paints the whole window into an
    image. The window is drawn at the given interface size (percent), whatever size the user
    running it has chosen for their own windows. Needs JUCE's GUI side initialised. */
juce::Image renderEditorPlayingNoise(int program, int interfaceSize = 100);
} // namespace screenshot
