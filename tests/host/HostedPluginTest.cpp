#include "HostedBundle.h"
#include "HostedValues.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "Presets.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace hosting;

namespace
{
/** Every value away from its default and from every preset value, bypass off. */
const Values& unusualValues()
{
    static const Values values{ { "hpFreq", 123 },    { "lsFreq", 77 },     { "lsGain", -7.3f },
                                { "bellFreq", 4321 }, { "bellGain", 6.6f }, { "bellQ", 3.3f },
                                { "hsFreq", 5555 },   { "hsGain", -4.4f },  { "lpFreq", 7777 },
                                { "bypass", 0.0f } };
    return values;
}

void expectValues(const Values& actual, const Values& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [id, value] : expected)
    {
        ASSERT_TRUE(actual.count(id)) << id;
        EXPECT_NEAR(actual.at(id), value, 1.0e-3f * std::max(1.0f, std::abs(value))) << id;
    }
}

juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

float maxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(worst, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
    return worst;
}
} // namespace

/** One format's built bundle in JUCE's host, and the processor run directly beside it. */
class HostedFormat : public ::testing::Test
{
protected:
    explicit HostedFormat(Format f)
        : format(f)
    {
    }

    juce::ScopedJuceInitialiser_GUI juce;
    BundleLoader loader;
    const Format format;
    ZeltoProcessor direct; // the processor run directly, for reference answers

    /** A host negotiates channel layouts before it starts processing; everything else runs prepared. */
    std::unique_ptr<juce::AudioPluginInstance> load(bool prepared = true)
    {
        auto instance = loader.load(format);
        EXPECT_NE(instance, nullptr) << nameOf(format) << ": " << loader.lastError;
        if (instance != nullptr && prepared)
            prepare(*instance, 48000, 512);
        return instance;
    }

    void prepare(juce::AudioProcessor& instance, double sampleRate, int blockSize)
    {
        instance.releaseResources();
        instance.prepareToPlay(sampleRate, blockSize);
        preparedBlockSize = blockSize;
    }

    int preparedBlockSize = 0;

    /** Hosts hand parameter and program changes to the plug-in with the next audio blocks, and an
        LV2 host learns the plug-in's values back from them; run a few blocks of silence. */
    void settle(juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> silence(instance.getTotalNumOutputChannels(), preparedBlockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 3; ++block)
        {
            silence.clear();
            instance.processBlock(silence, midi);
        }
    }

    /** The values after a change made through the host. JUCE 7's VST3 host does not refresh its
        parameter values after a program change, so they are read from the state it saves. */
    Values valuesAfterChange(juce::AudioPluginInstance& instance)
    {
        settle(instance);
        if (format == Format::vst3)
            return valuesInSavedState(format, instance);

        // An LV2 host normalises each parameter linearly over the plain range that the bundle declares.
        Values values;
        for (const auto* id : Params::allIds)
        {
            const auto range = direct.apvts.getParameter(id)->getNormalisableRange();
            values[id] =
                range.start + findOwnParameter(format, instance, id)->getValue() * (range.end - range.start);
        }
        return values;
    }

    void setAllThroughHost(juce::AudioPluginInstance& instance, const Values& values)
    {
        for (const auto& [id, value] : values)
            setThroughHost(format, instance, id, value);
        settle(instance);
    }
};

/** What every format must do alike. */
class HostedPlugin : public ::testing::WithParamInterface<Format>, public HostedFormat
{
protected:
    HostedPlugin()
        : HostedFormat(GetParam())
    {
    }
};

/** What only VST3 has: numeric parameter IDs and a mono bus (JUCE's LV2 wrapper has stereo ports only). */
class HostedVst3 : public HostedFormat
{
protected:
    HostedVst3()
        : HostedFormat(Format::vst3)
    {
    }
};

