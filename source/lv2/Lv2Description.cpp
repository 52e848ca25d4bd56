/*
 * Builds the text of the LV2 bundle's Turtle files as strings. bundleFiles puts dsp.ttl together
 * from plugin() for the stereo and the mono variant, after class declarations for the Ardour and
 * spectrum URIs, and pairs it with manifest(), ui() and presets(). Small helpers format floats,
 * quoted literals and URIs. controlPort, audioPort and atomPort each write one port's predicates,
 * and plugin() joins them into a single lv2:port list. Port indices come from Lv2Ports, the same
 * functions the instance uses to decode the ports the host connects.
 */
#include "Lv2Description.h"

#include "Lv2Ports.h"
#include "Presets.h"
#include "SpectrumMessages.h"

#include <charconv>

namespace Lv2Description
{
namespace
{
// Every generated file starts with these prefix declarations, so the short names used below
// resolve in each file on its own.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

/** The shortest decimal that reads back as the same float, always with a point, so Turtle
    reads a decimal rather than an integer. */
juce::String number(float value)
{
    // The buffer is zeroed and is far longer than any shortest float form. std::to_chars writes no
    // terminator, so the length comes from written.ptr.
    char text[32]{};
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    juce::String result(text, static_cast<std::size_t>(written.ptr - text));
    // For example, 1.0f is written as "1" and becomes "1.0", while 0.5f stays "0.5". An exponent
    // form such as "1e+20" is left as it is, since Turtle reads it as a double and not as an
    // integer.
    return result.containsAnyOf(".e") ? result : result + ".0";
}

juce::String quoted(const juce::String& text)
{
    // Backslashes are escaped before quotes; in the other order, the backslash put in front of
    // each quote would be doubled too. For example, a"b becomes "a\"b".
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

juce::String uri(const char* text)
{
    return "<" + juce::String(text) + ">";
}

// program is zero-based and the URIs count from 1, so program 0 gives <stereoUri:preset1>. Both
// plug-ins share these stereo-based URIs.
juce::String presetUri(std::size_t program)
{
    // The URIs that the presets had when JUCE wrote the bundle, so sessions that name one still do.
    return "<" + juce::String(Lv2Ports::stereoUri) + ":preset" + juce::String(program + 1) + ">";
}

juce::String controlPort(std::uint32_t index, const Lv2Ports::Control& control)
{
    // No predicate ends with its separator. Each optional predicate below begins with " ;\n", so
    // the last one written never has a trailing ";". The caller supplies the brackets around each
    // port.
    juce::String port;
    port << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << juce::String(index) << " ;\n"
         << "\t\tlv2:symbol " << quoted(control.symbol) << " ;\n"
         << "\t\tlv2:name " << quoted(control.name) << " ;\n"
         << "\t\tlv2:default " << number(control.defaultValue) << " ;\n"
         << "\t\tlv2:minimum " << number(control.range.start) << " ;\n"
         << "\t\tlv2:maximum " << number(control.range.end);

    // Any other unit gets no units:unit at all.
    if (control.unit == Params::Unit::hertz)
        port << " ;\n\t\tunits:unit units:hz";
    else if (control.unit == Params::Unit::decibels)
        port << " ;\n\t\tunits:unit units:db";

    if (control.logarithmic)
        port << " ;\n\t\tlv2:portProperty pprop:logarithmic";
    if (control.toggled)
        port << " ;\n\t\tlv2:portProperty lv2:toggled , lv2:integer";
    // Only the enabled port is designated lv2:enabled, which is the host's bypass. It is also the
    // only control port without Ardour's controller property.
    if (index == Lv2Ports::enabled)
        port << " ;\n\t\tlv2:designation lv2:enabled";
    else
        port << " ;\n\t\tlv2:portProperty <" << Lv2Ports::ardourAutomate::controller << ">";

    return port + "\n";
}

// The audio ports come in two groups, the main input and output, whose channels hosts (JUCE's
// among them) arrange by the ports' designations.
juce::String groupUri(const char* pluginUri, bool input)
{
    // The group URIs hang off the plug-in's URI, for example <pluginUri:input_group_1>, so the
    // stereo and mono plug-ins each have their own groups.
    return "<" + juce::String(pluginUri) + (input ? ":input_group_1>" : ":output_group_1>");
}

juce::String portGroups(const char* pluginUri, std::uint32_t channels)
{
    juce::String ttl;
    // Runs twice, writing the input group first and then the output group. Both get the same
    // Stereo or Mono class, chosen by channel count.
    for (const bool input : { true, false })
        ttl << groupUri(pluginUri, input) << "\n\ta pg:" << (input ? "InputGroup" : "OutputGroup")
            << " , pg:" << (channels == 2 ? "StereoGroup" : "MonoGroup") << " ;\n\tlv2:name \""
            << (input ? "Input" : "Output") << "\" ;\n\tlv2:symbol \""
            << (input ? "input_group_1" : "output_group_1") << "\" .\n\n";
    return ttl;
}

juce::String audioPort(const char* pluginUri, bool input, std::uint32_t index, std::uint32_t channel,
                       std::uint32_t channels)
{
    const juce::String direction = input ? "In" : "Out";
    // A mono plug-in's one channel is centre; in stereo, channel 0 is left and channel 1 is right.
    const char* designation = channels == 1 ? "pg:center" : (channel == 0 ? "pg:left" : "pg:right");
    juce::String port;
    // Symbols and names count channels from 1. For example, stereo input channel 1 becomes
    // audio_in_2, named "Audio In 2".
    port << "\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
         << "\t\tlv2:index " << juce::String(index) << " ;\n"
         << "\t\tlv2:symbol \"audio_" << direction.toLowerCase() << "_" << juce::String(channel + 1)
         << "\" ;\n"
         << "\t\tlv2:name \"Audio " << direction << " " << juce::String(channel + 1) << "\" ;\n"
         << "\t\tpg:group " << groupUri(pluginUri, input) << " ;\n"
         << "\t\tlv2:designation " << designation << "\n";
    return port;
}

/** An optional atom port that carries a sequence of the given type's messages. */
juce::String atomPort(bool input, std::uint32_t index, const char* symbol, const char* name,
                      const char* supports, const juce::String& extra = {})
{
    juce::String port;
    // extra is placed before the closing portProperty line, so it has to end in " ;\n", as the
    // spectrum port's rsz:minimumSize line does.
    port << "\t\ta atom:AtomPort , lv2:" << (input ? "InputPort" : "OutputPort") << " ;\n"
         << "\t\tlv2:index " << juce::String(index) << " ;\n"
         << "\t\tlv2:symbol " << quoted(symbol) << " ;\n"
         << "\t\tlv2:name " << quoted(name) << " ;\n"
         << "\t\tatom:bufferType atom:Sequence ;\n"
         << "\t\tatom:supports " << uri(supports) << " ;\n"
         << extra << "\t\tlv2:portProperty lv2:connectionOptional\n";
    return port;
}

juce::String plugin(const char* pluginUri, const char* name, std::uint32_t channels, Version version)
{
    juce::String ttl;
    // Example: version 1.3.2 gives revision "1.3.2", lv2:minorVersion 2 * (100 * 1 + 3) = 206 and
    // lv2:microVersion 2. Doubling keeps every minor version even. Multiplying the major by 100
    // keeps later majors higher as long as the minor stays below 100.
    ttl << uri(pluginUri) << "\n"
        << "\ta lv2:Plugin , lv2:ParaEQPlugin , doap:Project ;\n"
        << "\tdoap:name " << quoted(name) << " ;\n"
        << "\tdoap:description \"Five-stage parametric equalizer\" ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name \"KIV\" ;\n"
        << "\t\tfoaf:homepage <https://kiv.audio>\n\t] ;\n"
        << "\tdoap:release [\n\t\tdoap:revision \"" << version.major << "." << version.minor << "."
        << version.patch
        << "\"\n\t] ;\n"
        // LV2 orders releases by these two; an even minor version marks a release.
        << "\tlv2:minorVersion " << juce::String(2 * (100 * version.major + version.minor)) << " ;\n"
        << "\tlv2:microVersion " << juce::String(version.patch)
        << " ;\n"
        // state:threadSafeRestore: restore() hands its values to run() without a lock, so hosts
        // need not stop the audio for it.
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ,\n"
        << "\t\tstate:threadSafeRestore , <" << Lv2Ports::ardourAutomate::canWrite << "> ;\n"
        << "\topts:supportedOption <http://lv2plug.in/ns/ext/buf-size#maxBlockLength> ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui " << uri(Lv2Ports::uiUri) << " ;\n"
        << "\tpg:mainInput " << groupUri(pluginUri, true) << " ;\n"
        << "\tpg:mainOutput " << groupUri(pluginUri, false) << " ;\n"
        << "\tlv2:port [\n";

    const auto& controls = Lv2Ports::controls();
    juce::StringArray ports;
    // Ports are listed in index order: the controls first, then the audio inputs, the audio
    // outputs and the three atom ports. The indices after the controls depend on the channel
    // count.
    for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
        ports.add(controlPort(i, controls[i]));
    for (std::uint32_t ch = 0; ch < channels; ++ch)
        ports.add(audioPort(pluginUri, true, Lv2Ports::audioInput(ch), ch, channels));
    for (std::uint32_t ch = 0; ch < channels; ++ch)
        ports.add(audioPort(pluginUri, false, Lv2Ports::audioOutput(ch, channels), ch, channels));

    // The output that carries Ardour's automation messages, which the instance writes when a
    // restored state sets control values.
    ports.add(atomPort(false, Lv2Ports::controlChanges(channels), "control_changes", "Control changes",
                       Lv2Ports::ardourAutomate::control));
    // The spectrum for a UI that cannot reach the instance (SpectrumMessages.h).
    ports.add(atomPort(true, Lv2Ports::spectrumRequests(channels), "spectrum_requests", "Spectrum requests",
                       SpectrumMessages::requestUri));
    // rsz:minimumSize asks hosts for a buffer of at least replyBufferSize bytes on this port, so
    // that a whole spectrum reply fits.
    ports.add(atomPort(false, Lv2Ports::spectrum(channels), "spectrum", "Spectrum",
                       SpectrumMessages::replyUri,
                       "\t\trsz:minimumSize " + juce::String(SpectrumMessages::replyBufferSize) + " ;\n"));

    // Joining with "] , [" puts each port in its own blank node inside the one lv2:port list. The
    // port groups follow as statements of their own.
    ttl << ports.joinIntoString("\t] , [\n") << "\t] .\n\n" << portGroups(pluginUri, channels);
    return ttl;
}

juce::String manifest(const juce::String& pluginBinary, const juce::String& uiBinary)
{
    juce::String ttl = prefixes;
    // Both plug-ins name the same binary and the same dsp.ttl, which describes both.
    for (const char* pluginUri : { Lv2Ports::stereoUri, Lv2Ports::monoUri })
        ttl << uri(pluginUri) << "\n\ta lv2:Plugin ;\n\tlv2:binary <" << pluginBinary
            << "> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";

    ttl << uri(Lv2Ports::uiUri) << "\n\ta ui:X11UI ;\n\tlv2:binary <" << uiBinary
        << "> ;\n\trdfs:seeAlso <ui.ttl> .\n\n";

    const auto& presets = Presets::getFactoryPresets();
    // One entry per factory preset, each applying to both plug-ins. The URI comes from the
    // preset's position in the table, so reordering the table changes which preset a saved URI
    // names.
    for (std::size_t i = 0; i < presets.size(); ++i)
        ttl << presetUri(i) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uri(Lv2Ports::stereoUri) << " , "
            << uri(Lv2Ports::monoUri) << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
    return ttl;
}

juce::String ui()
{
    // Every file begins with the prefixes; here the UI is described under uiUri.
    juce::String ttl = prefixes;
    ttl << uri(Lv2Ports::uiUri) << "\n"
        << "\ta ui:X11UI ;\n"
        // Without ui:parent the UI opens a window of its own (ui:showInterface). It declares no
        // ui:noUserResize: hosts that see it (Qtractor) withhold ui:resize, and the editor's
        // sizes then never reach the host's window.
        << "\tlv2:requiredFeature ui:idleInterface ;\n"
        << "\tlv2:optionalFeature ui:parent , ui:resize , ui:touch , urid:map , opts:options ,\n"
        << "\t\t<http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\topts:supportedOption ui:scaleFactor ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:showInterface , ui:resize ;\n";

    // The spectrum's replies, for a UI in another process or without instance access.
    juce::StringArray notifications;
    // The UI serves both plug-ins, so each plug-in gets its own notification for its port with the
    // symbol "spectrum".
    for (const char* pluginUri : { Lv2Ports::stereoUri, Lv2Ports::monoUri })
        notifications.add("[\n\t\tui:plugin " + uri(pluginUri) +
                          " ;\n\t\tlv2:symbol \"spectrum\" ;\n\t\tui:protocol atom:eventTransfer\n\t]");
    ttl << "\tui:portNotification " << notifications.joinIntoString(" , ") << " .\n";
    return ttl;
}

// A preset sets the parameters it names and leaves the others as they are, as a program
// does in the other formats: hosts apply a preset's port values and no others.
juce::String presets()
{
    juce::String ttl = prefixes;
    const auto& table = Presets::getFactoryPresets();
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        // Each preset gets its label and then a list of port values.
        ttl << presetUri(i) << "\n\ta pset:Preset ;\n\trdfs:label " << quoted(table[i].name)
            << " ;\n\tlv2:port ";

        juce::StringArray values;
        // Ports are named by symbol, not by index, so each id in a preset's values has to equal
        // some control's symbol to take effect.
        for (const auto& [id, value] : table[i].values)
            values.add("[\n\t\tlv2:symbol " + quoted(id) + " ;\n\t\tpset:value " + number(value) + "\n\t]");
        ttl << values.joinIntoString(" , ") << " .\n\n";
    }
    return ttl;
}
} // namespace

std::map<juce::String, juce::String> bundleFiles(const juce::String& pluginBinary,
                                                 const juce::String& uiBinary, Version version)
{
    // What Ardour's extension is, for validators that do not know it.
    juce::String dsp = prefixes;
    // Declares Ardour's three URIs and the two spectrum message classes before the plug-ins that
    // use them.
    dsp << "<" << Lv2Ports::ardourAutomate::canWrite << ">\n\ta lv2:Feature .\n\n"
        << "<" << Lv2Ports::ardourAutomate::controller << ">\n\ta lv2:PortProperty .\n\n"
        << "<" << Lv2Ports::ardourAutomate::control << ">\n\ta rdfs:Class .\n\n"
        << uri(SpectrumMessages::requestUri) << "\n\ta rdfs:Class ;\n\trdfs:subClassOf atom:Object .\n\n"
        << uri(SpectrumMessages::replyUri) << "\n\ta rdfs:Class ;\n\trdfs:subClassOf atom:Object .\n\n";
    // The stereo and mono plug-ins share the rest of their description and differ only in name and
    // channel count.
    dsp << plugin(Lv2Ports::stereoUri, "KIV ZELTO", 2, version)
        << plugin(Lv2Ports::monoUri, "KIV ZELTO Mono", 1, version);

    // The keys are the file names that manifest.ttl points to through rdfs:seeAlso (dsp.ttl,
    // ui.ttl, presets.ttl), so they have to stay in step with those references.
    return {
        { "manifest.ttl", manifest(pluginBinary, uiBinary) },
        { "dsp.ttl", dsp },
        { "ui.ttl", ui() },
        { "presets.ttl", presets() },
    };
}
} // namespace Lv2Description
