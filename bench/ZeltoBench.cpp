// Speed of Zelto's audio path, side by side with the parametric EQs that Debian packages.
//
// Everything runs on the same input (white noise at 48 kHz from a fixed seed), in place, in
// blocks of 16, 32, 64, 512 and 4096 frames, as a host would call it. Each figure is the best of several
// one-second passes, so another process stealing the core for a moment does not show up.

#include "DirectLv2Host.h"
#include "EditorBench.h"
#include "KernelTiming.h"
#include "PluginProcessor.h"
#include "dsp/ParametricEQKernels.h"
#include "testkit/AudioBuffers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// Musicians who track or play live run 16- to 64-frame buffers; mixing sessions run large ones.
constexpr int blockSizes[] = { 16, 32, 64, 512, 4096 };
constexpr int maxBlockSize = 4096;
constexpr int passFrames = 12 * maxBlockSize; // about one second, a whole number of every block size
constexpr double minSecondsPerFigure = 0.4;
const juce::String zeltoUri = "https://kiv.audio/plugins/zelto";

using Clock = std::chrono::steady_clock;

juce::AudioBuffer<float> whiteNoise(int channels, int frames, unsigned seed = 20240601)
{
    return testkit::noiseBuffer(channels, frames, seed, 0.5f);
}

/** One processor working on some of the channels (a mono plug-in runs once per channel). */
struct Unit
{
    juce::AudioProcessor* processor;
    int firstChannel;
    int numChannels;
};

/** Something to time: one or more processors that together process a stereo (or mono) block. */
struct Subject
{
    std::string name;
    int channels = 2;
    std::vector<Unit> units;
    // Applies the settings again after each prepareToPlay: JUCE's LV2 host builds a new plug-in
    // instance there, and not every plug-in gets its controls back from the saved state.
    std::function<void(juce::AudioProcessor&)> configureAfterPrepare;

    void prepare(int blockSize)
    {
        for (auto& u : units)
        {
            u.processor->releaseResources();
            u.processor->prepareToPlay(sampleRate, blockSize);
            if (configureAfterPrepare)
                configureAfterPrepare(*u.processor);
        }
    }

    void processBlock(juce::AudioBuffer<float>& work, int start, int n, juce::MidiBuffer& midi)
    {
        for (auto& u : units)
        {
            juce::AudioBuffer<float> view(work.getArrayOfWritePointers() + u.firstChannel, u.numChannels,
                                          start, n);
            u.processor->processBlock(view, midi);
        }
    }
};

/** A plug-in (or one per channel) run directly, as a DAW's engine runs LV2 plug-ins. */
struct DirectSubject
{
    struct Unit
    {
        directlv2::Plugin* plugin;
        int firstChannel;
        int numChannels;
    };

    std::string name;
    int channels = 2;
    std::vector<Unit> units;
    directlv2::Settings settings;

    void prepare(int)
    {
        for (auto& u : units)
        {
            u.plugin->restart();
            u.plugin->configure(settings);
        }
    }

    void processBlock(juce::AudioBuffer<float>& work, int start, int n, juce::MidiBuffer&)
    {
        for (auto& u : units)
        {
            float* channelPointers[2] = {};
            for (int c = 0; c < u.numChannels; ++c)
                channelPointers[c] = work.getWritePointer(u.firstChannel + c, start);
            u.plugin->run(channelPointers, n);
        }
    }
};

// The timings below take a Subject or a DirectSubject as Timed.

/** Best time of a one-second pass, in ns per frame. */
template <typename Timed>
double nsPerFrame(Timed& subject, int blockSize, const juce::AudioBuffer<float>& input)
{
    subject.prepare(blockSize);
    juce::AudioBuffer<float> work(subject.channels, passFrames);
    juce::MidiBuffer midi;

    double best = 1e300, spent = 0.0;
    for (int pass = 0; pass < 3 || (spent < minSecondsPerFigure && pass < 200); ++pass)
    {
        for (int ch = 0; ch < subject.channels; ++ch)
            work.copyFrom(ch, 0, input, ch, 0, passFrames);

        const auto t0 = Clock::now();
        for (int start = 0; start < passFrames; start += blockSize)
            subject.processBlock(work, start, blockSize, midi);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

        if (pass > 0) // the first pass only warms up caches and settles ramps
            best = std::min(best, seconds);
        spent += seconds;
    }
    return best * 1e9 / passFrames;
}

