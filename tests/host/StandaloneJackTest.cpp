// The built app in a JACK graph, on a JACK server of the test's own (the dummy driver): its ports
// appear under its name, a first start picks JACK when a server runs, and a setting the user
// left in the app is heard through its ports. Without a server it opens on ALSA.
#include "PluginProcessor.h"
#include "StandaloneAppRun.h"
#include "support/JackServer.h"
#include "support/PollUntil.h"
#include "support/ProcessorFixture.h"
#include "support/VirtualDisplay.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
/** The app's ports in the graph, under the app's name. */
const juce::StringArray appPorts{ "Zelto:in_1", "Zelto:in_2", "Zelto:out_1", "Zelto:out_2" };

juce::StringArray portsOf(jack_client_t* client, const char* pattern)
{
    juce::StringArray names;
    if (const char** ports = jack_get_ports(client, pattern, nullptr, 0))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.add(*port);
        jack_free(ports);
    }
    return names;
}

/** A JACK client of the test's own: plays a 1 kHz sine into both of the app's inputs and
    records both of its outputs, from the moment it is connected. */
class SineThroughApp
{
public:
    static constexpr double frequency = 1000.0;
    static constexpr float amplitude = 0.25f;

    SineThroughApp(jack_client_t* jackClient, int framesToRecord)
        : client(jackClient)
        , recorded(2, std::vector<float>(static_cast<std::size_t>(framesToRecord)))
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto n = juce::String(ch + 1);
            sends[ch] = jack_port_register(client, ("out_" + n).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsOutput, 0);
            returns[ch] = jack_port_register(client, ("in_" + n).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                             JackPortIsInput, 0);
        }
        rate = static_cast<double>(jack_get_sample_rate(client));
        jack_set_process_callback(client, process, this);
    }

    ~SineThroughApp()
    {
        jack_deactivate(client);
        jack_client_close(client);
    }

    bool connect()
    {
        if (jack_activate(client) != 0)
            return false;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto n = juce::String(ch + 1);
            if (jack_connect(client, jack_port_name(sends[ch]), ("Zelto:in_" + n).toRawUTF8()) != 0 ||
                jack_connect(client, ("Zelto:out_" + n).toRawUTF8(), jack_port_name(returns[ch])) != 0)
                return false;
        }
        connected.store(true);
        return true;
    }

    bool finished() const { return written.load() == recorded[0].size(); }

    /** The level of what came back over what was sent, in dB, over the recording's last half. */
    double gainDb(int channel) const
    {
        const auto& samples = recorded[static_cast<std::size_t>(channel)];
        double sum = 0.0;
        for (auto k = samples.size() / 2; k < samples.size(); ++k)
            sum += static_cast<double>(samples[k]) * samples[k];
        const double rms = std::sqrt(sum / static_cast<double>(samples.size() - samples.size() / 2));
        return 20.0 * std::log10(rms / (amplitude / std::sqrt(2.0)));
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        static_cast<SineThroughApp*>(self)->play(frames);
        return 0;
    }

    void play(jack_nframes_t frames)
    {
        const bool recording = connected.load();
        auto done = written.load(std::memory_order_relaxed);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* out = static_cast<float*>(jack_port_get_buffer(sends[ch], frames));
            const auto* in = static_cast<const float*>(jack_port_get_buffer(returns[ch], frames));
            auto& into = recorded[static_cast<std::size_t>(ch)];
            for (jack_nframes_t k = 0; k < frames; ++k)
            {
                const double phase = std::fmod(static_cast<double>(played + k) * frequency / rate, 1.0);
                out[k] =
                    amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * phase));
                if (recording && done + k < into.size())
                    into[done + k] = in[k];
            }
        }
        played += frames;
        if (recording)
            written.store(std::min(done + frames, recorded[0].size()));
    }

    jack_client_t* client;
    jack_port_t* sends[2]{};
    jack_port_t* returns[2]{};
    double rate = 48000.0;
    std::uint64_t played = 0;
    std::vector<std::vector<float>> recorded;
    std::atomic<bool> connected{ false };
    std::atomic<std::size_t> written{ 0 };
};

class StandaloneInJack : public test::StandaloneAppTest
{
protected:
    StandaloneInJack()
        : StandaloneAppTest("1280x800x24")
    {
    }

