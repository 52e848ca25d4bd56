#include "RenderLoop.h"

#include "ProcessorSettings.h"
#include "RenderError.h"

namespace RenderLoop
{
void prepare(ZeltoProcessor& processor, double sampleRate, int numChannels, int blockSize)
{
    const auto channels = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channels);
    layout.outputBuses.add(channels);

    if (numChannels < 1 || numChannels > 2 || !processor.setBusesLayout(layout))
        throw RenderError(ExitCode::badInput, "the plug-in does not take " + std::to_string(numChannels) +
                                                  " channels; it processes mono or stereo only");

    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    if (ProcessorSettings::isBypassed(processor))
    {
        // The processor's own bypass fades from wherever its mix stands, and a fresh processor
        // stands at "processed", even with the bypass already on. An empty block lets it see
        // the bypass and start the fade; preparing again ends the fade at its target.
        juce::AudioBuffer<float> empty(numChannels, 0);
        juce::MidiBuffer midi;
        processor.processBlock(empty, midi);
        processor.prepareToPlay(sampleRate, blockSize);
    }
}

Result run(ZeltoProcessor& processor, juce::AudioFormatReader& reader, AudioFileIO::Writer& writer,
           int blockSize, const std::function<void(double)>& progress,
           const std::function<bool()>& shouldStop)
{
    const int channels = static_cast<int>(reader.numChannels);
    const juce::int64 length = reader.lengthInSamples;

    juce::AudioBuffer<float> storage(channels, blockSize);
    juce::MidiBuffer midi;
    Result result;

    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        if (shouldStop())
            throw RenderError(ExitCode::interrupted, "interrupted; no output written");

        const int n = static_cast<int>(std::min<juce::int64>(blockSize, length - position));

        // A view of exactly n samples: the processor sees the block size a host would give it.
        juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), channels, 0, n);

        if (!reader.read(block.getArrayOfWritePointers(), channels, position, n))
            throw RenderError(ExitCode::renderFailed,
                              "reading the input failed at sample " + std::to_string(position));

        result.peakIn = std::max(result.peakIn, block.getMagnitude(0, n));
        processor.processBlock(block, midi);
        result.peakOut = std::max(result.peakOut, block.getMagnitude(0, n));

        writer.write(block);
        result.samples += n;
        progress(static_cast<double>(result.samples) / static_cast<double>(length));
    }

    return result;
}
} // namespace RenderLoop