TEST_P(HostedPlugin, TheBuiltBundleIsFoundAsOneAudioEffectNamedKivZelto)
{
    const auto found = loader.scan(format);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name, "KIV ZELTO");
    EXPECT_EQ(found[0]->manufacturerName, "KIV");
    EXPECT_FALSE(found[0]->isInstrument);
    if (format == Format::lv2)
    {
        EXPECT_EQ(found[0]->fileOrIdentifier, "https://kiv.audio/plugins/zelto");
    }

    // Channels are asked of the loaded instance: a newer JUCE scans a VST3 through the bundle's
    // moduleinfo.json, which lists no buses, instead of loading it.
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
}

TEST_P(HostedPlugin, HasNoMidiNoLatencyAndNoTail)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getName(), "KIV ZELTO");
    EXPECT_FALSE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());

    prepare(*instance, 48000, 512);
    EXPECT_EQ(instance->getLatencySamples(), 0);
    EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);
    instance->releaseResources();
}

TEST_P(HostedPlugin, AcceptsOnlyTheChannelLayoutsItSupports)
{
    auto instance = load(false);
    ASSERT_NE(instance, nullptr);

    using Set = juce::AudioChannelSet;
    enum Answer
    {
        refused,
        accepted,
        notAsked
    };
    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        Answer vst3;
        Answer lv2; // JUCE's LV2 wrapper fixes its ports to the default stereo layout
    };
    // VST3 has no speaker arrangement for a switched-off bus (hosts switch buses off with
    // activateBus), so JUCE's VST3 host cannot put that question to the plug-in.
    const std::vector<Case> cases{
        { "mono to mono", layoutOf(Set::mono(), Set::mono()), accepted, refused },
        { "stereo to stereo", layoutOf(Set::stereo(), Set::stereo()), accepted, accepted },
        { "mono to stereo", layoutOf(Set::mono(), Set::stereo()), refused, refused },
        { "stereo to mono", layoutOf(Set::stereo(), Set::mono()), refused, refused },
        { "no input, stereo out", layoutOf(Set::disabled(), Set::stereo()), notAsked, refused },
        { "5.1 to 5.1", layoutOf(Set::create5point1(), Set::create5point1()), refused, refused },
    };

    for (const auto& c : cases)
    {
        const auto expected = format == Format::vst3 ? c.vst3 : c.lv2;
        if (expected != notAsked)
        {
            EXPECT_EQ(instance->checkBusesLayoutSupported(c.layout), expected == accepted) << c.name;
        }
    }
}

