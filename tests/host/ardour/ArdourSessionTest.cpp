// Zelto in a DAW that is not built on JUCE: Ardour plays a steady tone through the built VST3 and
// LV2 bundles, exports the master bus, saves, closes and reopens the session and exports again.
// A fault that JUCE's wrapper and JUCE's plug-in hosting share passes the JUCE-hosted tests unseen;
// here it shows as a different export after reopening, or as a level the filter bank does not give.

#include "ArdourHost.h"
#include "ExportedAudio.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "Presets.h"
#include "dsp/ParametricEQ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

namespace fs = std::filesystem;
using ardour::ExportedAudio;

namespace
{
enum class Format
{
    vst3,
    lv2
};

const char* nameOf(Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

void PrintTo(Format format, std::ostream* out)
{
    *out << nameOf(format);
}

constexpr double sampleRate = 48000;
constexpr double toneHz = 3000;  // 16 samples a period at 48 kHz
constexpr int exportSeconds = 3; // of a 4 s tone: the region's fade-out stays out
// Levels are measured from 1 s on, once the filters have settled: 6000 whole periods.
constexpr int measureStart = 48000;
constexpr int measureLength = 96000;
constexpr double levelTolerance = 0.05;
constexpr int engineBlock = 1024; // the period of Ardour's headless engine

// Every filter parameter away from its default; together -4.8 dB at the tone's frequency.
const std::vector<std::pair<const char*, float>> vst3Values{
    { Params::hpFreq, 120.0f },    { Params::lsFreq, 200.0f },  { Params::lsGain, 3.0f },
    { Params::bellFreq, 2500.0f }, { Params::bellGain, -6.5f }, { Params::bellQ, 1.4f },
    { Params::hsFreq, 6000.0f },   { Params::hsGain, 4.5f },    { Params::lpFreq, 12000.0f },
};

// An LV2 factory preset (+2.0 dB at 3 kHz) and one value that it leaves alone, set after it.
const juce::String lv2Preset = "Vocal Air";
constexpr float lv2LowPassHz = 12000.0f;

/** How the test asks Ardour to set Zelto, and what Zelto then holds. */
struct Setting
{
    std::vector<std::string> options;                 // arguments of the insert step
    std::map<std::string, float> filterValues;        // by parameter ID, in the parameters' own units
    std::vector<std::pair<std::string, float>> shown; // by label: the VST3's normalised, the LV2's own
};

std::string numberText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

/** The plug-in's own parameters and programs give the values: a VST3 host hands over normalised
    values, which the parameter snaps to its grid, and a program sets only what it lists. */
Setting settingFor(Format format, bool bypass)
{
    ZeltoProcessor processor;
    Setting setting;
    if (format == Format::vst3)
    {
        for (const auto& [id, value] : vst3Values)
        {
            auto* parameter = processor.apvts.getParameter(id);
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
            const auto label = parameter->getName(64).toStdString();
            setting.options.push_back("set=" + label + "=" + numberText(parameter->getValue()));
            setting.shown.emplace_back(label, parameter->getValue());
        }
        if (bypass)
        {
            setting.options.push_back("set=Bypass=1");
            setting.shown.emplace_back("Bypass", 1.0f);
        }
    }
    else
    {
        const auto& presets = Presets::getFactoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name == lv2Preset)
                processor.setCurrentProgram(static_cast<int>(i));
        setting.options.push_back("preset=" + lv2Preset.toStdString());

        auto* lowPass = processor.apvts.getParameter(Params::lpFreq);
        lowPass->setValueNotifyingHost(lowPass->convertTo0to1(lv2LowPassHz));
        setting.options.push_back("set=" + lowPass->getName(64).toStdString() + "=" +
                                  numberText(lv2LowPassHz));
        if (bypass)
        {
            setting.options.push_back("set=Bypass=1");
            processor.apvts.getParameter(Params::bypass)->setValueNotifyingHost(1.0f);
        }

        // The control ports hold the values in the parameters' own units.
        for (auto* parameter : processor.getParameters())
            setting.shown.emplace_back(
                parameter->getName(64).toStdString(),
                dynamic_cast<juce::RangedAudioParameter&>(*parameter).convertFrom0to1(parameter->getValue()));
    }
    for (const auto* id : Params::filterIds)
        setting.filterValues[id] = processor.apvts.getRawParameterValue(id)->load();
    return setting;
}

/** The filter bank's own response at the tone's frequency for the values. */
double responseDb(const std::map<std::string, float>& v)
{
    kiv::ParametricEQ eq;
    eq.prepare(sampleRate, 2);
    kiv::EqSettings settings;
    settings.hpFreq = v.at(Params::hpFreq);
    settings.lsFreq = v.at(Params::lsFreq);
    settings.lsGain = v.at(Params::lsGain);
    settings.bellFreq = v.at(Params::bellFreq);
    settings.bellGain = v.at(Params::bellGain);
    settings.bellQ = v.at(Params::bellQ);
    settings.hsFreq = v.at(Params::hsFreq);
    settings.hsGain = v.at(Params::hsGain);
    settings.lpFreq = v.at(Params::lpFreq);
    eq.setParameters(settings);
    return eq.responseDb(toneHz);
}

double levelDb(const ExportedAudio& audio, int channel)
{
    return audio.levelDb(channel, measureStart, measureLength);
}

/** The "<tag> <index> <label> <value>" lines of a step, in Ardour's order: "param" for the
    values a step ends with, "loaded" for an inserted plug-in's before it is set. */
std::vector<std::pair<std::string, float>> parametersShown(const ardour::ChildRun& run,
                                                           const std::string& tag = "param")
{
    std::vector<std::pair<std::string, float>> shown;
    for (const auto& line : run.lines)
    {
        if (line.rfind(tag + " ", 0) != 0)
            continue;
        const auto labelStart = line.find(' ', tag.size() + 1) + 1;
        const auto valueStart = line.rfind(' ') + 1;
        shown.emplace_back(line.substr(labelStart, valueStart - 1 - labelStart),
                           std::stof(line.substr(valueStart)));
    }
    return shown;
}

/** The range and scale of one LV2 control in Ardour, from the step's
    "range <label>|<lowest>|<highest>|<logarithmic>" lines. */
struct RangeShown
{
    float lowest = 0, highest = 0;
    bool logarithmic = false;
};

std::map<std::string, RangeShown> rangesShown(const ardour::ChildRun& run)
{
    std::map<std::string, RangeShown> shown;
    for (const auto& line : run.lines)
    {
        if (line.rfind("range ", 0) != 0)
            continue;
        const auto fields = juce::StringArray::fromTokens(line.substr(6), "|", "");
        if (fields.size() == 4)
            shown[fields[0].toStdString()] = { fields[1].getFloatValue(), fields[2].getFloatValue(),
                                               fields[3] == "true" };
    }
    return shown;
}
} // namespace

