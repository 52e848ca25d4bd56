#pragma once

#include "PumpUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace test
{
/** Real mouse input, as the windowing system delivers it to a window: through the window's
    peer, so JUCE's own hit-testing and coordinate transforms decide which component gets it. */
class Pointer
{
public:
    explicit Pointer(juce::Component& window)
        : peer(*window.getPeer())
    {
        pause();
    }

    void press(juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        send(at, {});
        send(at, button);
    }
    void dragTo(juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        send(at, button);
    }
    void release(juce::Point<float> at) { send(at, {}); }

    void click(juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        press(at, button);
        release(at);
        pause();
    }
    void rightClick(juce::Point<float> at) { click(at, juce::ModifierKeys::rightButtonModifier); }

    void doubleClick(juce::Point<float> at)
    {
        press(at);
        release(at);
        press(at);
        release(at);
        pause();
    }

    void wheel(juce::Point<float> at, float deltaY)
    {
        send(at, {});
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        peer.handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at, nextTime(), details);
        pause();
    }

private:
    juce::ComponentPeer& peer;

    void send(juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                              juce::MouseInputSource::defaultPressure,
                              juce::MouseInputSource::defaultOrientation, nextTime());
    }

    // One clock for every pointer of the process, so that two clicks are a double-click only
    // where a test means them to be.
    static juce::int64& clock()
    {
        static juce::int64 now = juce::Time::currentTimeMillis();
        return now;
    }
    static juce::int64 nextTime() { return clock() += 20; }
    static void pause() { clock() += 1000; }
};

/** One entry of an open popup menu, as its accessibility interface shows it. */
struct MenuEntry
{
    juce::String text;
    bool enabled = false;
    bool ticked = false;
    juce::Component* component = nullptr;
};

/** The popup menu that is open on the desktop, or nullptr. */
inline juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent(i);
        if (window != nullptr && window->isVisible())
            for (auto* child : window->getChildren())
                if (auto* handler = child->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    return window;
    }
    return nullptr;
}

/** The entries of a menu from top to bottom; greyed-out entries cannot be chosen. */
inline std::vector<MenuEntry> menuEntries(juce::Component& menu)
{
    std::vector<MenuEntry> entries;
    for (auto* child : menu.getChildren())
        if (auto* handler = child->getAccessibilityHandler())
            entries.push_back({ handler->getTitle(),
                                handler->getActions().contains(juce::AccessibilityActionType::press),
                                handler->getCurrentState().isChecked(), child });
    return entries;
}

/** Chooses an entry as a click on it would. The menu's result arrives as a message: pump until
    what the choice does has happened. */
inline bool chooseMenuEntry(juce::Component& menu, const juce::String& text)
{
    for (const auto& entry : menuEntries(menu))
        if (entry.text == text && entry.enabled)
        {
            entry.component->getAccessibilityHandler()->getActions().invoke(
                juce::AccessibilityActionType::press);
            return true;
        }
    return false;
}

/** Closes every open menu and lets their windows go. */
inline void dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil([] { return findOpenMenu() == nullptr; });
}
} // namespace test