/** Median cost of one block over the given frame range of the signal, in ns (best of a few runs). */
template <typename Timed>
double medianBlockNs(Timed& subject, int blockSize, const juce::AudioBuffer<float>& signal, int fromFrame)
{
    subject.prepare(blockSize);
    const int frames = signal.getNumSamples();
    juce::AudioBuffer<float> work(subject.channels, frames);
    juce::MidiBuffer midi;

    double best = 1e300;
    for (int run = 0; run < 4; ++run)
    {
        for (int ch = 0; ch < subject.channels; ++ch)
            work.copyFrom(ch, 0, signal, ch, 0, frames);

        std::vector<double> times;
        for (int start = 0; start + blockSize <= frames; start += blockSize)
        {
            const auto t0 = Clock::now();
            subject.processBlock(work, start, blockSize, midi);
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
            if (start >= fromFrame)
                times.push_back(ns);
        }
        std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
        best = std::min(best, times[times.size() / 2]);
    }
    return best;
}

/** Output level relative to the input, in dB: shows that a configuration really filters. */
template <typename Timed>
double gainDb(Timed& subject, const juce::AudioBuffer<float>& input)
{
    subject.prepare(512);
    juce::AudioBuffer<float> work(input);
    juce::MidiBuffer midi;
    for (int start = 0; start + 512 <= passFrames; start += 512)
        subject.processBlock(work, start, 512, midi);

    double in = 0.0, out = 0.0;
    for (int ch = 0; ch < subject.channels; ++ch)
        for (int i = passFrames / 2; i < passFrames; ++i)
        {
            in += static_cast<double>(input.getSample(ch, i)) * input.getSample(ch, i);
            out += static_cast<double>(work.getSample(ch, i)) * work.getSample(ch, i);
        }
    return 10.0 * std::log10((out + 1e-30) / (in + 1e-30));
}

//==============================================================================
// Configuring processors by parameter name, in the parameter's own units or by a choice's label.

juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (p->getName(1024) == name)
            return p;
    return nullptr;
}

/** (parameter name, value text) pairs: the value in the parameter's own units, or a choice's label. */
using Settings = directlv2::Settings;

/** Sets each pair; returns the names that the processor does not have. */
std::string configure(juce::AudioProcessor& processor, const Settings& settings)
{
    std::string missing;
    for (const auto& [name, text] : settings)
    {
        if (auto* p = findParameter(processor, name))
            p->setValueNotifyingHost(p->getValueForText(text));
        else
            missing += (missing.empty() ? "" : ", ") + name.toStdString();
    }
    return missing;
}

// The reference workload: HP 80 Hz, low shelf 200 Hz +3 dB, bell 1 kHz +4 dB Q 1,
// high shelf 8 kHz +3 dB, LP 16 kHz.
const Settings zeltoAllStages = { { "HP Freq", "80" },     { "Low Freq", "200" }, { "Low Gain", "3" },
                                  { "Mid Freq", "1000" },  { "Mid Gain", "4" },   { "Mid Q", "1" },
                                  { "High Freq", "8000" }, { "High Gain", "3" },  { "LP Freq", "16000" },
                                  { "Bypass", "Off" } };
const Settings zeltoFlat = { { "HP Freq", "20" },  { "Low Gain", "0" },    { "Mid Gain", "0" },
                             { "High Gain", "0" }, { "LP Freq", "20000" }, { "Bypass", "Off" } };

void setZeltoDirect(ZeltoProcessor& p, bool stagesOn, bool bypass)
{
    auto set = [&p](const char* id, float value)
    {
        auto* parameter = p.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    };
    set("hpFreq", stagesOn ? 80.0f : 20.0f);
    set("lsFreq", 200.0f);
    set("lsGain", stagesOn ? 3.0f : 0.0f);
    set("bellFreq", 1000.0f);
    set("bellGain", stagesOn ? 4.0f : 0.0f);
    set("bellQ", 1.0f);
    set("hsFreq", 8000.0f);
    set("hsGain", stagesOn ? 3.0f : 0.0f);
    set("lpFreq", stagesOn ? 16000.0f : 20000.0f);
    set("bypass", bypass ? 1.0f : 0.0f);
}