class ArdourSession : public ::testing::TestWithParam<Format>
{
protected:
    Format format = GetParam();
    ardour::Installation ardourInstallation;
    std::optional<ardour::Home> home;
    std::optional<ardour::SessionSteps> steps;
    std::optional<ExportedAudio> input;

    /** A throwaway HOME and a session whose track plays the tone, exported once as it is. */
    void SetUp() override
    {
        const auto installation = ardour::Installation::find();
        // In CI, which installs everything (scripts/install-deps.sh test), a missing Ardour is a fault.
        const char* ci = std::getenv("CI");
        if (!installation && ci != nullptr && std::string(ci) == "true")
            FAIL() << "Ardour's headless session runner (ardour7-lua or ardour8-lua) is not installed";
        if (!installation)
            GTEST_SKIP() << "Ardour's headless session runner (ardour7-lua or ardour8-lua) is not "
                            "installed; scripts/install-deps.sh test installs it";
        ardourInstallation = *installation;

        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        auto folderName = std::string(test->name());
        std::replace(folderName.begin(), folderName.end(), '/', '-');
        const auto work = fs::path(ZELTO_ARDOUR_WORK) / folderName;
        fs::remove_all(work);
        fs::create_directories(work);

        home.emplace(ardourInstallation, work / "home");
        const auto error = home->prepare(ZELTO_VST3_BUNDLE, fs::path(ZELTO_LV2_BUNDLE).parent_path(),
                                         ZELTO_ARDOUR_EXPORT_SETTINGS, ZELTO_CRASH_REPORT);
        ASSERT_TRUE(error.empty()) << error;

        steps.emplace(ardourInstallation, *home, ZELTO_ARDOUR_SCRIPT, work / "session", "zelto",
                      exportSeconds,
                      std::vector<std::string>{ ZELTO_VST3_BINARY, ZELTO_LV2_BINARY, ZELTO_LV2_UI_BINARY });
        // SinGen holds a gain below -34 dB steady from the first sample.
        const auto tone = steps->runExporting("tone", "input", { "frequency=3000", "gain=-36", "seconds=4" });
        ASSERT_TRUE(tone.stopped) << "Ardour could not make the test session:\n" << tone.transcript();
        input = ExportedAudio::read(steps->exportFile("input"));
        ASSERT_TRUE(input.has_value());
        ASSERT_NEAR(input->levelDb(0, measureStart, measureLength / 2),
                    input->levelDb(0, measureStart + measureLength / 2, measureLength / 2), 0.001)
            << "the test tone is not steady";
    }

