#include "ui/KivLookAndFeel.h"
#include "ui/Theme.h"

#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float startAngle = 1.2f * pi; // JUCE's default rotary range, which the knobs keep
constexpr float endAngle = 2.8f * pi;

// A ground colour that the knob never uses, so "nothing drawn" is visible.
const juce::Colour ground(0xff0000ff);

const juce::Colour trackColour = kiv::ui::mutableTheme().track;
const juce::Colour accentColour = kiv::ui::mutableTheme().accent;
const juce::Colour pointerColour = kiv::ui::mutableTheme().accentBright;
// The body is the raised panel lightened a little; the worked example gives its value.
const juce::Colour bodyColour(0xff2e2e32);

/** Geometry of the 100 x 100 worked example. */
constexpr float centre = 50.0f;
constexpr float arcRadius = 40.48f;
constexpr float bodyRadius = 32.032f;

juce::Point<float> polar(float cx, float cy, float radius, float angle)
{
    // Rotary angles run clockwise from 12 o'clock.
    return { cx + radius * std::sin(angle), cy - radius * std::cos(angle) };
}

juce::Image drawKnob(int width, int height, float sliderPos)
{
    kiv::ui::KivLookAndFeel lnf;
    juce::Slider slider;
    auto image = test::filledImage(width, height, ground);
    juce::Graphics g(image);
    lnf.drawRotarySlider(g, 0, 0, width, height, sliderPos, startAngle, endAngle, slider);
    return image;
}

juce::String probe(const juce::Image& image, juce::Point<float> p)
{
    return test::pixelHex(image, p.x, p.y);
}
} // namespace

TEST(KivLookAndFeel, ColourTableAfterConstruction)
{
    const auto& t = kiv::ui::mutableTheme();
    const struct
    {
        int id;
        juce::Colour expected;
    } table[] = {
        { juce::ResizableWindow::backgroundColourId, t.background },
        { juce::Slider::textBoxTextColourId, t.textPrimary },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Label::textColourId, t.textPrimary },
        { juce::ComboBox::backgroundColourId, t.background },
        { juce::ComboBox::textColourId, t.textPrimary },
        { juce::ComboBox::outlineColourId, t.outline },
        { juce::ComboBox::arrowColourId, t.accent },
        { juce::PopupMenu::backgroundColourId, t.panel },
        { juce::PopupMenu::highlightedBackgroundColourId, t.accent.withAlpha(0.25f) },
        { juce::TextButton::buttonColourId, t.panel },
        { juce::TextButton::buttonOnColourId, t.accent },
        { juce::TextButton::textColourOffId, t.textSecondary },
        { juce::TextButton::textColourOnId, t.background },
    };

    kiv::ui::KivLookAndFeel lnf;
    for (const auto& row : table)
    {
        SCOPED_TRACE(juce::String::toHexString(row.id).toStdString());
        EXPECT_EQ(lnf.findColour(row.id).getARGB(), row.expected.getARGB());
    }
}

TEST(KivLookAndFeel, WorkedExampleLayersAtHalfTravel)
{
    const auto image = drawKnob(100, 100, 0.5f);

    // The value arc runs from the start angle to 12 o'clock; the track shows beyond it.
    EXPECT_EQ(probe(image, polar(centre, centre, arcRadius, 1.6f * pi)), test::hex(accentColour));
    EXPECT_EQ(probe(image, polar(centre, centre, arcRadius, 2.5f * pi)), test::hex(trackColour));
    EXPECT_EQ(probe(image, { centre, centre }), test::hex(bodyColour));

    // The glow reaches past the knob's radius (44) along the value arc only, at a quarter of the accent.
    const auto glowPoint = polar(centre, centre, 45.5f, 1.6f * pi);
    const auto expectedGlow = ground.overlaidWith(accentColour.withAlpha(0.25f));
    EXPECT_LE(test::colourDistance(image.getPixelAt((int)glowPoint.x, (int)glowPoint.y), expectedGlow), 3);
    EXPECT_EQ(probe(image, polar(centre, centre, 46.0f, 2.5f * pi)), test::hex(ground));

    // The rim sits on the body's edge, outside it lies the ring between body and track.
    EXPECT_EQ(probe(image, polar(centre, centre, bodyRadius + 3.0f, 2.5f * pi)), test::hex(ground));
}

