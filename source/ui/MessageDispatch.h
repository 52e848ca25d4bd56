#pragma once

#include <juce_events/juce_events.h>

// JUCE's own message loop step (juce_MessageManager.cpp), for code that runs JUCE's messages on a
// thread whose loop belongs to someone else: an LV2 host's UI thread, a benchmark. JUCE 8 moved it
// into juce::detail.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
#else
namespace juce
#endif
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace kiv::ui
{
/** Dispatches the next pending JUCE message; with returnIfNoPendingMessages false, waits for one.
    Returns false when there was none to dispatch. */
inline bool dispatchNextMessage(bool returnIfNoPendingMessages)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue(returnIfNoPendingMessages);
#else
    return juce::dispatchNextMessageOnSystemQueue(returnIfNoPendingMessages);
#endif
}
} // namespace kiv::ui
