/*
 * Reads an exported WAV file into a float buffer with JUCE's WAV reader and compares it. The
 * buffer can then be measured per channel, or matched sample for sample against another export to
 * find by how many samples the two are shifted.
 */
#include "ExportedAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ardour
{
std::optional<ExportedAudio> ExportedAudio::read(const std::filesystem::path& file)
{
    const juce::File wav(file.string());
    if (!wav.existsAsFile())
        return std::nullopt;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(wav.createInputStream().release(), true));
    // AudioBuffer sizes are int, so a longer file is refused rather than truncated.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return std::nullopt;

    ExportedAudio audio;
    audio.sampleRate = reader->sampleRate;
    const auto length = static_cast<int>(reader->lengthInSamples);
    audio.samples.setSize(static_cast<int>(reader->numChannels), length);
    if (!reader->read(&audio.samples, 0, length, 0, true, true))
        return std::nullopt;
    return audio;
}

double ExportedAudio::levelDb(int channel, int start, int length) const
{
    double sum = 0;
    for (int i = start; i < start + length; ++i)
    {
        const double sample = samples.getSample(channel, i);
        sum += sample * sample;
    }
    // Mean square in dB, which equals the RMS level in dB: a constant 0.5 gives 10 * log10(0.25),
    // about -6.02 dB.
    return 10.0 * std::log10(sum / length);
}

std::optional<int> ExportedAudio::offsetOfSameSamples(const ExportedAudio& other, int from,
                                                      int maxOffset) const
{
    const int length = samples.getNumSamples();
    if (samples.getNumChannels() != other.samples.getNumChannels() ||
        length != other.samples.getNumSamples() || from < maxOffset || from >= length - maxOffset)
        return std::nullopt;

    // The compared span stays inside both buffers: with from at least maxOffset, from - maxOffset
    // is at least 0, and from + offset plus the span ends at length - maxOffset + offset, at most
    // length.
    const auto bytes = sizeof(float) * static_cast<size_t>(length - maxOffset - from);
    const auto sameAt = [&](int offset)
    {
        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
            if (std::memcmp(samples.getReadPointer(channel, from + offset),
                            other.samples.getReadPointer(channel, from), bytes) != 0)
                return false;
        return true;
    };

    // Tries 0, +1, -1, +2, -2 and so on, so the smallest shift wins and +d is preferred over -d.
    for (int distance = 0; distance <= maxOffset; ++distance)
    {
        if (sameAt(distance))
            return distance;
        if (distance > 0 && sameAt(-distance))
            return -distance;
    }
    return std::nullopt;
}

} // namespace ardour
