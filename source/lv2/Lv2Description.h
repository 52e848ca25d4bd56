#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The LV2 bundle's Turtle files, made at build time from the port table and the factory
    presets, so that what hosts read and what the binary does cannot drift apart. */
namespace Lv2Description
{
struct Version
{
    int major = 0, minor = 0, patch = 0;
};

/** File name to content: manifest.ttl, dsp.ttl (the plug-ins and their ports), ui.ttl (the
    editor) and presets.ttl, for the plug-ins' binary and the UI's of the given file names. */
std::map<juce::String, juce::String> bundleFiles(const juce::String& pluginBinary,
                                                 const juce::String& uiBinary, Version version);
} // namespace Lv2Description