struct PeerSpec
{
    std::string name;
    juce::String uri;
    int instancesPerStereo; // 2 for a mono plug-in, run once per channel
    std::string sections;
    Settings settings;
};

std::vector<PeerSpec> peerSpecs()
{
    return {
        { "x42-eq fil4 stereo",
          "http://gareus.org/oss/lv2/fil4#stereo",
          1,
          "HP, low shelf, bell, high shelf, LP (bells 2-4 off)",
          { { "Bypass", "Off" },
            { "Highpass", "1" },
            { "Highpass Frequency", "80" },
            { "Lowshelf", "1" },
            { "Lowshelf Frequency", "200" },
            { "Lowshelf Gain", "3" },
            { "Section 1", "1" },
            { "Frequency 1", "1000" },
            { "Gain 1", "4" },
            { "Bandwidth 1", "1.4" },
            { "Section 2", "0" },
            { "Section 3", "0" },
            { "Section 4", "0" },
            { "Highshelf", "1" },
            { "Highshelf Frequency", "8000" },
            { "Highshelf Gain", "3" },
            { "Lowpass", "1" },
            { "Lowpass Frequency", "16000" } } },
        { "Calf Equalizer 5 Band",
          "http://calf.sourceforge.net/plugins/Equalizer5Band",
          1,
          "low shelf, 3 bells, high shelf (no HP/LP: bells at 80 Hz and 16 kHz stand in)",
          { { "Bypass", "0" },     { "LS Active", "ON" }, { "Freq L", "200" },     { "Level L", "1.4125" },
            { "F1 Active", "ON" }, { "Freq 1", "80" },    { "Level 1", "0.5" },    { "Q 1", "0.707" },
            { "F2 Active", "ON" }, { "Freq 2", "1000" },  { "Level 2", "1.5849" }, { "Q 2", "1" },
            { "F3 Active", "ON" }, { "Freq 3", "16000" }, { "Level 3", "0.5" },    { "Q 3", "0.707" },
            { "HS Active", "ON" }, { "Freq H", "8000" },  { "Level H", "1.4125" }, { "Analyzer Active", "0" } } },
        { "LSP Parametric Equalizer x16 Stereo",
          "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo",
          1,
          "IIR: Hi-pass, Lo-shelf, Bell, Hi-shelf, Lo-pass (filters 5-15 off)",
          { { "Bypass", "Off" },
            { "Equalizer mode", "IIR" },
            { "FFT analysis", "Off" },
            { "Filter type 0", "Hi-pass" },
            { "Frequency 0", "80" },
            { "Quality factor 0", "0.707" },
            { "Filter type 1", "Lo-shelf" },
            { "Frequency 1", "200" },
            { "Gain 1", "1.4125" },
            { "Filter type 2", "Bell" },
            { "Frequency 2", "1000" },
            { "Gain 2", "1.5849" },
            { "Quality factor 2", "1" },
            { "Filter type 3", "Hi-shelf" },
            { "Frequency 3", "8000" },
            { "Gain 3", "1.4125" },
            { "Filter type 4", "Lo-pass" },
            { "Frequency 4", "16000" },
            { "Quality factor 4", "0.707" } } },
        { "ZamEQ2 (mono, x2)",
          "urn:zamaudio:ZamEQ2",
          2,
          "low shelf, 2 bells, high shelf (all it has)",
          { { "Master Gain", "0" },
            { "Boost/Cut L", "3" },
            { "Frequency L", "200" },
            { "Boost/Cut 1", "4" },
            { "Frequency 1", "1000" },
            { "Bandwidth 1", "1.4" },
            { "Boost/Cut 2", "-3" },
            { "Frequency 2", "80" },
            { "Boost/Cut H", "3" },
            { "Frequency H", "8000" } } },
    };
}

/** The cost of a block that does not grow with its length, in ns: the line through the cost of
    the smallest and of the largest block (frames x ns per frame) met at zero frames. */
std::optional<double> fixedCostPerBlock(const std::map<int, double>& nsPerFrameBySize)
{
    constexpr int smallest = blockSizes[0];
    constexpr int largest = blockSizes[std::size(blockSizes) - 1];
    const auto small = nsPerFrameBySize.find(smallest), large = nsPerFrameBySize.find(largest);
    if (small == nsPerFrameBySize.end() || large == nsPerFrameBySize.end())
        return std::nullopt;

    const double smallBlockNs = smallest * small->second, largeBlockNs = largest * large->second;
    const double perFrame = (largeBlockNs - smallBlockNs) / (largest - smallest);
    return smallBlockNs - smallest * perFrame;
}

