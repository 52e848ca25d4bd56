#pragma once

#include <X11/Xlib.h>

namespace testkit
{
/** A JUCE application installs an X error handler that lets an error pass (JUCE asks for window
    properties that a bare X server without a window manager does not know); Xlib's own handler
    ends the process. Tests and benchmarks that put editors in real windows install this one. */
inline void letXErrorsPass()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}
} // namespace testkit
