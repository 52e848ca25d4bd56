// The editor drawn at the interface sizes the user can choose: the same layout, larger, drawn at
// the higher resolution, hit where it is drawn, remembered for the next window, and combined
// with a host's own scale without leaving the screen.
#include "editor/PluginEditor.h"

#include "Params.h"
#include "PluginProcessor.h"
#include "editor/EqDisplay.h"
#include "editor/InterfaceSize.h"
#include "editor/UserSettings.h"
#include "ui/LabeledKnob.h"
#include "ui/Theme.h"

#include "EditorScreenshot.h"
#include "support/EditorChildren.h"
#include "support/HeaderTexts.h"
#include "support/KnobSlider.h"
#include "support/MouseAndMenus.h"
#include "support/ProcessorFixture.h"
#include "support/Render.h"
#include "support/SettingsFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int designWidth = 860, designHeight = 520;

/** Where a point of the 860 x 520 design lands at a size: the pixel under its centre. */
juce::Point<int> at(int percent, float x, float y)
{
    const float s = static_cast<float>(percent) / 100.0f;
    return { static_cast<int>(std::floor((x + 0.5f) * s)), static_cast<int>(std::floor((y + 0.5f) * s)) };
}

juce::Rectangle<int> scaled(int percent, juce::Rectangle<int> r)
{
    return (r.toFloat() * (static_cast<float>(percent) / 100.0f)).getSmallestIntegerContainer();
}

/** What a plug-in host or the Standalone app does with the editor: a window on the desktop that
    holds it and takes the size of the editor as drawn, a host's scale included. */
class HostWindow : public juce::Component, private juce::ComponentListener
{
public:
    explicit HostWindow(juce::Component& e)
        : editor(e)
    {
        addAndMakeVisible(editor);
        editor.addComponentListener(this);
        follow();
        setTopLeftPosition(0, 0);
        addToDesktop(0);
        setVisible(true);
        toFront(true);
    }

    ~HostWindow() override
    {
        editor.removeComponentListener(this);
        removeChildComponent(&editor);
    }

private:
    juce::Component& editor;

    void componentMovedOrResized(juce::Component&, bool, bool) override { follow(); }
    void follow()
    {
        const auto drawn = getLocalArea(&editor, editor.getLocalBounds());
        setSize(drawn.getWidth(), drawn.getHeight());
    }
};

using test::Children;

/** Centre of knob i's dial in the design: below the 16 px caption, above the 16 px value box. */
juce::Point<float> dialCentre(int i)
{
    return { 23.0f + 91.0f * static_cast<float>(i) + 40.5f, 307.0f + 16.0f + 54.0f };
}

juce::Point<float> valueBoxCentre(int i)
{
    return { 23.0f + 91.0f * static_cast<float>(i) + 40.5f, 307.0f + 140.0f - 8.0f };
}

class ScaledEditorTest : public test::CleanSettings
{
protected:
    ZeltoProcessor processor;

    void SetUp() override
    {
        test::CleanSettings::SetUp();
        juce::PopupMenu::dismissAllActiveMenus();
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(display->userArea.getWidth() >= 1720 && display->userArea.getHeight() >= 1040)
            << "The editor at 200 % needs a screen of 1720 x 1040, this one is "
            << display->userArea.toString()
            << "; run under xvfb-run -s \"-screen 0 1920x1200x24\" as the Makefile does.";
    }

    void TearDown() override
    {
        test::dismissMenus();
        test::CleanSettings::TearDown();
    }

    std::unique_ptr<ZeltoEditor> open()
    {
        return std::unique_ptr<ZeltoEditor>(dynamic_cast<ZeltoEditor*>(processor.createEditor()));
    }
};

} // namespace

