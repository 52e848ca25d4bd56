#pragma once

#include <juce_events/juce_events.h>

/** JUCE's message thread as an LV2 UI has it: the host's UI thread, which runs JUCE's pending
    messages (timers, repaints, mouse events) whenever the host calls the UI's idle function.
    Shared by every UI of the process (juce::SharedResourcePointer); JUCE shuts down when the
    last one closes. */
class HostDrivenMessages
{
public:
    /** At most this many messages run in one idle call: a message may post another (a timer
        that restarts itself, a repaint that asks for the next), and the host's idle call must
        return to the host. The rest run at the next call. */
    static constexpr int maxMessagesPerIdle = 256;

    HostDrivenMessages();

    /** Runs what is pending, up to maxMessagesPerIdle; returns how many ran. */
    int dispatchPending();

private:
    juce::ScopedJuceInitialiser_GUI juce;
};
