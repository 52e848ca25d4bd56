/*
 * Opens the input audio, picks the output format and bit depth from the output's extension, vets
 * the output path, and streams processed blocks into a PendingFile's temporary file. Each refusal
 * is thrown as a RenderError whose ExitCode tells a bad input, a refused output and a failed
 * render apart. Main calls them in the order openInput, chooseOutputFormat, checkOutputPath, then
 * builds a Writer, calls write() for each block and calls finish() before the PendingFile is
 * committed. The Writer keeps a raw pointer to the file stream that its AudioFormatWriter owns, so
 * stream errors can still be read after each write.
 */
#include "AudioFileIO.h"

#include "RenderError.h"

#include <filesystem>

namespace
{
std::string quoted(const juce::File& file)
{
    return "\"" + file.getFullPathName().toStdString() + "\"";
}

// Joins depths as an English list: {8, 16, 24, 32} gives "8, 16, 24 or 32", {16, 24} gives "16 or
// 24", a single depth gives just that number, and an empty array gives an empty string.
std::string depthList(const juce::Array<int>& depths)
{
    std::string text;
    for (int i = 0; i < depths.size(); ++i)
        text += (i == 0 ? "" : i == depths.size() - 1 ? " or " : ", ") + std::to_string(depths[i]);
    return text;
}

// std::filesystem::equivalent follows links, so two different paths to one file match. When it
// reports an error, for example because a path does not exist, only the plain comparison of the
// JUCE File objects decides.
bool sameFile(const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(a.getFullPathName().toStdString(),
                                                  b.getFullPathName().toStdString(), error);
    return (!error && same) || a == b;
}
} // namespace

namespace AudioFileIO
{
std::unique_ptr<juce::AudioFormatReader> openInput(const juce::File& file)
{
    // The folder check comes first because existsAsFile() is also false for a folder, which would
    // otherwise be reported as missing.
    if (file.isDirectory())
        throw RenderError(ExitCode::badInput, "input " + quoted(file) + " is a folder, not an audio file");

    if (!file.existsAsFile())
        throw RenderError(ExitCode::badInput, "input " + quoted(file) + " does not exist");

    // Opening a raw stream first gives the operating system's reason for a failure, which a null
    // reader alone would not give. The probe closes at the end of the if statement.
    if (juce::FileInputStream probe(file); probe.failedToOpen())
        throw RenderError(ExitCode::badInput, "input " + quoted(file) + " cannot be read: " +
                                                  probe.getStatus().getErrorMessage().toStdString());

    // WAV, AIFF and FLAC: the build has no Ogg Vorbis or MP3 reader. A reader keeps no link to
    // the manager, so the manager need not outlive it.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        throw RenderError(ExitCode::badInput,
                          "input " + quoted(file) + " is not a WAV, AIFF or FLAC file that can be read");

    // Main divides by sampleRate for the duration and the summary, so a zero or negative rate is
    // refused here, as is a negative length.
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        throw RenderError(ExitCode::badInput, "input " + quoted(file) + " has a damaged header");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderError(ExitCode::badInput, "input " + quoted(file) + " has " +
                                                  std::to_string(reader->numChannels) +
                                                  " channels; Zelto processes mono or stereo only");

    return reader;
}

OutputFormat chooseOutputFormat(const juce::File& file, std::optional<int> bits)
{
    OutputFormat chosen;
    const auto extension = file.getFileExtension().toLowerCase();
    // The fallback depth is 24. WAV raises it to 32, which OutputFormat::isFloat treats as float
    // output.
    int defaultBits = 24;

    if (extension == ".wav")
    {
        chosen.format = std::make_unique<juce::WavAudioFormat>();
        defaultBits = 32;
    }
    else if (extension == ".aif" || extension == ".aiff")
        chosen.format = std::make_unique<juce::AiffAudioFormat>();
    else if (extension == ".flac")
        chosen.format = std::make_unique<juce::FlacAudioFormat>();
    else
        throw RenderError(ExitCode::outputRefused,
                          "output " + quoted(file) +
                              " has an unknown extension; use .wav, .aif, .aiff or .flac");

    // An explicit depth always wins over the default. For example, .aiff with no bits gives 24 and
    // .wav with bits 16 gives 16. The result is then checked against the depths that the format
    // itself lists.
    chosen.bits = bits.value_or(defaultBits);
    const auto depths = chosen.format->getPossibleBitDepths();

    if (!depths.contains(chosen.bits))
        throw RenderError(ExitCode::outputRefused, chosen.format->getFormatName().toStdString() +
                                                       " output takes --bits " + depthList(depths) +
                                                       ", not " + std::to_string(chosen.bits));
    return chosen;
}