    /** The app's own settings as its window would have left them: JUCE's property file. */
    void writeAppSettings(const std::function<void(juce::PropertiesFile&)>& fill)
    {
        ASSERT_TRUE(appSettings.getParentDirectory().createDirectory());
        juce::PropertiesFile file(appSettings, {});
        fill(file);
        ASSERT_TRUE(file.save());
    }

    test::JackServer jack{ home.getSiblingFile(home.getFileName() + "-jackd.pid") };
    // The app finds the test's server and no other; it never starts one.
    juce::StringArray toJack{ "JACK_DEFAULT_SERVER=" + jack.name, "JACK_NO_START_SERVER=1" };
};
} // namespace

TEST_F(StandaloneInJack, AFirstStartPlaysThroughJackUnderTheAppsNameWithItsInputMuted)
{
    ASSERT_TRUE(jack.started) << "jackd did not start";
    ASSERT_TRUE(app.start(toJack));

    auto* probe = jack.openClient("zelto-test-ports");
    ASSERT_NE(probe, nullptr);
    juce::StringArray found;
    EXPECT_TRUE(test::pollUntil(
        [&]
        {
            found = portsOf(probe, "^Zelto:");
            return found == appPorts;
        }))
        << "ports: " << found.joinIntoString(", ") << "\nthe app printed:\n"
        << app.output();
    jack_client_close(probe);

    EXPECT_FALSE(app.output().contains("no audio device")) << app.output();
    ASSERT_TRUE(app.quit());
    // JUCE's guard against feedback, as on ALSA: a first start keeps the input muted.
    EXPECT_TRUE(juce::PropertiesFile(appSettings, {}).getBoolValue("shouldMuteInput", false));
}

TEST_F(StandaloneInJack, ASettingLeftInTheAppIsHeardThroughItsPorts)
{
    ASSERT_TRUE(jack.started) << "jackd did not start";

    // What a user leaves behind: JACK chosen, the input unmuted, Mid Gain at +12 dB.
    ZeltoProcessor processor;
    test::setParam(processor.apvts, "bellGain", 12.0f);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    writeAppSettings(
        [&](juce::PropertiesFile& file)
        {
            juce::XmlElement setup("DEVICESETUP");
            setup.setAttribute("deviceType", "JACK");
            setup.setAttribute("audioOutputDeviceName", "system");
            setup.setAttribute("audioInputDeviceName", "system");
            file.setValue("audioSetup", &setup);
            file.setValue("shouldMuteInput", false);
            file.setValue("filterState", state.toBase64Encoding());
        });
    ASSERT_TRUE(app.start(toJack));

    auto* client = jack.openClient("zelto-test-sine");
    ASSERT_NE(client, nullptr);
    SineThroughApp sine(client, 48000);
    ASSERT_TRUE(test::pollUntil([&] { return portsOf(client, "^Zelto:") == appPorts; }))
        << "the app printed:\n"
        << app.output();
    ASSERT_TRUE(sine.connect());
    ASSERT_TRUE(test::pollUntil([&] { return sine.finished(); })) << "no second of audio came back";

    // Mid Gain's bell is centred on 1 kHz.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR(sine.gainDb(ch), 12.0, 0.1) << "channel " << ch + 1;
}

// Without a server the app opens on ALSA; where ALSA has no sound card either, it says so in one
// line. Either way the window opens, and the app ends when asked.
TEST_F(StandaloneInJack, WithoutAServerTheAppOpensOnAlsaOrSaysThereIsNoDevice)
{
    // A server name nobody runs.
    ASSERT_TRUE(app.start({ "JACK_DEFAULT_SERVER=zelto-test-nobody", "JACK_NO_START_SERVER=1" }));
    const auto cards = juce::File("/proc/asound/cards").loadFileAsString();
    const bool noSoundCard = cards.trim().isEmpty() || cards.contains("no soundcards");

    const juce::String noDevice =
        "zelto: no audio device could be opened; the window's Options button chooses one";
    if (noSoundCard)
    {
        EXPECT_TRUE(test::pollUntil([&] { return app.output().contains(noDevice); })) << app.output();
    }
    ASSERT_TRUE(app.quit()) << "the app did not end when asked:\n" << app.output();
    int said = 0;
    for (const auto& line : juce::StringArray::fromLines(app.output()))
        said += line.startsWith("zelto:") ? 1 : 0;
    EXPECT_EQ(said, noSoundCard ? 1 : 0) << app.output();
}
