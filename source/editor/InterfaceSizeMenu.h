#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "Interface size" menu: a context click (right-click) anywhere in a window that is not on
    one of its controls offers the sizes of InterfaceSize, with the current one ticked and those
    too large for the screen greyed out. */
class InterfaceSizeMenu : private juce::MouseListener
{
public:
    struct Callbacks
    {
        std::function<int()> currentSize;    // ticked
        std::function<bool(int)> fits;       // greyed out where false
        std::function<void(int)> sizeChosen; // called with the size picked
    };

    /** Listens to `window` and to everything in it, for as long as this object lives. */
    InterfaceSizeMenu(juce::Component& window, Callbacks callbacks);
    ~InterfaceSizeMenu() override;

    /** The menu as it opens: the heading, then one item per size, with the size as its ID. */
    static juce::PopupMenu build(int currentSize, const std::function<bool(int)>& fits);

    /** True for a component that handles clicks itself, or one inside such a component: a knob,
        a value box, the preset selector, a button, a text field. */
    static bool isControl(const juce::Component& component, const juce::Component& window);

private:
    juce::Component& window;
    Callbacks callbacks;

    void mouseDown(const juce::MouseEvent& e) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InterfaceSizeMenu)
};