TEST_F(ScaledEditorTest, OpensAtTheRememberedSize)
{
    const struct
    {
        const char* what;
        bool file;
        std::string content;
        int percent;
    } cases[] = {
        { "no settings file", false, "", 100 },
        { "125 %", true, test::settingsXml("interfaceSize", "125"), 125 },
        { "150 %", true, test::settingsXml("interfaceSize", "150"), 150 },
        { "175 %", true, test::settingsXml("interfaceSize", "175"), 175 },
        { "200 %", true, test::settingsXml("interfaceSize", "200"), 200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UserSettings::file().deleteFile();
        if (c.file)
        {
            ASSERT_TRUE(test::writeSettings(c.content));
        }

        auto editor = open();
        EXPECT_EQ(editor->getInterfaceSize(), c.percent);
        EXPECT_EQ(editor->getWidth(), designWidth * c.percent / 100);
        EXPECT_EQ(editor->getHeight(), designHeight * c.percent / 100);
        EXPECT_FALSE(editor->isResizable());

        // The children keep the design's layout and are drawn scaled by it.
        const Children children(*editor);
        ASSERT_NE(children.display, nullptr);
        EXPECT_EQ(children.display->getBounds(), juce::Rectangle<int>(18, 80, 824, 210));
        EXPECT_EQ(children.display->getBoundsInParent(), scaled(c.percent, { 18, 80, 824, 210 }));
        EXPECT_EQ(children.bypass->getBoundsInParent(), scaled(c.percent, { 754, 30, 84, 32 }));
        EXPECT_EQ(children.knobs[8]->getBoundsInParent(), scaled(c.percent, { 23 + 91 * 8, 307, 81, 140 }));
    }
}

TEST_F(ScaledEditorTest, LayoutIsTheSameAtEverySizeOnlyLarger)
{
    const auto& theme = kiv::ui::mutableTheme();
    const auto original = screenshot::renderEditorPlayingNoise(1, 100);

    for (const int percent : { 150, 200 })
    {
        SCOPED_TRACE(juce::String(percent) + " %");
        const auto image = screenshot::renderEditorPlayingNoise(1, percent);
        ASSERT_EQ(image.getWidth(), designWidth * percent / 100);
        ASSERT_EQ(image.getHeight(), designHeight * percent / 100);
        const float area = static_cast<float>(percent * percent) / 10000.0f;

        // Background where nothing else is drawn.
        for (auto p : { juce::Point<float>(2, 2), juce::Point<float>(430, 70), juce::Point<float>(850, 500),
                        juce::Point<float>(430, 470) })
        {
            const auto q = at(percent, p.x, p.y);
            EXPECT_EQ(test::hex(image.getPixelAt(q.x, q.y)), test::hex(theme.background)) << p.toString();
        }

        // Header texts in their places and colours.
        for (const auto& t : test::headerTexts(theme))
        {
            SCOPED_TRACE(t.area.toString().toStdString());
            EXPECT_GE(test::countPixels(image, scaled(percent, t.area), t.colour, 10),
                      static_cast<int>(static_cast<float>(t.minPixels) * area));
        }

        // Knob bodies at the centres of the dials.
        for (int i = 0; i < 9; ++i)
        {
            SCOPED_TRACE(i);
            const auto c = at(percent, dialCentre(i).x, dialCentre(i).y);
            EXPECT_EQ(test::hex(image.getPixelAt(c.x, c.y)), "ff2e2e32");
        }

        // The spectrum panel's rounded corners, its inside, and the noise in its lower half.
        for (auto p : { juce::Point<float>(18, 80), juce::Point<float>(841, 80) })
        {
            const auto q = at(percent, p.x, p.y);
            EXPECT_EQ(test::hex(image.getPixelAt(q.x, q.y)), test::hex(theme.background)) << p.toString();
        }
        for (auto p : { juce::Point<float>(24, 86), juce::Point<float>(30, 120) })
        {
            const auto q = at(percent, p.x, p.y);
            EXPECT_EQ(test::hex(image.getPixelAt(q.x, q.y)), test::hex(theme.panel)) << p.toString();
        }
        const auto lower = at(percent, 430, 260);
        EXPECT_GT(test::colourDistance(image.getPixelAt(lower.x, lower.y), theme.panel), 4);

        // Every pixel of the design against the same spot of the larger image: apart from the
        // edges of text and strokes, which are drawn afresh at each size, they agree.
        int differing = 0;
        for (int y = 0; y < designHeight; ++y)
            for (int x = 0; x < designWidth; ++x)
            {
                const auto q = at(percent, static_cast<float>(x), static_cast<float>(y));
                if (test::colourDistance(original.getPixelAt(x, y), image.getPixelAt(q.x, q.y)) > 60)
                    ++differing;
            }
        EXPECT_LT(differing, designWidth * designHeight * 2 / 100);
    }
}

TEST_F(ScaledEditorTest, TextIsDrawnAtTheHigherResolutionNotStretched)
{
    // In the title, count the solid pixels of the letters and the partly covered ones at their
    // edges. Drawn afresh at twice the size, a letter's area grows four times and its outline
    // only twice, so the share of edge pixels halves; a stretched picture keeps (or, smoothed,
    // raises) it.
    const auto& theme = kiv::ui::mutableTheme();
    const auto edgeShare = [&](const juce::Image& image, int percent)
    {
        const auto title = scaled(percent, { 20, 28, 360, 30 });
        const int solid = test::countPixels(image, title, theme.textPrimary, 12);
        const int ground = test::countPixels(image, title, theme.background, 12);
        const int edge = title.getWidth() * title.getHeight() - solid - ground;
        EXPECT_GT(solid, 0);
        return static_cast<double>(edge) / static_cast<double>(solid);
    };

    auto editor = open();
    const double at100 = edgeShare(test::render(*editor), 100);
    for (const auto quality : { juce::Graphics::lowResamplingQuality, juce::Graphics::highResamplingQuality })
    {
        const auto stretched = test::render(*editor).rescaled(designWidth * 2, designHeight * 2, quality);
        EXPECT_GT(edgeShare(stretched, 200), 0.9 * at100) << "the measure tells a stretched picture apart";
    }

    editor->setInterfaceSize(150);
    EXPECT_LT(edgeShare(test::render(*editor), 150), 0.85 * at100);
    editor->setInterfaceSize(200);
    EXPECT_LT(edgeShare(test::render(*editor), 200), 0.8 * at100);
}

TEST_F(ScaledEditorTest, BackAt100EveryPixelIsAsBefore)
{
    auto untouched = open();
    const auto before = test::render(*untouched);

    auto editor = open();
    editor->setInterfaceSize(200);
    editor->setInterfaceSize(100);
    EXPECT_EQ(editor->getWidth(), designWidth);
    for (auto* child : editor->getChildren())
        EXPECT_FALSE(child->isTransformed());

    const auto after = test::render(*editor);
    int differing = 0;
    for (int y = 0; y < designHeight; ++y)
        for (int x = 0; x < designWidth; ++x)
            differing += before.getPixelAt(x, y) != after.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(ScaledEditorTest, MouseHitsWhatIsDrawnAt200)
{
    // The same drag, measured against the knob as drawn, turns the knob as far at 200 % as at
    // 100 %; the wheel turns it by the same step; no other knob moves.
    const auto turnKnob = [](int percent, int knob, float designPixels, float wheel)
    {
        ZeltoProcessor p;
        std::unique_ptr<ZeltoEditor> editor(dynamic_cast<ZeltoEditor*>(p.createEditor()));
        editor->setInterfaceSize(percent);
        HostWindow window(*editor);
        test::Pointer pointer(window);
        const float s = static_cast<float>(percent) / 100.0f;
        const auto value = [&](const char* id) { return p.apvts.getParameter(id)->getValue(); };
        std::vector<float> before;
        for (auto* id : Params::filterIds)
            before.push_back(value(id));
        const auto id = Params::filterIds[static_cast<size_t>(knob)];

        const auto from = dialCentre(knob) * s;
        pointer.press(from);
        for (int step = 1; step <= 4; ++step)
            pointer.dragTo(from.translated(0.0f, -designPixels * s * static_cast<float>(step) / 4.0f));
        pointer.release(from.translated(0.0f, -designPixels * s));
        const float dragged = value(id) - before[static_cast<size_t>(knob)];

        const float beforeWheel = value(id);
        pointer.wheel(from, wheel);
        const float wheeled = value(id) - beforeWheel;

        for (size_t i = 0; i < 9; ++i)
            if (static_cast<int>(i) != knob)
            {
                EXPECT_EQ(value(Params::filterIds[i]), before[i])
                    << Params::filterIds[i] << " moved at " << percent;
            }
        return std::make_pair(dragged, wheeled);
    };

    const auto at100 = turnKnob(100, 4, 30.0f, -0.2f);
    const auto at200 = turnKnob(200, 4, 30.0f, -0.2f);
    EXPECT_GT(at100.first, 0.05f);
    EXPECT_NEAR(at200.first, at100.first, 1e-4f);
    EXPECT_LT(at100.second, -0.01f);
    EXPECT_NEAR(at200.second, at100.second, 1e-4f);

    auto editor = open();
    editor->setInterfaceSize(200);
    HostWindow window(*editor);
    ASSERT_EQ(window.getWidth(), 1720);
    test::Pointer pointer(window);
    const Children children(*editor);

    // The bypass button, where it is drawn at 200 % (design 754, 30, 84 x 32).
    const auto bypassAt = juce::Point<float>(754 + 42, 30 + 16) * 2.0f;
    pointer.click(bypassAt);
    EXPECT_EQ(test::getParam(processor.apvts, Params::bypass), 1.0f);
    EXPECT_TRUE(children.bypass->getToggleState());
    pointer.click(bypassAt);
    EXPECT_EQ(test::getParam(processor.apvts, Params::bypass), 0.0f);

    // Double-click on MID G: back to its default.
    test::setParam(processor.apvts, Params::bellGain, 7.5f);
    pointer.doubleClick(dialCentre(4) * 2.0f);
    EXPECT_NEAR(test::getParam(processor.apvts, Params::bellGain), 0.0f, 1e-4f);

    // A value typed into HIGH G's value box.
    auto* valueBox = test::valueBoxOf(test::sliderOf(*children.knobs[7]));
    ASSERT_NE(valueBox, nullptr);
    pointer.click(valueBoxCentre(7) * 2.0f);
    ASSERT_NE(valueBox->getCurrentTextEditor(), nullptr) << "a click on the value box opens it for typing";
    valueBox->getCurrentTextEditor()->setText("-6", false);
    valueBox->hideEditor(false);
    EXPECT_NEAR(test::getParam(processor.apvts, Params::hsGain), -6.0f, 1e-3f);

    // The preset selector opens its menu, drawn at 200 %, and a choice applies the program.
    // A combo box opens its menu in a message of its own.
    pointer.click(juce::Point<float>(604 + 71, 32 + 14) * 2.0f);
    ASSERT_TRUE(test::pumpUntil([] { return test::findOpenMenu() != nullptr; }));
    auto* menu = test::findOpenMenu();
    EXPECT_NEAR(menu->getDesktopScaleFactor(), 2.0f, 1e-3f);
    ASSERT_TRUE(test::chooseMenuEntry(*menu, "De-Mud"));
    EXPECT_TRUE(test::pumpUntil([this] { return processor.getCurrentProgram() == 3; }));
}

TEST_F(ScaledEditorTest, RightClickMenuChoosesAndRemembersTheSize)
{
    {
        auto editor = open();
        HostWindow window(*editor);
        test::Pointer pointer(window);

        // On a control, a right-click is the control's own: no menu.
        for (auto p : { dialCentre(2), juce::Point<float>(796, 46) })
        {
            pointer.rightClick(p);
            EXPECT_EQ(test::findOpenMenu(), nullptr) << p.toString();
            test::dismissMenus();
        }

        // On the header's empty middle: the menu, with 100 % ticked and every size on offer.
        pointer.rightClick({ 430, 40 });
        auto* menu = test::findOpenMenu();
        ASSERT_NE(menu, nullptr);
        const auto entries = test::menuEntries(*menu);
        ASSERT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries[0].text, "Interface size");
        const char* sizes[] = { "100 %", "125 %", "150 %", "175 %", "200 %" };
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(entries[i + 1].text, sizes[i]);
            EXPECT_TRUE(entries[i + 1].enabled) << sizes[i];
            EXPECT_EQ(entries[i + 1].ticked, i == 0) << sizes[i];
        }

        ASSERT_TRUE(test::chooseMenuEntry(*menu, "150 %"));
        EXPECT_TRUE(test::pumpUntil([&] { return editor->getInterfaceSize() == 150; }));
        EXPECT_EQ(window.getWidth(), 1290);
        EXPECT_EQ(window.getHeight(), 780);
        EXPECT_EQ(UserSettings::loadInterfaceSize(), 150);

        // On the response display at 150 %: the menu is drawn at 150 % too, 150 % ticked.
        pointer.rightClick(juce::Point<float>(300, 150) * 1.5f);
        menu = test::findOpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_NEAR(menu->getDesktopScaleFactor(), 1.5f, 1e-3f);
        EXPECT_TRUE(test::menuEntries(*menu)[3].ticked);
        test::dismissMenus();
    }

    // The next window opens at the chosen size, on another processor as well.
    auto editor = open();
    EXPECT_EQ(editor->getWidth(), 1290);
    ZeltoProcessor another;
    std::unique_ptr<juce::AudioProcessorEditor> other(another.createEditor());
    EXPECT_EQ(other->getHeight(), 780);
    // The plug-in's own state knows nothing of it.
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    EXPECT_FALSE(state.toString().contains("interface"));
}

