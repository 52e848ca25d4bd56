#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>
#include <optional>

namespace ardour
{
/** A WAV file that Ardour exported, read back sample for sample. */
struct ExportedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0;

    /** Nothing if the file is missing or not a WAV file that JUCE can read. */
    static std::optional<ExportedAudio> read(const std::filesystem::path& file);

    /** RMS level in dB of one channel over [start, start + length). */
    double levelDb(int channel, int start, int length) const;

    /** The offset in samples, within +-maxOffset and 0 if it can be, at which this audio is the other
        bit for bit from sample `from` on (this[i + offset] == other[i] for from <= i < length -
        maxOffset), or nothing. `from` must be at least maxOffset. */
    std::optional<int> offsetOfSameSamples(const ExportedAudio& other, int from, int maxOffset) const;
};
} // namespace ardour
