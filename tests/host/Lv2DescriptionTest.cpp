#include "HostedBundle.h"
#include "PluginProcessor.h"
#include "Presets.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <set>

using namespace hosting;

namespace
{
const std::string uri = ZELTO_LV2_URI;
const std::string lv2 = "http://lv2plug.in/ns/lv2core#";

juce::StringArray descriptionFiles()
{
    juce::StringArray files;
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl", "units.ttl" })
        files.add(bundleOf(Format::lv2).getChildFile(name).getFullPathName());
    return files;
}

/** Everything a command line tool printed. */
juce::String run(const juce::StringArray& command)
{
    return test::runCommand(command).output;
}

std::string escaped(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

/** What JUCE 7.0.5's generator writes into every LV2 bundle and lv2_validate reports as errors.
    Each error is matched in the form "message | subject | predicate | object", blank nodes as _. */
struct KnownError
{
    std::regex pattern;
    const char* reason;
};

std::vector<KnownError> knownGeneratorErrors()
{
    const auto u = escaped(uri);
    const auto doap = escaped("http://usefulinc.com/ns/doap#");
    const auto core = escaped(lv2);
    return {
        { std::regex("Subject not in domain <" + doap + "Project> \\| " + u + " \\| " + doap +
                     "(maintainer|release) \\| _"),
          "the plug-in carries doap:maintainer and doap:release, but lv2:Plugin is a doap:Project only in "
          "lv2core.doap.ttl, which lv2_validate skips" },
        { std::regex("Object not in range <" + core + "ExtensionData> \\| " + u + ":UI \\| " + core +
                     "extensionData \\| " + escaped("http://lv2plug.in/ns/extensions/ui#noUserResize")),
          "ui.ttl lists the ui:noUserResize feature among the UI's extension data" },
        { std::regex("Object not in range <" + core + "Feature> \\| " + u + ":UI \\| " + core +
                     "optionalFeature \\| " + escaped("http://lv2plug.in/ns/ext/options#interface")),
          "ui.ttl lists the options interface, which is extension data, as an optional feature" },
        { std::regex("Subject not in domain <" + core + "Port> \\| " + u + ":\\w+ \\| " + core +
                     "portProperty \\| " + core + "(toggled|enumeration)"),
          "a boolean parameter is described with lv2:portProperty, which belongs to ports" },
        { std::regex("(Use of undefined property|Property <" + u + ":Program> has no label) \\| _ \\| " + u +
                     ":Program \\| \\d+"),
          "each preset's state stores its program number under a property that the bundle never describes" },
    };
}

/** lv2_validate's errors, one string per error: its lines joined with " | ", blank nodes as _. */
std::vector<std::string> errorsIn(const juce::String& output)
{
    std::vector<std::string> errors;
    for (const auto& rawLine : juce::StringArray::fromLines(output))
    {
        const auto line = rawLine.trim();
        if (line.startsWith("error: "))
            errors.push_back(line.fromFirstOccurrenceOf("error: ", false, false).toStdString());
        else if (line.isNotEmpty() && !errors.empty() && rawLine.startsWithChar(' '))
            errors.back() += " | " + std::regex_replace(line.toStdString(), std::regex("^b\\d+$"), "_");
    }
    return errors;
}

/** A file of the bundle as N-Triples, read by sordi as a packager's tools read it. */
juce::String triplesOf(const juce::String& name)
{
    const auto file = bundleOf(Format::lv2).getChildFile(name);
    return run({ "sordi", file.getFullPathName(), juce::URL(file).toString(false) });
}

juce::String manifestTriples()
{
    return triplesOf("manifest.ttl");
}
} // namespace

TEST(Lv2Description, ValidatesWithOnlyTheErrorsJuceGeneratesForEveryBundle)
{
    auto command = descriptionFiles();
    command.insert(0, "lv2_validate");
    const auto output = run(command);
    ASSERT_TRUE(output.contains("Found ")) << "lv2_validate (lv2-dev, with sordi) did not run:\n" << output;

    const auto known = knownGeneratorErrors();
    std::vector<int> counts(known.size(), 0);
    for (const auto& error : errorsIn(output))
    {
        const auto match =
            std::find_if(known.begin(), known.end(),
                         [&](const KnownError& k) { return std::regex_match(error, k.pattern); });
        EXPECT_NE(match, known.end()) << "new error: " << error;
        if (match != known.end())
            ++counts[static_cast<size_t>(match - known.begin())];
    }

    for (size_t i = 0; i < known.size(); ++i)
        std::cout << "known generator error x" << counts[i] << ": " << known[i].reason << "\n";
}

TEST(Lv2Description, NamesThePluginByItsHttpsUri)
{
    EXPECT_EQ(uri.rfind("https://", 0), 0u);
    const auto triples = manifestTriples();
    EXPECT_TRUE(triples.contains("<" + uri + "> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <" + lv2 +
                                 "Plugin> ."))
        << triples;
    EXPECT_TRUE(triples.contains("<" + uri + "> <" + lv2 + "binary> ")) << triples;
}

TEST(Lv2Description, ListsTheFiveProgramsAsPresets)
{
    const auto triples = manifestTriples().toStdString();
    const auto u = escaped(uri);

    // preset subject -> label, preset subject -> state node, state node -> program number
    std::map<std::string, std::string> labels, stateNodes;
    std::map<std::string, int> programs;
    std::set<std::string> presets;
    const std::regex triple(R"((\S+) <([^>]+)> (.+) \.)");
    for (std::sregex_iterator it(triples.begin(), triples.end(), triple), end; it != end; ++it)
    {
        const auto subject = (*it)[1].str(), predicate = (*it)[2].str(), object = (*it)[3].str();
        if (predicate == "http://www.w3.org/1999/02/22-rdf-syntax-ns#type" &&
            object == "<http://lv2plug.in/ns/ext/presets#Preset>")
            presets.insert(subject);
        else if (predicate == "http://www.w3.org/2000/01/rdf-schema#label")
            labels[subject] = std::regex_replace(object, std::regex(R"(^\"(.*)\"$)"), "$1");
        else if (predicate == "http://lv2plug.in/ns/ext/state#state")
            stateNodes[subject] = object;
        else if (predicate == uri + ":Program")
            programs[subject] = std::stoi(std::regex_replace(object, std::regex(R"(^\"(\d+)\".*$)"), "$1"));
        else if (predicate == lv2 + "appliesTo")
        {
            EXPECT_EQ(object, "<" + uri + ">") << subject;
        }
    }

    const auto& factory = Presets::getFactoryPresets();
    ASSERT_EQ(presets.size(), factory.size()) << triples;
    std::map<int, std::string> namesByProgram;
    for (const auto& preset : presets)
    {
        ASSERT_TRUE(labels.count(preset) && stateNodes.count(preset)) << preset;
        ASSERT_TRUE(programs.count(stateNodes[preset])) << preset;
        namesByProgram[programs[stateNodes[preset]]] = labels[preset];
    }
    for (size_t i = 0; i < factory.size(); ++i)
        EXPECT_EQ(namesByProgram[static_cast<int>(i)], factory[i].name.toStdString()) << "program " << i;
}

// A host shows a parameter's value by its unit: the frequencies in Hz, the gains in dB. The unit
// each parameter should have is taken from the text the processor itself gives its values.
TEST(Lv2Description, GivesFrequenciesInHertzAndGainsInDecibels)
{
    const juce::String plugin(uri), units("http://lv2plug.in/ns/extensions/units#");
    EXPECT_TRUE(manifestTriples().contains(
        "<" + plugin + "> <http://www.w3.org/2000/01/rdf-schema#seeAlso> <" +
        juce::URL(bundleOf(Format::lv2).getChildFile("units.ttl")).toString(false) + "> ."));
    const auto described = triplesOf("units.ttl") + triplesOf("dsp.ttl");

    juce::ScopedJuceInitialiser_GUI juce;
    ZeltoProcessor processor;
    int frequencies = 0, gains = 0;
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&>(*parameter).getParameterID();
        const auto text = parameter->getText(parameter->getDefaultValue(), 64);
        const auto unitOf = "<" + plugin + ":" + id + "> <" + units + "unit> ";
        if (text.endsWith("Hz"))
        {
            ++frequencies;
            EXPECT_TRUE(described.contains(unitOf + "<" + units + "hz> .")) << id;
        }
        else if (text.endsWith("dB"))
        {
            ++gains;
            EXPECT_TRUE(described.contains(unitOf + "<" + units + "db> .")) << id;
        }
        else
        {
            EXPECT_FALSE(described.contains(unitOf)) << id << " has no unit";
        }
    }
    EXPECT_EQ(frequencies, 5);
    EXPECT_EQ(gains, 3);
}
