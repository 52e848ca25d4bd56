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
    return 10.0 * std::log10(sum / length);
}

std::optional<int> ExportedAudio::offsetOfSameSamples(const ExportedAudio& other, int maxOffset) const
{
    if (samples.getNumChannels() != other.samples.getNumChannels() ||
        samples.getNumSamples() != other.samples.getNumSamples())
        return std::nullopt;

    const int length = samples.getNumSamples();
    for (int distance = 0; distance <= maxOffset && distance < length; ++distance)
    {
        for (const int offset : { distance, -distance })
        {
            bool same = true;
            const int first = std::max(0, -offset);
            const int count = length - distance;
            const auto bytes = sizeof(float) * static_cast<size_t>(count);
            for (int channel = 0; channel < samples.getNumChannels() && same; ++channel)
                same = std::memcmp(samples.getReadPointer(channel, first + offset),
                                   other.samples.getReadPointer(channel, first), bytes) == 0;
            if (same)
                return offset;
            if (distance == 0)
                break;
        }
    }
    return std::nullopt;
}
} // namespace ardour