    /** Adds Zelto set as asked, saves and exports; then reopens the session and exports again. */
    void insertAndReopen(const Setting& setting, ardour::ChildRun& inserted, ardour::ChildRun& reopened)
    {
        auto options = setting.options;
        options.push_back(std::string("format=") + nameOf(format));
        inserted = steps->runExporting("insert", "first", options);
        const auto& insert = inserted;
        ASSERT_TRUE(insert.stopped) << nameOf(format) << ": Ardour did not run the session with Zelto:\n"
                                    << insert.transcript();
        expectNoLatency(insert, "insert");
        reopened = steps->runExporting("reopen", "second");
        ASSERT_TRUE(reopened.stopped) << nameOf(format) << ": Ardour did not reopen the session:\n"
                                      << reopened.transcript();
        expectNoLatency(reopened, "reopen");
    }

    /** Ardour does not start every export alike: it fades a new region in or not, and now and then
        aligns an export one output latency (256 or 272 samples here) off, when it has not yet
        worked out a track's latency. So exports are compared from 1 s on, where the filters have
        forgotten how the tone came in, at whatever offset within one engine block matches; a
        plug-in without latency (expectNoLatency) cannot move its output. Reports the offset. */
    void expectSameExport(const ExportedAudio& audio, const ExportedAudio& reference, const std::string& what)
    {
        const auto offset = audio.offsetOfSameSamples(reference, measureStart, engineBlock);
        EXPECT_TRUE(offset.has_value()) << what;
        if (offset.value_or(0) != 0)
            std::cout << "[ ARDOUR   ] " << what << ": the same samples, moved by " << *offset
                      << " samples by Ardour's export alignment" << std::endl;
    }

    /** The latency Ardour compensates for Zelto in a step: none. */
    void expectNoLatency(const ardour::ChildRun& run, const std::string& step)
    {
        EXPECT_TRUE(run.printed("latency 0"))
            << nameOf(format) << ": " << step << ": Ardour compensates a latency for Zelto:\n"
            << run.transcript();
    }

    ExportedAudio exported(const std::string& label)
    {
        auto audio = ExportedAudio::read(steps->exportFile(label));
        EXPECT_TRUE(audio.has_value()) << steps->exportFile(label);
        return audio ? std::move(*audio) : ExportedAudio{};
    }