TEST(KivLookAndFeel, PointerFollowsThePosition)
{
    const struct
    {
        float sliderPos;
        float angle;
    } cases[] = { { 0.0f, startAngle }, { 0.5f, 2.0f * pi }, { 1.0f, endAngle } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sliderPos);
        const auto image = drawKnob(100, 100, c.sliderPos);

        // Along the pointer's angle, from 0.4 to 0.88 of the body radius, lies the pointer ...
        for (float r : { 0.5f, 0.64f, 0.78f })
            EXPECT_EQ(probe(image, polar(centre, centre, r * bodyRadius, c.angle)), test::hex(pointerColour));
        // ... and not towards the centre or along the other positions' angles.
        EXPECT_EQ(probe(image, polar(centre, centre, 0.2f * bodyRadius, c.angle)), test::hex(bodyColour));
        for (const auto& other : cases)
            if (other.angle != c.angle)
            {
                EXPECT_EQ(probe(image, polar(centre, centre, 0.64f * bodyRadius, other.angle)),
                          test::hex(bodyColour));
            }
    }
}

TEST(KivLookAndFeel, ValueArcSpansFromStartToPosition)
{
    const auto empty = drawKnob(100, 100, 0.0f);
    const auto full = drawKnob(100, 100, 1.0f);
    for (float angle : { 1.5f * pi, 2.0f * pi, 2.5f * pi })
    {
        SCOPED_TRACE(angle);
        EXPECT_EQ(probe(empty, polar(centre, centre, arcRadius, angle)), test::hex(trackColour));
        EXPECT_EQ(probe(full, polar(centre, centre, arcRadius, angle)), test::hex(accentColour));
    }
    // The gap at the bottom between the ends of the track stays empty.
    EXPECT_EQ(probe(full, polar(centre, centre, arcRadius, pi)), test::hex(ground));
}

TEST(KivLookAndFeel, NonSquareAreaDrawsACentredCircle)
{
    const auto image = drawKnob(160, 100, 0.5f);
    const float cx = 80.0f, cy = 50.0f; // radius stays 44: the smaller side less 12

    EXPECT_EQ(probe(image, { cx, cy }), test::hex(bodyColour));
    EXPECT_EQ(probe(image, polar(cx, cy, arcRadius, 2.5f * pi)), test::hex(trackColour));
    EXPECT_EQ(probe(image, polar(cx, cy, arcRadius, 1.6f * pi)), test::hex(accentColour));
    // A stretched ellipse would reach here; a circle does not.
    EXPECT_EQ(probe(image, { cx + 60.0f, cy }), test::hex(ground));
    EXPECT_EQ(probe(image, { cx - 60.0f, cy - 10.0f }), test::hex(ground));
    EXPECT_EQ(test::countPixels(image, { 0, 0, 30, 100 }, ground), 30 * 100);
}

TEST(KivLookAndFeel, TinyAreasDrawNothing)
{
    for (auto size : { juce::Point<int>(12, 12), juce::Point<int>(100, 12), juce::Point<int>(12, 100),
                       juce::Point<int>(5, 5) })
    {
        SCOPED_TRACE(size.toString().toStdString());
        for (float pos : { 0.0f, 0.5f, 1.0f })
        {
            const auto image = drawKnob(size.x, size.y, pos);
            EXPECT_EQ(test::countPixels(image, image.getBounds(), ground), size.x * size.y);
        }
    }
}

TEST(KivLookAndFeel, SliderStateDoesNotChangeTheDrawing)
{
    kiv::ui::KivLookAndFeel lnf;
    auto drawWith = [&](juce::Slider& slider)
    {
        auto image = test::filledImage(100, 100, ground);
        juce::Graphics g(image);
        lnf.drawRotarySlider(g, 0, 0, 100, 100, 0.3f, startAngle, endAngle, slider);
        return image;
    };

    juce::Slider plain;
    juce::Slider changed;
    changed.setEnabled(false);
    changed.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    changed.setColour(juce::Slider::thumbColourId, juce::Colours::green);

    const auto a = drawWith(plain);
    const auto b = drawWith(changed);
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}
