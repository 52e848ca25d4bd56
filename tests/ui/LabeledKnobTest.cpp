/*
 * Tests a LabeledKnob built on a fresh ZeltoProcessor's parameter tree: its caption styling, its
 * slider setup, the two-way link between slider and parameter, text entry, double-click reset and
 * layout. Each knob is made by id through the fixture, and each test then reaches the inner slider
 * through test::sliderOf and the parameter through test::setParam and test::getParam. A change on
 * either side is checked on the other, so each test relies on the attachment inside the knob to
 * carry values both ways.
 */
#include "ui/LabeledKnob.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "ui/KivLookAndFeel.h"
#include "ui/Theme.h"

#include "support/KnobSlider.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own processor, so parameter values moved in one test never reach the next.
class LabeledKnobTest : public ::testing::Test
{
protected:
    ZeltoProcessor processor;

    // Knobs made in a test body are destroyed when the body ends, before the fixture's processor
    // whose parameter tree they are attached to.
    std::unique_ptr<kiv::ui::LabeledKnob> makeKnob(const char* id, const char* caption = "MID G")
    {
        return std::make_unique<kiv::ui::LabeledKnob>(processor.apvts, id, caption);
    }

    // The style is checked again after each look and feel change below, so it has to be fixed on
    // the caption itself rather than resolved from whichever look and feel is active.
    static void expectCaptionStyle(const kiv::ui::LabeledKnob& knob)
    {
        const auto font = knob.getCaption().getFont();
        EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
        EXPECT_TRUE(font.isBold());
        EXPECT_EQ(font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_EQ(knob.getCaption().findColour(juce::Label::textColourId),
                  kiv::ui::mutableTheme().textSecondary);
    }
};
} // namespace