    /** Ardour's generic controls and automation lanes for the LV2 control ports have the
        plug-in's own ranges, the frequencies on a logarithmic scale; freshly inserted, they show
        the defaults. (Ardour also reads the ports' units, but its Lua does not show them;
        Lv2DescriptionTest checks them in the description.) */
    void expectArdourShowsTheRangesAndDefaults(const ardour::ChildRun& inserted,
                                               const ardour::ChildRun& reopened)
    {
        const auto ranges = rangesShown(reopened);
        const auto loaded = parametersShown(inserted, "loaded");
        ZeltoProcessor processor;
        for (auto* parameter : processor.getParameters())
        {
            const auto name = parameter->getName(64).toStdString();
            const auto found = ranges.find(name);
            ASSERT_NE(found, ranges.end()) << "Ardour shows no LV2 control " << name << ":\n"
                                           << reopened.transcript();
            const auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
            const auto range = ranged.getNormalisableRange();
            EXPECT_FLOAT_EQ(found->second.lowest, range.start) << name;
            EXPECT_FLOAT_EQ(found->second.highest, range.end) << name;
            EXPECT_EQ(found->second.logarithmic, juce::String(name).endsWith("Freq")) << name;

            const auto atLoad =
                std::find_if(loaded.begin(), loaded.end(), [&](auto& p) { return p.first == name; });
            ASSERT_NE(atLoad, loaded.end()) << name;
            EXPECT_FLOAT_EQ(atLoad->second, ranged.convertFrom0to1(ranged.getDefaultValue()))
                << name << " as loaded";
        }
    }

    /** The values Ardour's controls hold at the end of a step: the ones that were set, and after
        reopening the ones restored (the VST3's read back from the plug-in, the LV2's ports). */
    void expectArdourShows(const ardour::ChildRun& reopened, const Setting& setting)
    {
        const auto shown = parametersShown(reopened);
        for (const auto& [label, value] : setting.shown)
        {
            const auto match =
                std::find_if(shown.begin(), shown.end(), [&](auto& p) { return p.first == label; });
            ASSERT_NE(match, shown.end()) << "Ardour shows no parameter " << label;
            EXPECT_NEAR(match->second, value, 1.0e-5) << label << " after reopening";
        }
    }
};

TEST_P(ArdourSession, SettingsSurviveSavingAndReopening)
{
    const auto setting = settingFor(format, false);
    const auto expectedDb = responseDb(setting.filterValues);
    ASSERT_GT(std::abs(expectedDb), 1.0)
        << "the settings must move the tone's level, or losing them goes unseen";

    ardour::ChildRun inserted, reopened;
    insertAndReopen(setting, inserted, reopened);
    if (HasFatalFailure())
        return;

    const auto first = exported("first");
    const auto second = exported("second");
    expectSameExport(second, first, "the export after reopening against the one before saving");
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto before = levelDb(first, channel) - levelDb(*input, channel);
        const auto after = levelDb(second, channel) - levelDb(*input, channel);
        EXPECT_NEAR(before, expectedDb, levelTolerance) << "before saving, channel " << channel;
        EXPECT_NEAR(after, expectedDb, levelTolerance) << "after reopening, channel " << channel;
        std::cout << "[ ARDOUR   ] " << nameOf(format) << " channel " << channel << ": level change at "
                  << toneHz << " Hz " << before << " dB before saving, " << after
                  << " dB after reopening; filter bank " << expectedDb << " dB" << std::endl;
    }
    expectArdourShows(reopened, setting);
    if (format == Format::lv2)
    {
        expectArdourShows(inserted, setting); // after the preset and the knob
        expectArdourShowsTheRangesAndDefaults(inserted, reopened);
    }

    const auto closed = steps->runClosing();
    EXPECT_TRUE(closed.exitedCleanly() && closed.printed("session closed"))
        << nameOf(format) << ": Ardour did not close the session with Zelto cleanly:\n"
        << closed.transcript();
}