enum class Figures
{
    nsPerFrame, // with the fixed cost per block next to them
    ratios
};

void printRow(const std::string& name, const std::map<int, double>& figures, const std::string& extra = {},
              Figures kind = Figures::nsPerFrame)
{
    std::printf("  %-44s", name.c_str());
    for (int size : blockSizes)
    {
        const auto it = figures.find(size);
        if (it == figures.end())
            std::printf(" %9s", "-");
        else
            std::printf(" %9.2f", it->second);
    }
    const auto fixed = kind == Figures::nsPerFrame ? fixedCostPerBlock(figures) : std::nullopt;
    if (fixed.has_value())
        std::printf(" %9.0f", *fixed);
    else
        std::printf(" %9s", "");
    std::printf("  %s\n", extra.c_str());
}

void printHeader(const char* title)
{
    std::printf("\n%s\n  %-44s", title, "ns per frame at block size");
    for (int size : blockSizes)
        std::printf(" %9d", size);
    std::printf(" %9s\n", "ns/block");
}

template <typename Timed>
std::map<int, double> timeAllBlockSizes(Timed& subject, const juce::AudioBuffer<float>& input)
{
    std::map<int, double> figures;
    for (int size : blockSizes)
        figures[size] = nsPerFrame(subject, size, input);
    return figures;
}

//==============================================================================
struct Bench
{
    juce::AudioBuffer<float> stereoNoise = whiteNoise(2, passFrames);
    juce::AudioBuffer<float> monoNoise = whiteNoise(1, passFrames);
    juce::LV2PluginFormat lv2;
    juce::String zeltoBundleDir;

    bool listParameters = false;
    bool kernelsOnly = false;
    bool editorOnly = false;
    bool withoutPeers = false;
    std::unique_ptr<juce::AudioPluginInstance> zeltoHostedInstance;