TEST_F(ScaledEditorTest, HostScaleCombinesWithTheChosenSizeWithinTheScreen)
{
    // Worked out by hand for the test screen of 1920 x 1200 and a chosen 150 %: at a host scale of
    // 1.25, 175 % would still fit (1882 x 1138) and 200 % not (2150 wide); at 2, only 100 % fits.
    const struct
    {
        float hostScale;
        int percent;
        juce::Rectangle<int> window;
        bool offered[5]; // 100 % to 200 %
    } cases[] = {
        { 1.25f, 150, { 1613, 975 }, { true, true, true, true, false } },
        { 2.0f, 100, { 1720, 1040 }, { true, false, false, false, false } },
        { 1.0f, 150, { 1290, 780 }, { true, true, true, true, true } },
    };

    ASSERT_TRUE(test::writeSettings(test::settingsXml("interfaceSize", "150")));
    auto editor = open();
    HostWindow window(*editor);
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getScreenBounds());
    ASSERT_EQ(display->userArea, juce::Rectangle<int>(1920, 1200)) << "the cases below are for this screen";

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hostScale);
        // As JUCE's VST3 wrapper applies a host's content scale: the new scale, then the editor's
        // bounds as they were.
        const auto before = editor->getBounds();
        editor->setScaleFactor(c.hostScale);
        editor->setBounds(before);
        EXPECT_TRUE(test::pumpUntil([&] { return window.getLocalBounds() == c.window; }))
            << window.getBounds().toString();

        EXPECT_EQ(editor->getInterfaceSize(), c.percent);
        EXPECT_EQ(editor->getWidth(), designWidth * c.percent / 100);
        // The host's scale stays the editor's own transform; the chosen size is inside it.
        EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(c.hostScale));

        // The menu greys out what would not fit, and is drawn at both scales together.
        const float drawingScale = c.hostScale * static_cast<float>(c.percent) / 100.0f;
        test::Pointer pointer(window);
        pointer.rightClick(juce::Point<float>(430, 40) * drawingScale);
        auto* menu = test::findOpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_NEAR(menu->getDesktopScaleFactor(), drawingScale, 1e-3f);
        const auto entries = test::menuEntries(*menu);
        ASSERT_EQ(entries.size(), 6u);
        for (size_t i = 0; i < 5; ++i)
        {
            const int size = InterfaceSize::choices[i];
            EXPECT_EQ(entries[i + 1].enabled, c.offered[i]) << size;
            EXPECT_EQ(entries[i + 1].ticked, size == c.percent) << size;
        }
        test::dismissMenus();
    }
}
