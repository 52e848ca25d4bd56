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
        // JUCE's LV2 hosting names a control port's parameter by the port's symbol.
        const auto symbol = hostId.fromFirstOccurrenceOf("sym:", false, false);
        return hostId.startsWith("sym:") && symbol != "enabled" ? symbol : juce::String();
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

/** The plug-in's own state block inside what JUCE's VST3 host saved: the component state, as
    base64 in an XML document. */
inline juce::ValueTree ownTreeInVst3State(const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int)hostState.getSize());
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
        return {};

    juce::MemoryBlock own;
    own.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText());
    return juce::ValueTree::readFromData(own.getData(), own.getSize());
}

/** The port values in a Turtle preset as lilv writes them (lv2:symbol "x" ; pset:value v). */
inline Values portValuesInTurtle(const juce::String& turtle)
{
    Values values;
    for (const char* id : { "hpFreq", "lsFreq", "lsGain", "bellFreq", "bellGain", "bellQ", "hsFreq", "hsGain",
                            "lpFreq", "bypass" })
    {
        const auto afterSymbol =
            turtle.fromFirstOccurrenceOf("lv2:symbol \"" + juce::String(id) + "\"", false, false);
        if (afterSymbol.isNotEmpty())
            values[id] = afterSymbol.fromFirstOccurrenceOf("pset:value", false, false)
                             .trimStart()
                             .upToFirstOccurrenceOf("\n", false, false)
                             .getFloatValue();
    }
    return values;
}

/** The ten values as the plug-in saved them through the host: the VST3's own state block, the
    LV2's control ports, which JUCE's LV2 host keeps in a Turtle preset. */
inline Values valuesInSavedState(Format format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    if (format == Format::lv2)
        return portValuesInTurtle(hostState.toString());

    const auto tree = ownTreeInVst3State(hostState);

    Values values;
    for (const auto& child : tree)
        values[child["id"].toString()] = static_cast<float>(static_cast<double>(child["value"]));
    return values;
}
} // namespace hosting
