#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The user's own editor preferences: a small file in the user's configuration folder
    (~/.config/KIV/Zelto.settings on Linux), shared by every Zelto window in every host and in
    the Standalone app. It is kept apart from the plug-in's state on purpose: the state belongs
    to the host's project, and a project opened on another machine must not change how large
    that user's window is.

    Reading never fails: a missing, unreadable or garbled file gives the defaults, silently. */
namespace UserSettings
{
/** Where the settings live; JUCE's PropertiesFile resolves it for the user running the host. */
juce::File file();

/** The interface size the user chose last, in percent; 100 if there is none or it is not one of
    the sizes offered. */
int loadInterfaceSize();

/** Whether the user has chosen an interface size (one of the sizes offered) at all: a host's
    hint of the screen's scale counts only until then. */
bool hasChosenInterfaceSize();

/** Remembers the interface size for every window opened from now on. False if the file could
    not be written, which leaves the current window as it is and is not worth a message. */
bool saveInterfaceSize(int percent);
} // namespace UserSettings