TEST_P(ArdourSession, BypassSurvivesSavingAndReopening)
{
    const auto setting = settingFor(format, true);
    ASSERT_GT(std::abs(responseDb(setting.filterValues)), 1.0)
        << "the settings must move the tone's level, or losing the bypass goes unseen";

    ardour::ChildRun inserted, reopened;
    insertAndReopen(setting, inserted, reopened);
    if (HasFatalFailure())
        return;

    for (const auto* label : { "first", "second" })
    {
        const auto audio = exported(label);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR(levelDb(audio, channel), levelDb(*input, channel), levelTolerance)
                << label << ", channel " << channel;
        // Once the bypass has faded in, the plug-in hands back its input untouched.
        expectSameExport(audio, *input, std::string(label) + " against the input");
    }

    expectArdourShows(reopened, setting);
    if (format == Format::vst3)
    {
        // JUCE's VST3 wrapper appends a host bypass of its own after the plug-in's parameters.
        const auto shown = parametersShown(reopened);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().first, "Bypass");
        EXPECT_EQ(shown.back().second, 0.0f) << "the host's bypass, not the plug-in's, is on";
    }
}

// A session saved with the LV2 that JUCE's wrapper made, whose settings Ardour 7.3 saved in the
// plug-in's state (fixtures/juce-lv2-session: the session file and that state, set as below): it
// reopens with its settings heard and shown on the controls, and keeps them when saved again.
class OldLv2Session : public ArdourSession
{
};

TEST_P(OldLv2Session, ReopensWithItsSettingsShownAndKeepsThemWhenSavedAgain)
{
    const std::map<std::string, float> saved{ { "HP Freq", 90.0f },     { "Low Freq", 120.0f },
                                              { "Low Gain", -4.5f },    { "Mid Freq", 2500.0f },
                                              { "Mid Gain", 6.0f },     { "Mid Q", 2.5f },
                                              { "High Freq", 9000.0f }, { "High Gain", -3.0f },
                                              { "LP Freq", 16000.0f },  { "Bypass", 0.0f } };
    Setting setting;
    ZeltoProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName(64).toStdString();
        setting.shown.emplace_back(name, saved.at(name));
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            ranged->paramID != "bypass")
            setting.filterValues[ranged->paramID.toStdString()] = saved.at(name);
    }
    const auto expectedDb = responseDb(setting.filterValues);

    // The old session file and the plug-in's state over the session of the test's tone, whose
    // audio files have the same names.
    const auto session = steps->exportFile("input").parent_path().parent_path();
    const fs::path fixture = fs::path(ZELTO_ARDOUR_FIXTURES) / "juce-lv2-session";
    fs::copy_file(fixture / "zelto.ardour", session / "zelto.ardour", fs::copy_options::overwrite_existing);
    fs::copy(fixture / "plugins", session / "plugins", fs::copy_options::recursive);

    const auto reopened = steps->runExporting("reopen", "second", { "save=yes" });
    ASSERT_TRUE(reopened.stopped) << "Ardour did not reopen the old session:\n" << reopened.transcript();
    const auto again = steps->runExporting("reopen", "third", { "label=third" });
    ASSERT_TRUE(again.stopped) << "Ardour did not reopen the session it saved again:\n" << again.transcript();

    for (const auto& [run, label] : { std::pair{ &reopened, "second" }, std::pair{ &again, "third" } })
    {
        SCOPED_TRACE(label);
        expectArdourShows(*run, setting);
        const auto audio = exported(label);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR(levelDb(audio, channel) - levelDb(*input, channel), expectedDb, levelTolerance)
                << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Lv2, OldLv2Session, ::testing::Values(Format::lv2),
                         [](const auto& testInfo) { return std::string(nameOf(testInfo.param)); });

INSTANTIATE_TEST_SUITE_P(Formats, ArdourSession, ::testing::Values(Format::vst3, Format::lv2),
                         [](const auto& testInfo) { return std::string(nameOf(testInfo.param)); });
