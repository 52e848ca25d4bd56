#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Which audio device the app opens when the user has chosen none yet. */
namespace FirstStartDevice
{
/** The JACK client to play through (its name, which JUCE's device list shows) when the settings
    hold no device yet and a JACK server runs; otherwise empty, and JUCE picks its default, ALSA.
    Asks the server without starting one. */
juce::String name(const juce::PropertySet& appSettings);
} // namespace FirstStartDevice
