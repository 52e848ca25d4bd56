#pragma once

#include "HostedBundle.h"

#include <map>

namespace hosting
{
using Values = std::map<juce::String, float>;

/** The plug-in's own parameter ID behind a hosted parameter, or empty for the parameters that the
    format wrapper adds (the VST3 program and host-bypass parameters, LV2's "enabled" port). */
inline juce::String ownIdOf(Format format, juce::AudioProcessorParameter& parameter)
{
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter);
    if (hosted == nullptr)
        return {};

    const auto hostId = hosted->getParameterID();
    if (format == Format::lv2)
    {
        const juce::String prefix = juce::String("des:") + ZELTO_LV2_URI + ":";
        return hostId.startsWith(prefix) ? hostId.fromFirstOccurrenceOf(prefix, false, false)
                                         : juce::String();
    }

    // VST3 IDs are numbers; the plug-in's own are the hashes of its ID strings.
    static const std::map<juce::String, juce::String> byHash = []
    {
        std::map<juce::String, juce::String> map;
        for (const char* id : { "hpFreq", "lsFreq", "lsGain", "bellFreq", "bellGain", "bellQ", "hsFreq",
                                "hsGain", "lpFreq", "bypass" })
            map[juce::String(juce::String(id).hashCode() & 0x7fffffff)] = id;
        return map;
    }();
    const auto it = byHash.find(hostId);
    return it != byHash.end() ? it->second : juce::String();
}

inline juce::AudioProcessorParameter* findOwnParameter(Format format, juce::AudioPluginInstance& instance,
                                                       const juce::String& id)
{
    for (auto* parameter : instance.getParameters())
        if (ownIdOf(format, *parameter) == id)
            return parameter;
    return nullptr;
}

/** Sets a parameter in its own units through the host, by the text the host would parse. */
inline void setThroughHost(Format format, juce::AudioPluginInstance& instance, const juce::String& id,
                           float value)
{
    auto* parameter = findOwnParameter(format, instance, id);
    jassert(parameter != nullptr);
    // A switch is 0 or 1 in every format; its texts ("On", "Off") differ from the number.
    parameter->setValueNotifyingHost(
        parameter->isBoolean() ? value : parameter->getValueForText(juce::String(value)));
}

/** The plug-in's own state block inside what the host saved. */
inline juce::ValueTree ownTreeInHostState(Format format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock own;
    if (format == Format::vst3)
    {
        // JUCE's VST3 host keeps the component state as base64 in an XML document.
        const auto xml =
            juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int)hostState.getSize());
        if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
            return {};
        own.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText());
    }
    else
    {
        // JUCE's LV2 host keeps a Turtle preset whose state string holds the block.
        const auto text = hostState.toString();
        const auto encoded = text.fromFirstOccurrenceOf(":StateString> \"", false, false)
                                 .upToFirstOccurrenceOf("\"", false, false);
        own.fromBase64Encoding(encoded);
    }
    return juce::ValueTree::readFromData(own.getData(), own.getSize());
}

/** The ten values as the plug-in saved them through the host. */
inline Values valuesInSavedState(Format format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    const auto tree = ownTreeInHostState(format, hostState);

    Values values;
    for (const auto& child : tree)
        values[child["id"].toString()] = static_cast<float>(static_cast<double>(child["value"]));
    return values;
}
} // namespace hosting
