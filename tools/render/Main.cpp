// zelto-render: runs the Zelto equalizer over an audio file without a host.

#include "AudioFileIO.h"
#include "CommandLine.h"
#include "Listing.h"
#include "PendingFile.h"
#include "ProcessorSettings.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "RenderLoop.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace
{
// Written only by the signal handler and read by the render loop's stop callback. A volatile
// sig_atomic_t is the type a handler may set.
volatile std::sig_atomic_t stopRequested = 0;

// Has C linkage because it is handed to std::signal.
extern "C" void requestStop(int)
{
    stopRequested = 1;
}

// Relative paths are taken from the working directory, and JUCE's getChildFile returns an absolute
// path as given.
juce::File resolve(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}

// Uses 20·log10 of the linear peak, so 1.0 gives "0.0 dBFS" and 0.5 gives "-6.0 dBFS". A zero peak
// is shown as -inf instead of taking log10(0).
std::string decibels(float peak)
{
    if (peak <= 0.0f)
        return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

// Writes into the temporary file, and the target is replaced only when the PendingFile is
// committed.
void writeState(ZeltoProcessor& processor, PendingFile& pending)
{
    const auto block = ProcessorSettings::saveState(processor);
    if (!pending.getTemporaryFile().replaceWithData(block.getData(), block.getSize()))
        throw RenderError(ExitCode::renderFailed, "writing the state file " +
                                                      pending.getTarget().getFullPathName().toStdString() +
                                                      " failed");
}

void checkStateOutput(const RenderOptions& options, const juce::File& stateFile)
{
    const auto path = "\"" + stateFile.getFullPathName().toStdString() + "\"";

    // Compared only when audio is rendered, since only then do INPUT and OUTPUT name files.
    if (options.rendersAudio() &&
        (stateFile == resolve(options.inputPath) || stateFile == resolve(options.outputPath)))
        throw RenderError(ExitCode::outputRefused,
                          "the --save-state file " + path + " is also the INPUT or OUTPUT");

    // The --state file has already been read by applySettings by this point, so replacing it needs
    // only --force.
    if (options.statePath.has_value() && stateFile == resolve(*options.statePath) && !options.force)
        throw RenderError(ExitCode::outputRefused, "the --save-state file " + path +
                                                       " is the --state file; add --force to replace it");

    if (stateFile.isDirectory())
        throw RenderError(ExitCode::outputRefused, "the --save-state file " + path + " is a folder");

    if (stateFile.exists() && !options.force)
        throw RenderError(ExitCode::outputRefused,
                          "the --save-state file " + path + " already exists; add --force to replace it");

    if (!stateFile.getParentDirectory().isDirectory())
        throw RenderError(ExitCode::outputRefused,
                          "the folder of the --save-state file " + path + " does not exist");
}

/** Everything the command line asks of the processor, in the order a user would expect:
    a saved state as the starting point, a preset over it, single values over that. */
void applySettings(ZeltoProcessor& processor, const RenderOptions& options)
{
    if (options.statePath.has_value())
        ProcessorSettings::restoreState(processor, resolve(*options.statePath));

    if (options.preset.has_value())
        ProcessorSettings::applyPreset(processor, *options.preset);

    for (const auto& setting : options.settings)
        if (const auto note = ProcessorSettings::applySetting(processor, setting))
            std::cerr << "zelto-render: note: " << *note << "\n";

    if (options.bypass)
        ProcessorSettings::setBypass(processor, true);
}

void printSummary(const RenderOptions& options, const juce::AudioFormatReader& reader,
                  const AudioFileIO::OutputFormat& format, const RenderLoop::Result& result, double seconds)
{
    // A seconds value floored at 1e-6 keeps the division finite. For example, 60 s of audio in 0.5
    // s prints "120x".
    const double duration = static_cast<double>(result.samples) / reader.sampleRate;
    const double speed = duration / std::max(seconds, 1.0e-6);

    char line[512];
    std::snprintf(line, sizeof(line), "%s -> %s: %.2f s, %s %.0f Hz, peak in %s, peak out %s, %.0fx realtime",
                  options.inputPath.c_str(), options.outputPath.c_str(), duration,
                  reader.numChannels == 1 ? "mono" : "stereo", reader.sampleRate,
                  decibels(result.peakIn).c_str(), decibels(result.peakOut).c_str(), speed);
    std::cout << line << "\n";

    // Only integer depths clip. A 32-bit float output keeps samples above 1.0.
    if (!format.isFloat() && result.peakOut > 1.0f)
        std::cerr << "zelto-render: warning: the output peaks above 0 dBFS and was clipped at " << format.bits
                  << " bits; use a .wav output for 32-bit float\n";
}

int run(const std::vector<std::string>& arguments)
{
    // Parsing comes before JUCE starts, so --help needs no processor.
    const auto options = CommandLine::parse(arguments);

    if (options.showHelp)
    {
        std::cout << CommandLine::usage();
        return 0;
    }

    // The parameter state runs a timer, which needs JUCE's message machinery; it opens no window.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ZeltoProcessor processor;

    if (options.showList)
    {
        std::cout << Listing::describe(processor);
        return 0;
    }

    // Settings are applied before any file is created, so a bad preset, state or setting fails
    // with nothing to remove.
    applySettings(processor, options);

    // From here on files may be created: an interrupt ends the render cleanly, and the pending
    // files remove themselves on the way out.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    // Checked and written before any audio work, but committed only after the audio, so a failed
    // render leaves neither file.
    std::unique_ptr<PendingFile> pendingState;
    if (options.saveStatePath.has_value())
    {
        const auto stateFile = resolve(*options.saveStatePath);
        checkStateOutput(options, stateFile);
        pendingState = std::make_unique<PendingFile>(stateFile);
        writeState(processor, *pendingState);
    }

    // parse lets a run through without file names only when --save-state was given, so here the
    // state file is committed alone.
    if (!options.rendersAudio())
    {
        pendingState->commit();
        return 0;
    }

    const auto input = resolve(options.inputPath);
    const auto output = resolve(options.outputPath);

    // The input is opened before the output is checked, so an unusable input is reported ahead of
    // any output problem, and nothing is written before both pass.
    auto reader = AudioFileIO::openInput(input);
    const auto format = AudioFileIO::chooseOutputFormat(output, options.bits);
    AudioFileIO::checkOutputPath(input, output, options.force);

    const int channels = static_cast<int>(reader->numChannels);
    RenderLoop::prepare(processor, reader->sampleRate, channels, options.blockSize);

    // The writer creates the temporary file, so it comes after all the checks and after the
    // processor is prepared.
    PendingFile pendingAudio(output);
    AudioFileIO::Writer writer(pendingAudio, format, reader->sampleRate, channels);

    const double duration = static_cast<double>(reader->lengthInSamples) / reader->sampleRate;
    ProgressBar progressBar(ProgressBar::shouldShow(duration));

    const auto started = std::chrono::steady_clock::now();
    // The stop callback reads the flag set by SIGINT or SIGTERM.
    const auto result = RenderLoop::run(
        processor, *reader, writer, options.blockSize, [&](double done) { progressBar.update(done); },
        [] { return stopRequested != 0; });
    // The timing includes the final flush, and the file is complete before either commit.
    writer.finish();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

    // The progress line is cleared before the summary, so the two do not share a terminal line.
    progressBar.clear();

    // Audio is committed before state. An exception thrown earlier leaves both PendingFiles
    // uncommitted.
    pendingAudio.commit();
    if (pendingState != nullptr)
        pendingState->commit();

    if (!options.quiet)
        printSummary(options, *reader, format, result, elapsed.count());

    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    try
    {
        // argv[0], the program name, is skipped because CommandLine::parse expects only the
        // arguments.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const RenderError& error)
    {
        // A RenderError leaves with its own ExitCode. Any other standard exception is reported as
        // renderFailed.
        std::cerr << "zelto-render: " << error.what() << "\n";
        return static_cast<int>(error.code);
    }
    catch (const std::exception& error)
    {
        std::cerr << "zelto-render: " << error.what() << "\n";
        return static_cast<int>(ExitCode::renderFailed);
    }
}