void checkOutputPath(const juce::File& input, const juce::File& output, bool force)
{
    if (sameFile(input, output))
        throw RenderError(ExitCode::outputRefused,
                          "output " + quoted(output) + " is the input; choose another name");

    if (output.isDirectory())
        throw RenderError(ExitCode::outputRefused, "output " + quoted(output) + " is a folder");

    if (output.exists() && !force)
        throw RenderError(ExitCode::outputRefused,
                          "output " + quoted(output) + " already exists; add --force to replace it");

    if (!output.getParentDirectory().isDirectory())
        throw RenderError(ExitCode::outputRefused,
                          "the folder of output " + quoted(output) + " does not exist");
}

Writer::Writer(PendingFile& destinationFile, const OutputFormat& format, double sampleRate, int numChannels)
    : destination(destinationFile)
{
    // Audio goes only to the PendingFile's temporary file, never to the target itself.
    auto fileStream = std::make_unique<juce::FileOutputStream>(destination.getTemporaryFile());
    if (fileStream->failedToOpen())
        throw RenderError(ExitCode::outputRefused,
                          "cannot write in the folder of " + quoted(destination.getTarget()) + ": " +
                              fileStream->getStatus().getErrorMessage().toStdString());

    // FLAC's writer takes its quality option as the compression level; 5 is libFLAC's default.
    const int quality = dynamic_cast<juce::FlacAudioFormat*>(format.format.get()) != nullptr ? 5 : 0;

    // The raw pointer is kept so throwIfStreamFailed can read the stream's status after ownership
    // passes to the writer.
    stream = fileStream.get();
    writer.reset(format.format->createWriterFor(
        fileStream.get(), sampleRate, static_cast<unsigned int>(numChannels), format.bits, {}, quality));
    // On this path the writer has not taken the stream, so fileStream still owns it and deletes it
    // as the exception leaves the constructor. This is why release() comes only after the check.
    if (writer == nullptr)
        throw RenderError(ExitCode::outputRefused,
                          format.format->getFormatName().toStdString() + " cannot be written at " +
                              std::to_string(static_cast<long long>(sampleRate)) + " Hz with " +
                              std::to_string(numChannels) + " channels and " + std::to_string(format.bits) +
                              " bits");
    fileStream.release(); // the writer owns it now
}

Writer::~Writer() = default;

void Writer::write(const juce::AudioBuffer<float>& block)
{
    // The stream status is checked before the writer's own result, so an I/O error reports the
    // system's message rather than the generic one.
    const bool written = writer->writeFromAudioSampleBuffer(block, 0, block.getNumSamples());
    throwIfStreamFailed();
    if (!written)
        throw RenderError(ExitCode::renderFailed, "writing " + quoted(destination.getTarget()) + " failed");
}

void Writer::finish()
{
    // The flush and the status check must come before reset(). Once the writer is destroyed the
    // stream is gone, and stream is cleared so that later checks skip it.
    writer->flush();
    throwIfStreamFailed();
    writer.reset(); // writes the final header and closes the file
    stream = nullptr;
}

void Writer::throwIfStreamFailed()
{
    // After finish() stream is null, so this becomes a no-op.
    if (stream != nullptr && stream->getStatus().failed())
        throw RenderError(ExitCode::renderFailed, "writing " + quoted(destination.getTarget()) + " failed: " +
                                                      stream->getStatus().getErrorMessage().toStdString());
}
} // namespace AudioFileIO
