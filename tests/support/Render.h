#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace test
{
/** Paints a component and its children into a fresh image at scale 1, with no window. */
inline juce::Image render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()),
                      juce::jmax(1, component.getHeight()), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

/** An opaque image filled with one colour, for drawing calls that paint over a known ground. */
inline juce::Image filledImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

inline juce::String hex(juce::Colour c)
{
    return juce::String::toHexString(static_cast<int>(c.getARGB())).paddedLeft('0', 8);
}

/** The pixel's colour as 0xAARRGGBB text, so failures show which colour was found. */
inline juce::String pixelHex(const juce::Image& image, float x, float y)
{
    return hex(image.getPixelAt(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))));
}

/** Largest channel difference between two colours. */
inline int colourDistance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      juce::jmax(std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())));
}

/** Counts the pixels of a region that are within the tolerance of a colour. */
inline int countPixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                       int tolerance = 0)
{
    int n = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance(image.getPixelAt(x, y), colour) <= tolerance)
                ++n;
    return n;
}
/** The pixel of a region that stands out most from a ground colour: for antialiased text on
    that ground, the text's own colour. */
inline juce::Colour mostDistinctPixel(const juce::Image& image, juce::Rectangle<int> area,
                                      juce::Colour ground)
{
    juce::Colour best = ground;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance(image.getPixelAt(x, y), ground) > colourDistance(best, ground))
                best = image.getPixelAt(x, y);
    return best;
}
} // namespace test
