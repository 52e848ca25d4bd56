// The LV2 bundle in the Linux hosts that speak control ports: lilv's lv2apply, ffmpeg's lv2
// filter and ecasound on files, and jalv, on the console and with its GTK window.

#include "HostedBundle.h"
#include "editor/PluginEditor.h"
#include "support/CommandRun.h"
#include "support/JackServer.h"
#include "support/PollUntil.h"
#include "support/SameSamples.h"
#include "support/VirtualDisplay.h"
#include "ui/Theme.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>

using namespace hosting;

namespace
{
constexpr double rate = 48000.0;
const juce::String uri = ZELTO_LV2_URI;

juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> samples(static_cast<int>(reader->numChannels),
                                     static_cast<int>(reader->lengthInSamples));
    reader->read(&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& samples)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate,
                            static_cast<unsigned>(samples.getNumChannels()), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples());
}

/** The level change from input to output over the last half second, once the filters settled. */
double gainDb(const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
{
    const int start = in.getNumSamples() / 2, length = in.getNumSamples() - start;
    return 20.0 * std::log10(out.getRMSLevel(0, start, length) / in.getRMSLevel(0, start, length));
}

class Lv2Hosts : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File input, reference;
    juce::AudioBuffer<float> sine{ 2, 48000 };

    void SetUp() override
    {
        ASSERT_TRUE(folder.getFile().createDirectory());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < sine.getNumSamples(); ++i)
                sine.setSample(ch, i,
                               0.25f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi *
                                                                   1000.0 * i / rate)));
        input = file("sine.wav");
        ASSERT_TRUE(writeWav(input, sine));

        reference = file("render.wav");
        const auto render = test::runCommand({ ZELTO_RENDER_PATH, "--set", "bellGain=12",
                                               input.getFullPathName(), reference.getFullPathName() });
        ASSERT_EQ(render.exitCode, 0) << render.output;
    }

    juce::File file(const juce::String& name) const { return folder.getFile().getChildFile(name); }

    /** A host run with the bundle under test as the only LV2 plug-ins it can find. */
    test::CommandRun host(juce::StringArray command)
    {
        command.insert(0, "LV2_PATH=" + bundleOf(Format::lv2).getParentDirectory().getFullPathName());
        command.insert(0, "env");
        return test::runCommand(command);
    }

    void expectTwelveDecibelsAsRendered(const juce::File& output, const juce::String& host)
    {
        const auto filtered = readWav(output);
        ASSERT_EQ(filtered.getNumSamples(), sine.getNumSamples()) << host;
        EXPECT_NEAR(gainDb(sine, filtered), 12.0, 0.05) << host;
        EXPECT_TRUE(test::identical(filtered, readWav(reference)))
            << host << ": not the samples zelto-render gives";
    }
};
} // namespace

TEST_F(Lv2Hosts, Lv2applyRaisesTheBellAsZeltoRenderDoes)
{
    const auto output = file("lv2apply.wav");
    const auto run = host({ "lv2apply", "-i", input.getFullPathName(), "-o", output.getFullPathName(), "-c",
                            "bellGain", "12", uri });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTwelveDecibelsAsRendered(output, "lv2apply");
}

// A headless host loads the plug-ins' library and nothing of the editor's: no GUI library, not
// even through another one (the dynamic linker's own account of every file it opens).
TEST_F(Lv2Hosts, AHeadlessHostLoadsNoGraphicsLibrary)
{
    const auto output = file("headless.wav");
    const auto run = host(
        { "LD_DEBUG=files", "lv2apply", "-i", input.getFullPathName(), "-o", output.getFullPathName(), uri });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(run.output.contains("Zelto.lv2/libZelto.so")) << "the library was not loaded:\n"
                                                              << run.output;
    for (const auto* loaded : { "libZelto_ui.so", "libX11", "libxcb", "libfreetype", "libfontconfig" })
        EXPECT_FALSE(run.output.contains(loaded)) << loaded << " was loaded";
}