TEST_F(LabeledKnobTest, ConstructionSettings)
{
    auto knob = makeKnob(Params::bellGain, "MID G");
    EXPECT_EQ(knob->getCaption().getText(), "MID G");
    EXPECT_EQ(knob->getCaption().getJustificationType(), juce::Justification(juce::Justification::centred));
    expectCaptionStyle(*knob);

    EXPECT_EQ(test::sliderOf(*knob).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ(test::sliderOf(*knob).getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(test::sliderOf(*knob).isTextBoxEditable());
    EXPECT_EQ(test::sliderOf(*knob).getTextBoxWidth(), 72);
    EXPECT_EQ(test::sliderOf(*knob).getTextBoxHeight(), 16);
    const auto rotary = test::sliderOf(*knob).getRotaryParameters();
    // 1.2 pi to 2.8 pi is the same range the look and feel tests draw with, leaving a gap at the
    // bottom of the knob.
    EXPECT_FLOAT_EQ(rotary.startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ(rotary.endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
    EXPECT_TRUE(rotary.stopAtEnd);

    // The slider takes the parameter's range from the attachment.
    EXPECT_DOUBLE_EQ(test::sliderOf(*knob).getMinimum(), -15.0);
    EXPECT_DOUBLE_EQ(test::sliderOf(*knob).getMaximum(), 15.0);
}

TEST_F(LabeledKnobTest, SliderFollowsTheParameter)
{
    auto knob = makeKnob(Params::bellGain);
    test::setParam(processor.apvts, Params::bellGain, 6.5f);
    EXPECT_NEAR(test::sliderOf(*knob).getValue(), 6.5, 1e-4);

    auto hp = makeKnob(Params::hpFreq, "HP");
    test::setParam(processor.apvts, Params::hpFreq, 120.0f);
    EXPECT_NEAR(test::sliderOf(*hp).getValue(), 120.0, 1e-3);
}

TEST_F(LabeledKnobTest, ParameterFollowsTheSlider)
{
    auto knob = makeKnob(Params::bellQ, "MID Q");
    // A synchronous notification lets the attachment write the parameter before the next line
    // reads it.
    test::sliderOf(*knob).setValue(2.5, juce::sendNotificationSync);
    EXPECT_NEAR(test::getParam(processor.apvts, Params::bellQ), 2.5f, 1e-4f);

    auto gain = makeKnob(Params::lsGain, "LOW G");
    test::sliderOf(*gain).setValue(-7.3, juce::sendNotificationSync);
    EXPECT_NEAR(test::getParam(processor.apvts, Params::lsGain), -7.3f, 1e-4f);
}

TEST_F(LabeledKnobTest, ValueBoxUsesTheParameterText)
{
    const struct
    {
        const char* id;
        const char* typed;
        float expectedValue;
        const char* shown;
    } cases[] = {
        { Params::bellGain, "-4.5", -4.5f, "-4.5 dB" },
        { Params::hsGain, "3.2 dB", 3.2f, "3.2 dB" },
        { Params::bellFreq, "2500", 2500.0f, "2.5 kHz" },
        { Params::hpFreq, "80", 80.0f, "80 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto knob = makeKnob(c.id);
        auto* box = test::valueBoxOf(test::sliderOf(*knob));
        ASSERT_NE(box, nullptr);

        box->showEditor();
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed, false);
        // Passing false keeps the typed contents, so hiding the editor commits the text to the
        // slider.
        box->hideEditor(false);

        EXPECT_NEAR(test::getParam(processor.apvts, c.id), c.expectedValue, 1e-3f);
        EXPECT_EQ(box->getText(), c.shown);
    }
}

TEST_F(LabeledKnobTest, DoubleClickReturnsToTheDefault)
{
    const struct
    {
        const char* id;
        float moved;
        float defaultValue;
    } cases[] = { { Params::bellGain, 9.0f, 0.0f },
                  { Params::lsFreq, 300.0f, 120.0f },
                  { Params::bellQ, 4.0f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto knob = makeKnob(c.id);
        // With 81 x 140 the slider gets 0, 16, 81, 124 (see the layout test), so its centre lies
        // inside a real area.
        knob->setBounds(0, 0, 81, 140);
        test::setParam(processor.apvts, c.id, c.moved);
        ASSERT_NEAR(test::sliderOf(*knob).getValue(), c.moved, 1e-3);

        const auto centre = test::sliderOf(*knob).getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // The click count is 2, and the handler is called directly, so no message loop or desktop
        // dispatch is needed.
        const juce::MouseEvent doubleClick(juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                           juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                           &test::sliderOf(*knob), &test::sliderOf(*knob), now, centre, now,
                                           2, false);
        test::sliderOf(*knob).mouseDoubleClick(doubleClick);

        EXPECT_NEAR(test::getParam(processor.apvts, c.id), c.defaultValue, 1e-3f);
    }
}

TEST_F(LabeledKnobTest, CaptionKeepsItsStyleUnderAnyLookAndFeel)
{
    juce::LookAndFeel_V4 loud;
    loud.setColour(juce::Label::textColourId, juce::Colours::red);
    kiv::ui::KivLookAndFeel kiv;

    auto knob = makeKnob(Params::lsGain, "LOW G");
    // The knob's own look and feel asks for red text; the caption must still show textSecondary.
    knob->setLookAndFeel(&loud);
    expectCaptionStyle(*knob);

    juce::Component parent;
    parent.addAndMakeVisible(*knob);
    // Clearing the knob's own look and feel makes it inherit the parent's, which is switched
    // between both kinds next.
    knob->setLookAndFeel(nullptr);
    parent.setLookAndFeel(&kiv);
    expectCaptionStyle(*knob);
    parent.setLookAndFeel(&loud);
    expectCaptionStyle(*knob);

    parent.setLookAndFeel(nullptr);
}

TEST_F(LabeledKnobTest, LayoutGivesTheCaptionAtMostSixteenPixels)
{
    const struct
    {
        int width, height;
        juce::Rectangle<int> label, slider;
    } cases[] = {
        { 81, 140, { 0, 0, 81, 16 }, { 0, 16, 81, 124 } },
        { 60, 40, { 0, 0, 60, 16 }, { 0, 16, 60, 24 } },
        { 60, 10, { 0, 0, 60, 10 }, { 0, 10, 60, 0 } },
        { 60, 0, { 0, 0, 60, 0 }, { 0, 0, 60, 0 } },
    };

    // One knob is resized in place through every case, so each setSize must redo the layout: the
    // caption takes the top min(16, height) pixels and the slider the rest, e.g. height 10 gives
    // the caption 10 and the slider 0.
    auto knob = makeKnob(Params::hsFreq, "HIGH F");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        knob->setSize(c.width, c.height);
        EXPECT_EQ(knob->getCaption().getBounds(), c.label);
        EXPECT_EQ(test::sliderOf(*knob).getBounds(), c.slider);
    }
}
