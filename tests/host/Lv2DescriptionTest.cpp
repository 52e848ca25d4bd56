#include "HostedBundle.h"
#include "PluginProcessor.h"
#include "Presets.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

using namespace hosting;

namespace
{
const std::string uri = ZELTO_LV2_URI;
const std::string monoUri = ZELTO_LV2_MONO_URI;
const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
const std::string rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

juce::StringArray descriptionFiles()
{
    juce::StringArray files;
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl", "presets.ttl" })
        files.add(bundleOf(Format::lv2).getChildFile(name).getFullPathName());
    return files;
}

/** Everything a command line tool printed. */
juce::String run(const juce::StringArray& command)
{
    return test::runCommand(command).output;
}

/** A file of the bundle as N-Triples, read by sordi as a packager's tools read it. */
juce::String triplesOf(const juce::String& name)
{
    const auto file = bundleOf(Format::lv2).getChildFile(name);
    return run({ "sordi", file.getFullPathName(), juce::URL(file).toString(false) });
}

using Properties = std::multimap<std::string, std::string>;

/** A file's triples by subject: predicate -> object, literals without their quotes and type. */
std::map<std::string, Properties> subjectsOf(const juce::String& name)
{
    const auto triples = triplesOf(name).toStdString();
    const std::regex triple(R"((\S+) <([^>]+)> (.+) \.)");
    const std::regex literal(R"(^\"(.*)\"(\^\^.*)?$)");

    std::map<std::string, Properties> subjects;
    for (std::sregex_iterator it(triples.begin(), triples.end(), triple), end; it != end; ++it)
        subjects[(*it)[1].str()].emplace((*it)[2].str(), std::regex_replace((*it)[3].str(), literal, "$1"));
    return subjects;
}

std::string the(const Properties& properties, const std::string& predicate)
{
    const auto found = properties.find(predicate);
    return found != properties.end() ? found->second : std::string();
}

bool has(const Properties& properties, const std::string& predicate, const std::string& object)
{
    const auto [first, last] = properties.equal_range(predicate);
    return std::any_of(first, last, [&](const auto& entry) { return entry.second == object; });
}

/** A subject's blank nodes under a predicate (its ports, a preset's values), each by symbol. */
std::map<std::string, Properties> bySymbol(std::map<std::string, Properties>& subjects,
                                           const std::string& subject, const std::string& predicate)
{
    std::map<std::string, Properties> nodes;
    const auto [first, last] = subjects[subject].equal_range(predicate);
    for (auto it = first; it != last; ++it)
        nodes[the(subjects[it->second], lv2 + "symbol")] = subjects[it->second];
    return nodes;
}
} // namespace

TEST(Lv2Description, ValidatesWithoutErrors)
{
    auto command = descriptionFiles();
    command.insert(0, "lv2_validate");
    const auto output = run(command);
    ASSERT_TRUE(output.contains("Found ")) << "lv2_validate (lv2-dev, with sordi) did not run:\n" << output;
    EXPECT_TRUE(output.contains("Found 0 errors")) << output;
}

// Both plug-ins and their UI, each with its binary under lv2:binary (ui:binary is deprecated);
// restore() may run beside run() (state:threadSafeRestore), so hosts need not stop the audio; the
// UI hears of the spectrum port.
TEST(Lv2Description, NamesBothPluginsAndTheUiWithTheirBinariesAndFeatures)
{
    auto manifest = subjectsOf("manifest.ttl");
    auto dsp = subjectsOf("dsp.ttl");
    for (const auto& plugin : { uri, monoUri })
    {
        EXPECT_EQ(plugin.rfind("https://", 0), 0u);
        EXPECT_TRUE(has(manifest["<" + plugin + ">"], rdfType, "<" + lv2 + "Plugin>")) << plugin;
        EXPECT_FALSE(the(manifest["<" + plugin + ">"], lv2 + "binary").empty()) << plugin;
        EXPECT_TRUE(has(dsp["<" + plugin + ">"], lv2 + "optionalFeature",
                        "<http://lv2plug.in/ns/ext/state#threadSafeRestore>"))
            << plugin;
    }
    const auto& ui = manifest["<" + uri + ":UI>"];
    EXPECT_FALSE(the(ui, lv2 + "binary").empty());
    EXPECT_EQ(ui.count("http://lv2plug.in/ns/extensions/ui#binary"), 0u);

    // Hosts pass the spectrum's replies on to the UI, of either plug-in.
    auto uiTtl = subjectsOf("ui.ttl");
    std::set<std::string> notified;
    const auto [first, last] =
        uiTtl["<" + uri + ":UI>"].equal_range("http://lv2plug.in/ns/extensions/ui#portNotification");
    for (auto it = first; it != last; ++it)
    {
        auto& notification = uiTtl[it->second];
        EXPECT_EQ(the(notification, "http://lv2plug.in/ns/extensions/ui#protocol"),
                  "<http://lv2plug.in/ns/ext/atom#eventTransfer>");
        notified.insert(the(notification, "http://lv2plug.in/ns/extensions/ui#plugin") + " " +
                        the(notification, lv2 + "symbol"));
    }
    EXPECT_EQ(notified, (std::set<std::string>{ "<" + uri + "> spectrum", "<" + monoUri + "> spectrum" }));
}

// A host shows the maker's name and home page, and no e-mail address that a missing value would
// turn into the description's own file path.
TEST(Lv2Description, NamesTheMakerWithoutAFilePathForAnEmail)
{
    auto subjects = subjectsOf("dsp.ttl");
    const auto maintainer = the(subjects["<" + uri + ">"], "http://usefulinc.com/ns/doap#maintainer");
    ASSERT_FALSE(maintainer.empty());
    EXPECT_EQ(the(subjects[maintainer], "http://xmlns.com/foaf/0.1/name"), "KIV");
    EXPECT_EQ(the(subjects[maintainer], "http://xmlns.com/foaf/0.1/homepage"), "<https://kiv.audio>");
    EXPECT_EQ(subjects[maintainer].count("http://xmlns.com/foaf/0.1/mbox"), 0u);
}

