// The LV2 bundle in a host that saves and restores with lilv, as jalv, Qtractor, Carla and Zrythm
// do: JUCE's LV2 hosting saves with lilv_state_new_from_instance and restores with
// lilv_state_restore. A session saved by the builds made with JUCE's LV2 wrapper (no control
// ports then: the settings are in the plug-in's state) keeps its settings through such a save.

#include "HostedBundle.h"
#include "support/SameSamples.h"

#include <gtest/gtest.h>

using namespace hosting;

namespace
{
/** The plug-in state of an Ardour 7 session saved with the JUCE-wrapper LV2: HP 90 Hz, Low Gain
    -4.5 dB, Mid 2500 Hz / +6 dB / Q 2.5, High 9000 Hz / -3 dB, LP 16 kHz. lilv reads it as a
    state string: a preset with a state:state. */
juce::String oldSessionState()
{
    // Ardour names the state <>, its file; a state read from a string needs a URI of its own.
    return juce::File(ZELTO_OLD_LV2_STATE)
        .loadFileAsString()
        .replace("\n<>\n", "\n<urn:zelto:old-session>\n");
}

/** A lilv state of today's build: port values, and in its state:state what is given there. */
juce::String stateWithPorts(const juce::String& portValues, const juce::String& stateEntries)
{
    return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
           "<urn:zelto:state>\n\ta pset:Preset ;\n\tlv2:appliesTo <" ZELTO_LV2_URI "> ;\n" +
           portValues + "\tstate:state [\n" + stateEntries + "\t] .\n";
}

juce::String oldStateString()
{
    const auto text = oldSessionState();
    return text.fromFirstOccurrenceOf(":StateString> \"", false, false)
        .upToFirstOccurrenceOf("\"", false, false);
}

/** A 1 kHz sine, stereo, through a fresh instance that the host gave `state` first. */
juce::AudioBuffer<float> playAfterRestoring(juce::AudioPluginInstance& instance, const juce::String& state)
{
    constexpr int blockSize = 512, blocks = 40;
    instance.prepareToPlay(48000.0, blockSize);
    instance.setStateInformation(state.toRawUTF8(), static_cast<int>(state.getNumBytesAsUTF8()));

    juce::AudioBuffer<float> audio(2, blockSize * blocks);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample(ch, i,
                            0.25f * std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f *
                                             static_cast<float>(i) / 48000.0f));
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> part(audio.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        instance.processBlock(part, midi);
    }
    instance.releaseResources();
    return audio;
}

class Lv2LilvState : public ::testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto instance = loader.load(Format::lv2);
        EXPECT_NE(instance, nullptr) << loader.lastError;
        return instance;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    BundleLoader loader;
};
} // namespace

TEST_F(Lv2LilvState, AnOldSessionRestoredSavedAndRestoredAgainSoundsTheSame)
{
    ASSERT_TRUE(oldSessionState().contains(":StateString>")) << ZELTO_OLD_LV2_STATE;
    auto first = load();
    ASSERT_NE(first, nullptr);
    const auto restored = playAfterRestoring(*first, oldSessionState());

    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    first.reset();
    const auto savedText = saved.toString();
    EXPECT_FALSE(savedText.contains(":StateString>")) << savedText;

    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    const auto again = playAfterRestoring(*fresh, savedText);
    EXPECT_TRUE(test::identical(again, restored)) << "what the host saved:\n" << savedText;

    // ... and the session's values are in it: not what the defaults give.
    auto plain = load();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(test::identical(playAfterRestoring(*plain, stateWithPorts("", "")), restored));
}

// Carla hands back every key it ever restored, the older build's text among them: in a state of
// today's build the host's port values count, not that text.
TEST_F(Lv2LilvState, TodaysStateWithAnOldTextLeftInItRestoresToThePortValues)
{
    const juce::String ports = "\tlv2:port [ lv2:symbol \"bellGain\" ; pset:value 2.0 ] ;\n";
    const juce::String oldText = "\t\t<" ZELTO_LV2_URI ":StateString> \"" + oldStateString() + "\" ;\n";
    const juce::String marker = "\t\t<" ZELTO_LV2_URI ":HeldValues> \"\"\n";
    ASSERT_TRUE(oldStateString().isNotEmpty());

    auto withOldText = load();
    auto portsOnly = load();
    auto plain = load();
    ASSERT_TRUE(withOldText != nullptr && portsOnly != nullptr && plain != nullptr);
    const auto restored = playAfterRestoring(*withOldText, stateWithPorts(ports, oldText + marker));
    EXPECT_TRUE(test::identical(restored, playAfterRestoring(*portsOnly, stateWithPorts(ports, marker))));
    EXPECT_FALSE(test::identical(restored, playAfterRestoring(*plain, stateWithPorts("", marker))))
        << "the port value took effect";
}
