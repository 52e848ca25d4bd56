/*
 * Reads the state of X windows and asks them to close from outside the app, as a window manager or
 * user would, through Xlib. Each call opens its own display connection through Connection, which
 * connects to $DISPLAY when built and disconnects when destroyed; only internWindowManagerAtoms
 * keeps its connection for the life of the process.
 */
#include "XWindowState.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test
{
namespace
{
struct Connection
{
    Display* display = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};
} // namespace

XWindowState xWindowState(unsigned long window)
{
    XWindowState state;
    Connection x;
    XWindowAttributes attributes{};
    // A missing display, window 0 or a window the server no longer knows all return the default
    // state, whose exists is false.
    if (x.display == nullptr || window == 0 || XGetWindowAttributes(x.display, window, &attributes) == 0)
        return state;

    state.exists = true;
    state.viewable = attributes.map_state == IsViewable;
    state.width = attributes.width;
    state.height = attributes.height;

    // JUCE sets WM_NAME as UTF-8, which XFetchName does not return.
    XTextProperty name{};
    if (XGetWMName(x.display, window, &name) != 0 && name.value != nullptr)
    {
        // Copied by nitems rather than up to a terminator, then freed, since the property's memory
        // belongs to Xlib.
        state.name.assign(reinterpret_cast<const char*>(name.value), name.nitems);
        XFree(name.value);
    }

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x.display, window, &root, &parent, &children, &count) != 0)
        state.topLevel = parent == root;
    if (children != nullptr)
        XFree(children);
    return state;
}

void askToClose(unsigned long window)
{
    Connection x;
    if (x.display == nullptr)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The client message a window manager sends: WM_PROTOCOLS as its type, and WM_DELETE_WINDOW as
    // the protocol in the first long.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.display, window, False, NoEventMask, &event);
    XFlush(x.display);
}

void internWindowManagerAtoms()
{
    // A connection that stays open: a server without clients may reset, and forget its atoms.
    static Connection x;
    if (x.display != nullptr)
    {
        XInternAtom(x.display, "WM_PROTOCOLS", False);
        XInternAtom(x.display, "WM_DELETE_WINDOW", False);
        XFlush(x.display);
    }
}
} // namespace test