// Each parameter is a control port with its ID, name, range and default; a host shows a value by
// its unit, the frequencies on a logarithmic scale and the switch as a switch. Which unit a
// parameter should have is taken from the text the processor itself gives its values.
TEST(Lv2Description, DescribesEveryParameterAsAControlPortOfBothPlugins)
{
    const std::string units = "http://lv2plug.in/ns/extensions/units#";
    const std::string logarithmic = "<http://lv2plug.in/ns/ext/port-props#logarithmic>";

    juce::ScopedJuceInitialiser_GUI juce;
    ZeltoProcessor processor;
    auto subjects = subjectsOf("dsp.ttl");

    for (const auto& plugin : { uri, monoUri })
    {
        auto ports = bySymbol(subjects, "<" + plugin + ">", lv2 + "port");
        int index = 0;
        for (auto* parameter : processor.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
            const auto id = ranged.getParameterID().toStdString();
            ASSERT_TRUE(ports.count(id)) << plugin << " has no port " << id;
            const auto& port = ports[id];
            const auto range = ranged.getNormalisableRange();

            EXPECT_TRUE(has(port, rdfType, "<" + lv2 + "ControlPort>") &&
                        has(port, rdfType, "<" + lv2 + "InputPort>"));
            EXPECT_EQ(the(port, lv2 + "index"), std::to_string(index++)) << id;
            EXPECT_EQ(the(port, lv2 + "name"), ranged.getName(64).toStdString()) << id;
            EXPECT_EQ(std::stof(the(port, lv2 + "minimum")), range.start) << id;
            EXPECT_EQ(std::stof(the(port, lv2 + "maximum")), range.end) << id;
            EXPECT_EQ(std::stof(the(port, lv2 + "default")), ranged.convertFrom0to1(ranged.getDefaultValue()))
                << id;

            const auto text = parameter->getText(parameter->getDefaultValue(), 64);
            const auto unit = text.endsWith("Hz")   ? "<" + units + "hz>"
                              : text.endsWith("dB") ? "<" + units + "db>"
                                                    : "";
            EXPECT_EQ(the(port, units + "unit"), unit) << id;
            EXPECT_EQ(has(port, lv2 + "portProperty", logarithmic), text.endsWith("Hz")) << id;
            EXPECT_EQ(has(port, lv2 + "portProperty", "<" + lv2 + "toggled>"), ranged.isBoolean()) << id;
        }

        ASSERT_TRUE(ports.count("enabled")) << "the host's bypass";
        EXPECT_TRUE(has(ports["enabled"], lv2 + "designation", "<" + lv2 + "enabled>"));
        EXPECT_EQ(std::stof(the(ports["enabled"], lv2 + "default")), 1.0f);

        const auto channels = plugin == uri ? 2u : 1u;
        EXPECT_EQ(ports.size(), 11u + 2u * channels + 3u)
            << plugin
            << ": the controls, the audio ports, the output for Ardour's controls and the spectrum's two";
        // After the ports that sessions and ecasound know by position, and optional for every host.
        const auto lastAudio = 11u + 2u * channels - 1u;
        for (const char* atomPort : { "control_changes", "spectrum_requests", "spectrum" })
        {
            EXPECT_TRUE(has(ports[atomPort], lv2 + "portProperty", "<" + lv2 + "connectionOptional>"))
                << atomPort;
            EXPECT_GT(std::stoul(the(ports[atomPort], lv2 + "index")), lastAudio) << atomPort;
        }
        EXPECT_TRUE(has(ports["spectrum_requests"], rdfType, "<" + lv2 + "InputPort>"));
        EXPECT_TRUE(has(ports["spectrum"], rdfType, "<" + lv2 + "OutputPort>"));
        // Room for a window of the analyzer's samples, which hosts give an output at least.
        EXPECT_GT(std::stoul(the(ports["spectrum"], "http://lv2plug.in/ns/ext/resize-port#minimumSize")),
                  2048u * sizeof(float));
    }
}

// The factory presets with the values that they set and no others: a preset is an overlay.
TEST(Lv2Description, CarriesEachFactoryPresetWithTheValuesItSetsForBothPlugins)
{
    auto subjects = subjectsOf("presets.ttl");
    auto manifest = subjectsOf("manifest.ttl");

    std::map<std::string, std::map<std::string, float>> presetsByName;
    for (auto& [subject, properties] : subjects)
    {
        if (!has(properties, rdfType, "<http://lv2plug.in/ns/ext/presets#Preset>"))
            continue;
        EXPECT_TRUE(has(manifest[subject], lv2 + "appliesTo", "<" + uri + ">")) << subject;
        EXPECT_TRUE(has(manifest[subject], lv2 + "appliesTo", "<" + monoUri + ">")) << subject;

        auto& values = presetsByName[the(properties, "http://www.w3.org/2000/01/rdf-schema#label")];
        for (const auto& [symbol, node] : bySymbol(subjects, subject, lv2 + "port"))
            values[symbol] = std::stof(the(node, "http://lv2plug.in/ns/ext/presets#value"));
    }

    const auto& factory = Presets::getFactoryPresets();
    ASSERT_EQ(presetsByName.size(), factory.size());
    for (const auto& preset : factory)
    {
        std::map<std::string, float> expected;
        for (const auto& [id, value] : preset.values)
            expected[id.toStdString()] = value;
        EXPECT_EQ(presetsByName[preset.name.toStdString()], expected) << preset.name;
    }
}