    std::unique_ptr<juce::AudioPluginInstance> load(const juce::String& uri, std::string& error)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        lv2.findAllTypesForFile(found, uri);
        if (found.isEmpty())
        {
            error = "not installed";
            return nullptr;
        }
        juce::String message;
        auto instance = lv2.createInstanceFromDescription(*found[0], sampleRate, maxBlockSize, message);
        if (instance == nullptr)
            error = message.toStdString();
        return instance;
    }

    /** With --parameters: what a hosted plug-in offers and how it ended up configured. */
    void describe(juce::AudioPluginInstance& instance)
    {
        if (!listParameters)
            return;
        std::printf("    %s: %d in, %d out\n", instance.getName().toRawUTF8(),
                    instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        for (auto* p : instance.getParameters())
            std::printf("      %-32s %s\n", p->getName(1024).toRawUTF8(),
                        p->getCurrentValueAsText().toRawUTF8());
    }

    void directProcessor()
    {
        printHeader("ZeltoProcessor::processBlock, called directly (stereo unless marked)");

        struct Case
        {
            const char* name;
            bool stagesOn, bypass, mono, editorOpen;
        };
        // An open editor's analyzer holds the ring open, and the tap then mixes every block into it.
        const Case cases[] = { { "all five stages on", true, false, false, false },
                               { "all five stages on, editor open", true, false, false, true },
                               { "every stage off", false, false, false, false },
                               { "bypass fully on (five stages)", true, true, false, false },
                               { "mono, all five stages on", true, false, true, false } };

        for (const auto& c : cases)
        {
            ZeltoProcessor processor;
            std::optional<AnalyzerRingReader> editor;
            if (c.editorOpen)
                editor.emplace(processor.analyzerRing);
            if (c.mono)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add(juce::AudioChannelSet::mono());
                layout.outputBuses.add(juce::AudioChannelSet::mono());
                processor.setBusesLayout(layout);
            }
            setZeltoDirect(processor, c.stagesOn, c.bypass);
            Subject subject{ c.name, c.mono ? 1 : 2, { { &processor, 0, c.mono ? 1 : 2 } }, {} };
            printRow(c.name, timeAllBlockSizes(subject, c.mono ? monoNoise : stereoNoise));
        }

        // What a block copy costs, the floor for the bypassed and flat cases.
        std::map<int, double> copyFigures;
        for (int size : blockSizes)
        {
            juce::AudioBuffer<float> source(stereoNoise), target(2, passFrames);
            double best = 1e300;
            for (int pass = 0; pass < 50; ++pass)
            {
                const auto t0 = Clock::now();
                for (int start = 0; start < passFrames; start += size)
                    for (int ch = 0; ch < 2; ++ch)
                        target.copyFrom(ch, start, source, ch, start, size);
                best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
                source.setSample(0, pass, target.getSample(1, pass)); // keeps the copies from being skipped
            }
            copyFigures[size] = best * 1e9 / passFrames;
        }
        printRow("(reference: copying the stereo block)", copyFigures);
    }

    /** The filter bank alone, per kernel: what the arithmetic costs without the processor around
        it, what automatic runs at each block size and why (bench/kernels). */
    void filterBankKernels()
    {
        std::printf("\nkiv::ParametricEQ alone, stereo, all five stages on, ns per frame, per kernel\n");
        bench::printKernelTable(2);
    }

    /** The format's search, with lilv's notes about bundles it already knows kept off the screen. */
    juce::StringArray searchQuietly(const juce::FileSearchPath& path)
    {
        std::fflush(stderr);
        const int savedStderr = dup(2);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
        {
            dup2(devNull, 2);
            close(devNull);
        }
        auto found = lv2.searchPathsForPlugins(path, true, false);
        std::fflush(stderr);
        if (savedStderr >= 0)
        {
            dup2(savedStderr, 2);
            close(savedStderr);
        }
        return found;
    }

    /** Peer figures by block size, the fastest peer's at each, and Zelto's own, for one way of hosting. */
    struct Comparison
    {
        std::map<int, double> zelto;
        std::map<int, std::pair<double, std::string>> fastestPeer;

        void addPeer(const std::string& name, const std::map<int, double>& figures)
        {
            for (const auto& [size, ns] : figures)
                if (fastestPeer.count(size) == 0 || ns < fastestPeer[size].first)
                    fastestPeer[size] = { ns, name };
        }

        void print() const
        {
            if (zelto.count(64) != 0 && zelto.count(512) != 0)
                std::printf("  %-44s per-frame cost at 64 frames / at 512: %.2f x\n",
                            "Zelto LV2, all five stages on", zelto.at(64) / zelto.at(512));
            if (zelto.empty() || fastestPeer.size() != std::size(blockSizes))
                return;

            std::printf("\n  Zelto LV2 / fastest peer at the same block size, all five stages on\n");
            std::map<int, double> ratios;
            std::string names;
            for (int size : blockSizes)
            {
                ratios[size] = zelto.at(size) / fastestPeer.at(size).first;
                const auto& name = fastestPeer.at(size).second;
                if (names.find(name) == std::string::npos)
                    names += (names.empty() ? "fastest: " : ", ") + name;
            }
            printRow("ratio", ratios, names, Figures::ratios);
        }
    };

    struct ZeltoCase
    {
        const char* name;
        const Settings* settings;
        bool bypass;
    };
    static constexpr ZeltoCase zeltoCases[] = { { "Zelto LV2, all five stages on", &zeltoAllStages, false },
                                                { "Zelto LV2, every stage off", &zeltoFlat, false },
                                                { "Zelto LV2, bypass fully on", &zeltoAllStages, true } };

    static Settings settingsOf(const ZeltoCase& c)
    {
        auto settings = *c.settings;
        if (c.bypass)
            settings.push_back({ "Bypass", "On" });
        return settings;
    }

    void hostedPlugins()
    {
        printHeader("Through JUCE's LV2 hosting, stereo, five sections on (or the nearest equivalent)");
        Comparison comparison;

        // Zelto's own bundle, found where the build put it.
        searchQuietly(juce::FileSearchPath(zeltoBundleDir));
        std::string error;
        zeltoHostedInstance = load(zeltoUri, error);
        if (auto* zelto = zeltoHostedInstance.get())
        {
            for (const auto& c : zeltoCases)
            {
                const auto settings = settingsOf(c);
                const auto missing = configure(*zelto, settings);
                Subject subject{ c.name, 2, { { zelto, 0, 2 } }, [settings](juce::AudioProcessor& p) {
                                    configure(p, settings);
                                } };
                const auto figures = timeAllBlockSizes(subject, stereoNoise);
                if (&c == &zeltoCases[0])
                    comparison.zelto = figures;
                printRow(c.name, figures, missing.empty() ? "" : "missing parameters: " + missing);
            }
            configure(*zelto, zeltoAllStages);
            describe(*zelto);
            Subject check{ "", 2, { { zelto, 0, 2 } }, [](juce::AudioProcessor& p) {
                              configure(p, zeltoAllStages);
                          } };
            std::printf("  %-44s output/input level %.2f dB\n", "", gainDb(check, stereoNoise));
        }
        else
            std::printf("  Zelto LV2 bundle not loaded from %s: %s\n", zeltoBundleDir.toRawUTF8(),
                        error.c_str());

        if (!withoutPeers)
        {
            // The peers, by URI, among what the format finds in the system's LV2 folder.
            const auto installed = searchQuietly(juce::FileSearchPath("/usr/lib/lv2"));
            for (const auto& peer : peerSpecs())
            {
                if (!installed.contains(peer.uri))
                {
                    std::printf("  %-44s not installed (%s)\n", peer.name.c_str(), peer.uri.toRawUTF8());
                    continue;
                }

                std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
                std::string missing;
                error.clear();
                for (int i = 0; i < peer.instancesPerStereo && error.empty(); ++i)
                    if (auto instance = load(peer.uri, error))
                    {
                        missing = configure(*instance, peer.settings);
                        describe(*instance);
                        instances.push_back(std::move(instance));
                    }
                if (instances.size() != static_cast<std::size_t>(peer.instancesPerStereo))
                {
                    std::printf("  %-44s not run: %s\n", peer.name.c_str(), error.c_str());
                    continue;
                }

                Subject subject{ peer.name, 2, {}, [&peer](juce::AudioProcessor& p) {
                                    configure(p, peer.settings);
                                } };
                const int perInstance = 2 / peer.instancesPerStereo;
                for (int i = 0; i < peer.instancesPerStereo; ++i)
                    subject.units.push_back(
                        { instances[static_cast<std::size_t>(i)].get(), i * perInstance, perInstance });

                const auto figures = timeAllBlockSizes(subject, stereoNoise);
                printRow(peer.name, figures,
                         peer.sections + (missing.empty() ? "" : "; missing parameters: " + missing));
                std::printf("  %-44s output/input level %.2f dB\n", "", gainDb(subject, stereoNoise));
                comparison.addPeer(peer.name, figures);
            }
        }
        comparison.print();
    }

    /** The same plug-ins run the way a DAW's engine runs them: the figures are what the plug-ins'
        binaries cost, without JUCE's hosting layer around each block. */
    void directlyHostedPlugins()
    {
        printHeader("Run directly, as a DAW's engine runs LV2 (lilv, ports on the host's buffers, run())");
        Comparison comparison;
        directlv2::World world;
        world.addBundlesIn(juce::File(zeltoBundleDir));

        // Instances per subject: a mono plug-in runs once per channel.
        const auto instantiate = [&world](const std::string& name, const juce::String& uri, int instances,
                                          const Settings& settings,
                                          std::vector<std::unique_ptr<directlv2::Plugin>>& owned)
        {
            DirectSubject subject{ name, 2, {}, settings };
            std::string error;
            const int perInstance = 2 / instances;
            for (int i = 0; i < instances; ++i)
            {
                auto plugin = world.instantiate(uri, sampleRate, maxBlockSize, error);
                if (plugin == nullptr)
                {
                    std::printf("  %-44s not run: %s\n", name.c_str(), error.c_str());
                    return std::optional<DirectSubject>();
                }
                subject.units.push_back({ plugin.get(), i * perInstance, perInstance });
                owned.push_back(std::move(plugin));
            }
            return std::optional<DirectSubject>(std::move(subject));
        };

        for (const auto& c : zeltoCases)
        {
            std::vector<std::unique_ptr<directlv2::Plugin>> owned;
            auto subject = instantiate(c.name, zeltoUri, 1, settingsOf(c), owned);
            if (!subject.has_value())
                break;
            const auto missing = owned.front()->configure(subject->settings);
            const auto figures = timeAllBlockSizes(*subject, stereoNoise);
            printRow(c.name, figures, missing.empty() ? "" : "missing parameters: " + missing);
            if (&c == &zeltoCases[0])
            {
                comparison.zelto = figures;
                std::printf("  %-44s output/input level %.2f dB\n", "", gainDb(*subject, stereoNoise));
            }
        }

        if (!withoutPeers)
            for (const auto& peer : peerSpecs())
            {
                if (!world.has(peer.uri))
                {
                    std::printf("  %-44s not installed (%s)\n", peer.name.c_str(), peer.uri.toRawUTF8());
                    continue;
                }
                std::vector<std::unique_ptr<directlv2::Plugin>> owned;
                auto subject =
                    instantiate(peer.name, peer.uri, peer.instancesPerStereo, peer.settings, owned);
                if (!subject.has_value())
                    continue;
                const auto missing = owned.front()->configure(peer.settings);
                const auto figures = timeAllBlockSizes(*subject, stereoNoise);
                printRow(peer.name, figures,
                         peer.sections + (missing.empty() ? "" : "; missing parameters: " + missing));
                std::printf("  %-44s output/input level %.2f dB\n", "", gainDb(*subject, stereoNoise));
                comparison.addPeer(peer.name, figures);
            }
        comparison.print();
    }

    void denormals()
    {
        std::printf("\nDenormals: a loud burst, then silence (512-frame blocks, median ns per block)\n");

        const int frames = static_cast<int>(sampleRate * 4.0);
        juce::AudioBuffer<float> noise = whiteNoise(2, frames, 7);
        juce::AudioBuffer<float> burst(noise);
        burst.applyGain(2.0f); // up to full scale
        burst.clear(static_cast<int>(sampleRate * 0.25), frames - static_cast<int>(sampleRate * 0.25));
        const int silenceFrom = static_cast<int>(sampleRate * 0.5);

        ZeltoProcessor processor;
        setZeltoDirect(processor, true, false);
        std::vector<Subject> subjects;
        subjects.push_back({ "ZeltoProcessor, all five stages on", 2, { { &processor, 0, 2 } }, {} });
        if (zeltoHostedInstance != nullptr)
            subjects.push_back({ "Zelto LV2, all five stages on",
                                 2,
                                 { { zeltoHostedInstance.get(), 0, 2 } },
                                 [](juce::AudioProcessor& p) { configure(p, zeltoAllStages); } });

        for (auto& subject : subjects)
        {
            const double onNoise = medianBlockNs(subject, 512, noise, silenceFrom);
            const double onSilence = medianBlockNs(subject, 512, burst, silenceFrom);
            std::printf("  %-44s noise %8.0f   after the burst %8.0f   ratio %.3f\n", subject.name.c_str(),
                        onNoise, onSilence, onSilence / onNoise);
        }
    }

    void run()
    {
        bench::measureKernelsOnce(2);
        std::printf("Zelto benchmark: %s, filter kernel %s, %.0f Hz, white noise (fixed seed)\n",
                    bench::processorName().c_str(), kiv::filterKernelName(kiv::fastestFilterKernel()),
                    sampleRate);
        std::printf("Best of several %d-frame passes; lower is better.\n", passFrames);
        if (kernelsOnly)
        {
            filterBankKernels();
            return;
        }
        if (editorOnly)
        {
            benchmarkEditor();
            return;
        }
        directProcessor();
        filterBankKernels();
        hostedPlugins();
        directlyHostedPlugins();
        if (withoutPeers)
            return;
        denormals();
        // JUCE's LV2 hosting keeps two 60 Hz timers per instance on the message thread, which
        // would count as the idle editor's own.
        zeltoHostedInstance.reset();
        benchmarkEditor();
    }
};
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    Bench bench;
    // The folder that holds Zelto.lv2: the build's, unless another is named.
    bench.zeltoBundleDir = juce::File(ZELTO_LV2_BUNDLE).getParentDirectory().getFullPathName();
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--parameters")
            bench.listParameters = true;
        else if (arg == "--kernels") // only the filter bank's kernel rows: quick to compare kernels
            bench.kernelsOnly = true;
        else if (arg == "--editor") // only the editor's figures
            bench.editorOnly = true;
        else if (arg == "--zelto") // only Zelto's audio rows (direct, kernels, LV2): quick to compare changes
            bench.withoutPeers = true;
        else
            bench.zeltoBundleDir = arg;
    }
    bench.run();
    return 0;
}