TEST_P(HostedPlugin, ShowsTheTenParametersWithTheirNamesDefaultsAndTexts)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);

    std::set<juce::String> seen;
    for (auto* hosted : instance->getParameters())
    {
        const auto id = ownIdOf(format, *hosted);
        if (id.isEmpty())
            continue;
        SCOPED_TRACE(id);
        EXPECT_TRUE(seen.insert(id).second) << "shown once";

        auto* own = direct.apvts.getParameter(id);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(hosted->getName(100), own->getName(100));
        EXPECT_TRUE(hosted->isAutomatable());

        const auto ownDefault = own->convertFrom0to1(own->getDefaultValue());
        if (format == Format::vst3)
        {
            // The wrapper passes the plug-in's own normalisation and texts through.
            EXPECT_NEAR(hosted->getDefaultValue(), own->getDefaultValue(), 1.0e-6f);
            for (const float normalised : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
                EXPECT_EQ(hosted->getText(normalised, 100), own->getText(normalised, 100)) << normalised;
        }
        else if (own->isBoolean())
        {
            EXPECT_EQ(hosted->getText(0.0f, 100), own->getText(0.0f, 100));
            EXPECT_EQ(hosted->getText(1.0f, 100), own->getText(1.0f, 100));
            EXPECT_EQ(hosted->getDefaultValue(), own->getDefaultValue());
        }
        else
        {
            // LV2 describes a parameter by its plain range and default; texts are plain numbers.
            const auto range = own->getNormalisableRange();
            EXPECT_NEAR(hosted->getText(0.0f, 100).getFloatValue(), range.start, 1.0e-4f);
            EXPECT_NEAR(hosted->getText(1.0f, 100).getFloatValue(), range.end, 1.0e-4f);
            EXPECT_NEAR(hosted->getText(hosted->getDefaultValue(), 100).getFloatValue(), ownDefault, 1.0e-3f);
        }
        EXPECT_NEAR(hosted->getCurrentValueAsText().getFloatValue(),
                    format == Format::vst3 ? own->getCurrentValueAsText().getFloatValue() : ownDefault,
                    1.0e-3f);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(HostedVst3, ParameterIdsAreTheHashedIdsWithTheTopBitClear)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);

    std::map<juce::String, juce::uint32> idsByName;
    std::set<juce::uint32> distinct;
    for (auto* parameter : instance->getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter);
        ASSERT_NE(hosted, nullptr);
        const auto vstId = static_cast<juce::uint32>(hosted->getParameterID().getLargeIntValue());
        distinct.insert(vstId);
        if (ownIdOf(format, *parameter).isNotEmpty())
            idsByName[ownIdOf(format, *parameter)] = vstId;
    }

    ASSERT_EQ(idsByName.size(), 10u);
    EXPECT_EQ(idsByName.at("hpFreq"), 935580576u);
    EXPECT_EQ(idsByName.at("bypass"), 773352680u);
    for (const auto& [id, vstId] : idsByName)
    {
        EXPECT_EQ(vstId & 0x80000000u, 0u) << id;
        EXPECT_EQ(vstId, static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu) << id;
    }
    EXPECT_EQ(distinct.size(), instance->getParameters().size()) << "no two hosted parameters share an ID";
}

TEST_P(HostedPlugin, OffersTheFivePresetsAsProgramsAndEachAppliesItsOverlayLeavingBypassAlone)
{
    const auto& presets = Presets::getFactoryPresets();

    for (const bool bypassOn : { false, true })
    {
        auto instance = load();
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->getNumPrograms(), 5);

        // Program 0 is current at first, and JUCE's VST3 wrapper ignores a program "change" to the
        // program that is already current, so each program is selected from another one.
        for (const int program : { 1, 2, 3, 4, 0 })
        {
            const auto name = instance->getProgramName(program);
            SCOPED_TRACE(name + (bypassOn ? " (bypass on)" : ""));

            // VST3 numbers the programs as the plug-in does; an LV2 host lists presets in its own order.
            const auto preset = std::find_if(presets.begin(), presets.end(),
                                             [&](const Presets::Preset& p) { return p.name == name; });
            ASSERT_NE(preset, presets.end());
            if (format == Format::vst3)
            {
                EXPECT_EQ(std::distance(presets.begin(), preset), program);
            }

            auto start = unusualValues();
            start["bypass"] = bypassOn ? 1.0f : 0.0f;
            setAllThroughHost(*instance, start);
            expectValues(valuesAfterChange(*instance), start);

            instance->setCurrentProgram(program);
            EXPECT_EQ(instance->getCurrentProgram(), program);

            auto expected = start;
            for (const auto& [id, value] : preset->values)
                expected[id] = value;
            expectValues(valuesAfterChange(*instance), expected);
        }
    }
}

TEST_P(HostedPlugin, StateSavedFromOneInstanceRestoresAllTenIntoAFreshOne)
{
    auto first = load();
    ASSERT_NE(first, nullptr);
    auto values = unusualValues();
    values["bypass"] = 1.0f;
    setAllThroughHost(*first, values);

    juce::MemoryBlock hostState;
    first->getStateInformation(hostState);
    expectValues(valuesInSavedState(format, *first), values);
    first.reset();

    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    fresh->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
    expectValues(valuesInSavedState(format, *fresh), values);
    if (format == Format::lv2)
        expectValues(valuesAfterChange(*fresh), values);
}

