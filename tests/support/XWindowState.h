#pragma once

#include <string>

namespace test
{
/** An X window as the X server sees it, read over a connection of the test's own ($DISPLAY). */
struct XWindowState
{
    bool exists = false;
    bool viewable = false; // mapped, and so are its ancestors
    bool topLevel = false; // a child of the root window: a window of its own
    int width = 0, height = 0;
    std::string name; // WM_NAME
};

XWindowState xWindowState(unsigned long window);

/** What a window manager sends when the user clicks a window's close button. */
void askToClose(unsigned long window);
/** A window manager's atoms that JUCE looks up (without making them) when it starts: on a bare X
    server with no window manager they do not exist, and a window's close request would not be
    understood. Call before JUCE starts. */
void internWindowManagerAtoms();
} // namespace test
