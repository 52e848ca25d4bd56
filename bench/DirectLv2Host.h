#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

/** LV2 plug-ins run the way a DAW's engine runs them: lilv finds and instantiates a plug-in, its
    audio ports are connected straight to the host's buffers and run() is called once per block.
    Nothing of JUCE's hosting layer (its own buffers, parameter bookkeeping and messages per block)
    sits in between, so a timing measures the plug-in's binary alone, JUCE's plug-in wrapper
    included. */
namespace directlv2
{
/** (parameter name, value text) pairs: a number in the parameter's own units, or the label of one
    of its values ("On", "IIR"). */
using Settings = std::vector<std::pair<juce::String, juce::String>>;

class Plugin
{
public:
    virtual ~Plugin() = default;

    virtual int numAudioInputs() const = 0;
    virtual int numAudioOutputs() const = 0;

    /** Sets each pair: a control port by its name, or a parameter the plug-in takes as a
        patch:Set message (JUCE's plug-ins take theirs that way), sent with the next block.
        Returns the names the plug-in does not have, comma-separated. */
    virtual std::string configure(const Settings& settings) = 0;

    /** Deactivates and activates the plug-in, as a host does when it restarts playback. */
    virtual void restart() = 0;

    /** One block, in place: channels[c] is audio input c and audio output c. */
    virtual void run(float* const* channels, int numSamples) = 0;
};

/** The plug-ins lilv finds in the system's LV2 folders and in the bundles it is given. */
class World
{
public:
    World();
    ~World();

    /** Adds the bundles in a folder (one that holds Name.lv2 folders) to what lilv knows. */
    void addBundlesIn(const juce::File& folder);

    bool has(const juce::String& uri) const;

    /** An instance at the given rate that takes blocks of up to maxBlockSize frames, or null with
        the reason in `error`. */
    std::unique_ptr<Plugin> instantiate(const juce::String& uri, double sampleRate, int maxBlockSize,
                                        std::string& error);

    struct State;

private:
    std::unique_ptr<State> state;
};
} // namespace directlv2