TEST_P(HostedPlugin, AudioThroughTheBundleMatchesTheProcessorRunDirectly)
{
    const int blockSize = 256;
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    prepare(*instance, 48000, blockSize);
    direct.prepareToPlay(48000, blockSize);

    const auto useAllStages = [&](auto&& set)
    {
        for (const auto& [id, value] : unusualValues())
            set(id, value);
    };
    useAllStages([&](const juce::String& id, float v) { setThroughHost(format, *instance, id, v); });
    useAllStages([&](const juce::String& id, float v) { test::setParam(direct.apvts, id, v); });

    auto input = test::noiseBuffer(2, blockSize * 40, 7);
    juce::AudioBuffer<float> hostedOut(input), directOut(input);
    juce::MidiBuffer midi;

    for (int block = 0; block < 40; ++block)
    {
        // Half way through, the plug-in's own bypass is switched on: both must crossfade alike.
        if (block == 20)
        {
            setThroughHost(format, *instance, "bypass", 1.0f);
            test::setParam(direct.apvts, "bypass", 1.0f);
        }
        juce::AudioBuffer<float> hostedBlock(hostedOut.getArrayOfWritePointers(), 2, block * blockSize,
                                             blockSize);
        juce::AudioBuffer<float> directBlock(directOut.getArrayOfWritePointers(), 2, block * blockSize,
                                             blockSize);
        instance->processBlock(hostedBlock, midi);
        direct.processBlock(directBlock, midi);
    }
    instance->releaseResources();

    EXPECT_GT(maxDifference(directOut, input), 0.1f) << "the settings audibly filter";
    EXPECT_LE(maxDifference(hostedOut, directOut), 1.0e-6f);
}

TEST_P(HostedPlugin, TheHostsBypassPassesAudioAndLeavesTheOwnBypassAlone)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    auto* hostBypass = instance->getBypassParameter();
    ASSERT_NE(hostBypass, nullptr);
    EXPECT_TRUE(ownIdOf(format, *hostBypass).isEmpty()) << "the plug-in names no bypass parameter of its own";

    prepare(*instance, 48000, 256);
    setAllThroughHost(*instance, unusualValues());
    hostBypass->setValueNotifyingHost(1.0f);

    const auto input = test::noiseBuffer(2, 256, 3);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> out;
    for (int block = 0; block < 4; ++block)
    {
        out.makeCopyOf(input);
        instance->processBlock(out, midi);
    }

    EXPECT_EQ(maxDifference(out, input), 0.0f);
    EXPECT_EQ(valuesAfterChange(*instance).at("bypass"), 0.0f);
    instance->releaseResources();
}

TEST_F(HostedVst3, MonoAudioMatchesTheProcessorRunDirectly)
{
    auto instance = load(false);
    ASSERT_NE(instance, nullptr);
    const auto mono = layoutOf(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
    ASSERT_TRUE(instance->setBusesLayout(mono));
    ASSERT_TRUE(direct.setBusesLayout(mono));
    prepare(*instance, 44100, 128);
    direct.prepareToPlay(44100, 128);
    for (const auto& [id, value] : unusualValues())
    {
        setThroughHost(format, *instance, id, value);
        test::setParam(direct.apvts, id, value);
    }

    auto input = test::noiseBuffer(1, 128 * 16, 11);
    juce::AudioBuffer<float> hostedOut(input), directOut(input);
    test::processInBlocks(*instance, hostedOut, 128);
    test::processInBlocks(direct, directOut, 128);
    instance->releaseResources();

    EXPECT_GT(maxDifference(directOut, input), 0.1f);
    EXPECT_LE(maxDifference(hostedOut, directOut), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedPlugin, ::testing::Values(Format::vst3, Format::lv2),
                         [](const auto& testInfo) { return std::string(nameOf(testInfo.param)); });
