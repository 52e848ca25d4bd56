#pragma once

#include "PendingFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace AudioFileIO
{
/** Opens a WAV, AIFF or FLAC file for reading. Throws RenderError (ExitCode::badInput) when the
    file is missing, is a folder, cannot be opened, is of another format, has a damaged header,
    or has other than one or two channels. */
std::unique_ptr<juce::AudioFormatReader> openInput(const juce::File& file);

/** The format named by an output file's extension and the depth to write it at. */
struct OutputFormat
{
    std::unique_ptr<juce::AudioFormat> format;
    int bits = 32;

    bool isFloat() const { return bits == 32; }
};

/** .wav, .aif/.aiff or .flac; 32-bit float where the format's writer has it, otherwise 24-bit,
    unless bits asks for another depth. Throws RenderError (ExitCode::outputRefused) for another
    extension or a depth that the format cannot hold. */
OutputFormat chooseOutputFormat(const juce::File& file, std::optional<int> bits);

/** Refuses an output that is the input (also through a link) or that exists without force,
    and a folder that does not exist. Throws RenderError (ExitCode::outputRefused). */
void checkOutputPath(const juce::File& input, const juce::File& output, bool force);

/** Streams audio into a PendingFile; finish() flushes the header and reports any write error. */
class Writer
{
public:
    Writer(PendingFile& destination, const OutputFormat& format, double sampleRate, int numChannels);
    ~Writer();

    void write(const juce::AudioBuffer<float>& block);

    /** Completes the file; after this the PendingFile can be committed. */
    void finish();

private:
    PendingFile& destination;
    juce::FileOutputStream* stream = nullptr; // owned by writer
    std::unique_ptr<juce::AudioFormatWriter> writer;

    void throwIfStreamFailed();
};
} // namespace AudioFileIO