TEST_F(Lv2Hosts, FfmpegRaisesTheBellAsZeltoRenderDoes)
{
    const auto output = file("ffmpeg.wav");
    // In ffmpeg's filter syntax the URI's colon is escaped twice, once for the filter graph.
    const auto plugin = uri.replace(":", "\\\\:");
    const auto run =
        host({ "ffmpeg", "-nostdin", "-v", "error", "-i", input.getFullPathName(), "-af",
               "lv2=p=" + plugin + ":c=bellGain=12", "-c:a", "pcm_f32le", output.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTwelveDecibelsAsRendered(output, "ffmpeg");
}

// ecasound sets the controls by position and every one it is not given to 0, the host's switch
// ("enabled") among them: with no values the plug-in is switched off and passes the input.
TEST_F(Lv2Hosts, EcasoundRaisesTheBellAsZeltoRenderDoesAndPassesTheInputWithItsDefaults)
{
    const auto output = file("ecasound.wav");
    auto run = host({ "ecasound", "-q", "-f:f32_le,2,48000", "-i", input.getFullPathName(), "-o",
                      output.getFullPathName(), "-elv2:" + uri + ",20,120,0,1000,12,1,8000,0,20000,0,1" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectTwelveDecibelsAsRendered(output, "ecasound");

    const auto untouched = file("ecasound-defaults.wav");
    run = host({ "ecasound", "-q", "-f:f32_le,2,48000", "-i", input.getFullPathName(), "-o",
                 untouched.getFullPathName(), "-elv2:" + uri });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(test::identical(readWav(untouched), sine));
}

TEST_F(Lv2Hosts, JalvListsTheControlsWithTheirValuesAndSetsOne)
{
    test::JackServer jack(file("jackd.pid"));
    ASSERT_TRUE(jack.started) << "jackd did not start";

    const auto script = file("jalv-commands");
    ASSERT_TRUE(script.replaceWithText("controls\nset bellGain 6\ncontrols\n", false, false, "\n"));
    const auto run = host({ "sh", "-c",
                            "(cat \"$0\"; sleep 1) | JACK_DEFAULT_SERVER=\"$1\" JACK_NO_START_SERVER=1 "
                            "timeout 20 jalv -n zelto-jalv \"$2\"",
                            script.getFullPathName(), jack.name, uri });
    const auto lines = juce::StringArray::fromLines(run.output);

    // jalv lists the controls when it starts and for each "controls", from hpFreq to enabled.
    std::vector<std::map<juce::String, float>> listings;
    bool inListing = false;
    for (const auto& line : lines)
    {
        const auto text = line.fromLastOccurrenceOf("> ", false, false);
        if (text.startsWith("hpFreq = "))
        {
            listings.emplace_back();
            inListing = true;
        }
        if (inListing && text.contains(" = "))
            listings.back()[text.upToFirstOccurrenceOf(" = ", false, false)] =
                text.fromFirstOccurrenceOf(" = ", false, false).getFloatValue();
        inListing = inListing && !text.startsWith("enabled = ");
    }

    const std::map<juce::String, float> defaults{
        { "hpFreq", 20 },    { "lsFreq", 120 }, { "lsGain", 0 },    { "bellFreq", 1000 },
        { "bellGain", 0 },   { "bellQ", 1 },    { "hsFreq", 8000 }, { "hsGain", 0 },
        { "lpFreq", 20000 }, { "bypass", 0 },   { "enabled", 1 }
    };
    auto set = defaults;
    set["bellGain"] = 6;
    ASSERT_EQ(listings.size(), 3u) << run.output;
    EXPECT_EQ(listings[0], defaults) << "as jalv started";
    EXPECT_EQ(listings[1], defaults) << "listed";
    EXPECT_EQ(listings[2], set) << "after the set";
}

// jalv's GTK window holds the editor: the screen shows the editor's background, its amber accent
// and its size.
TEST_F(Lv2Hosts, JalvsGtkWindowShowsTheEditor)
{
    test::VirtualDisplay display("1280x800x24");
    ASSERT_TRUE(display.name.isNotEmpty()) << "Xvfb did not start";
    test::JackServer jack(file("jackd.pid"));
    ASSERT_TRUE(jack.started) << "jackd did not start";

    juce::ChildProcess jalv;
    ASSERT_TRUE(jalv.start(
        { "env", "DISPLAY=" + display.name, "JACK_DEFAULT_SERVER=" + jack.name, "JACK_NO_START_SERVER=1",
          "LV2_PATH=" + bundleOf(Format::lv2).getParentDirectory().getFullPathName(),
          "HOME=" + folder.getFile().getFullPathName(), "jalv.gtk3", "-n", "zelto-gtk", uri },
        0));

    // The editor's background and amber accent, within the few steps of its shading.
    const auto& theme = kiv::ui::obsidianTheme();
    auto near = [](juce::uint32 pixel, juce::Colour colour, int tolerance)
    {
        const int r = static_cast<int>((pixel >> 16) & 0xffu), g = static_cast<int>((pixel >> 8) & 0xffu),
                  b = static_cast<int>(pixel & 0xffu);
        return std::abs(r - colour.getRed()) <= tolerance && std::abs(g - colour.getGreen()) <= tolerance &&
               std::abs(b - colour.getBlue()) <= tolerance;
    };

    // jalv's window: the editor, and in some jalv versions a menu of jalv's own above it.
    juce::Rectangle<int> window, editor; // not the empty screen's black; the editor's background
    int backgroundPixels = 0, accentPixels = 0;
    const auto screenshot = file("screen.xwd");
    auto look = [&]
    {
        if (test::runCommand({ "sh", "-c", "DISPLAY=\"$0\" xwd -root -silent > \"$1\"", display.name,
                               screenshot.getFullPathName() })
                .exitCode != 0)
            return false;

        // xwd's format: a header of big-endian 32-bit fields, a colour table, then the rows.
        juce::MemoryBlock data;
        screenshot.loadFileAsData(data);
        const auto* bytes = static_cast<const juce::uint8*>(data.getData());
        auto field = [&](int i) { return juce::ByteOrder::bigEndianInt(bytes + 4 * i); };
        if (data.getSize() < 100 || field(3) != 24 || field(7) != 0 || (field(11) != 24 && field(11) != 32))
            return false;
        const auto width = static_cast<int>(field(4)), height = static_cast<int>(field(5));
        // 24 or 32 bits a pixel, blue first; a row may hold more bytes than its pixels.
        const auto stride = field(12), pixels = field(0) + 12 * field(19), pixelBytes = field(11) / 8;
        if (data.getSize() < pixels + stride * static_cast<juce::uint32>(height))
            return false;

        window = editor = {};
        backgroundPixels = accentPixels = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* p = bytes + pixels + static_cast<juce::uint32>(y) * stride +
                                pixelBytes * static_cast<juce::uint32>(x);
                const auto pixel = static_cast<juce::uint32>(p[0] | (p[1] << 8) | (p[2] << 16));
                if (pixel != 0)
                    window =
                        window.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : window.getUnion({ x, y, 1, 1 });
                if (near(pixel, theme.background, 3))
                {
                    editor =
                        editor.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : editor.getUnion({ x, y, 1, 1 });
                    ++backgroundPixels;
                }
                accentPixels += near(pixel, theme.accent, 24) ? 1 : 0;
            }
        return editor.getWidth() >= ZeltoEditor::windowWidth && accentPixels > 300;
    };

    const bool shown = test::pollUntil(look, 30000, 500);
    jalv.kill();
    EXPECT_TRUE(shown) << "window " << window.toString() << ", editor " << editor.toString()
                       << ", accent pixels " << accentPixels;
    EXPECT_EQ(editor.getWidth(), ZeltoEditor::windowWidth);
    EXPECT_EQ(editor.getHeight(), ZeltoEditor::windowHeight);
    EXPECT_TRUE(window.contains(editor));
    EXPECT_GT(backgroundPixels, ZeltoEditor::windowWidth * ZeltoEditor::windowHeight / 4)
        << "the editor's background";
}
