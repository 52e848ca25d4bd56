/*
 * Tests the interface-size menu in two ways. First, `build` gets the current percent and a
 * predicate that says which percents fit. Its items are copied into plain `Item` records so the
 * header, labels, ids, enabled flags and ticks can be compared with a table. Second, `isControl`
 * is checked against a table of the editor's components, each marked as a control or not. A value
 * box is put into typing mode first, so that its text editor exists as one of the cases.
 */
#include "editor/InterfaceSizeMenu.h"

#include "PluginProcessor.h"
#include "editor/EqDisplay.h"
#include "editor/PluginEditor.h"
#include "support/EditorChildren.h"
#include "support/KnobSlider.h"
#include "support/SettingsFile.h"
#include "ui/LabeledKnob.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Item
{
    juce::String text;
    int id;
    bool enabled, ticked, header;
};

// Walks the menu in order with `MenuItemIterator`, so index 0 is the section header and indices 1
// to 5 are the sizes from 100 % upward.
std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back({ i.text, i.itemID, i.isEnabled, i.isTicked, i.isSectionHeader });
    }
    return items;
}
} // namespace

TEST(InterfaceSizeMenu, ListsTheSizesWithTheCurrentTickedAndThoseTooLargeGreyedOut)
{
    // With 125 % current and a predicate that accepts up to 150, the 175 and 200 entries are
    // greyed out and only the 125 entry is ticked; the header makes six items in all.
    const auto items = itemsOf(InterfaceSizeMenu::build(125, [](int percent) { return percent <= 150; }));
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].text, "Interface size");
    EXPECT_TRUE(items[0].header);

    const struct
    {
        const char* text;
        int id;
        bool enabled, ticked;
    } expected[] = { { "100 %", 100, true, false },
                     { "125 %", 125, true, true },
                     { "150 %", 150, true, false },
                     { "175 %", 175, false, false },
                     { "200 %", 200, false, false } };
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(items[i + 1].text, expected[i].text);
        EXPECT_EQ(items[i + 1].id, expected[i].id);
        EXPECT_EQ(items[i + 1].enabled, expected[i].enabled);
        EXPECT_EQ(items[i + 1].ticked, expected[i].ticked);
        EXPECT_FALSE(items[i + 1].header);
    }

    // On a screen too small even for the design, 100 % stays on offer: there is nothing smaller.
    const auto tiny = itemsOf(InterfaceSizeMenu::build(100, [](int) { return false; }));
    EXPECT_TRUE(tiny[1].enabled);
    EXPECT_TRUE(tiny[1].ticked);
    // `tiny[2]` is the 125 % entry, which the predicate refuses like every other size.
    EXPECT_FALSE(tiny[2].enabled);
}

class InterfaceSizeMenuInEditor : public test::CleanSettings
{
};

TEST_F(InterfaceSizeMenuInEditor, ControlsKeepTheirClicksAndEverythingElseOpensTheMenu)
{
    ZeltoProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());

    const test::Children children(*editor);
    ASSERT_FALSE(children.knobs.empty());
    ASSERT_TRUE(children.display != nullptr && children.presetBox != nullptr && children.bypass != nullptr);
    auto* knob = children.knobs[0];
    auto* display = children.display;
    auto* valueBox = test::valueBoxOf(test::sliderOf(*knob));
    ASSERT_NE(valueBox, nullptr);
    // `showEditor` creates the value box's text editor, which the "value being typed" case needs
    // as a component; `hideEditor(true)` at the end discards it.
    valueBox->showEditor();
    ASSERT_NE(valueBox->getCurrentTextEditor(), nullptr);

    const struct
    {
        const char* what;
        const juce::Component* component;
        bool control;
    } cases[] = {
        { "knob", &test::sliderOf(*knob), true },
        { "value box", valueBox, true },
        { "value being typed", valueBox->getCurrentTextEditor(), true },
        { "preset selector", children.presetBox, true },
        { "bypass button", children.bypass, true },
        { "window background", editor.get(), false },
        { "response display", display, false },
        { "spectrum under the curve", display->getChildComponent(0), false },
        { "knob's frame", knob, false },
        { "knob caption", &knob->getCaption(), false },
    };
    // Controls keep their own clicks; every other component here, including a knob's frame and
    // caption, is expected to open the menu.
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceSizeMenu::isControl(*c.component, *editor), c.control) << c.what;
    valueBox->hideEditor(true);
}
