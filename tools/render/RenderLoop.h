#pragma once

#include "AudioFileIO.h"
#include "PluginProcessor.h"

#include <functional>

namespace RenderLoop
{
/** Sets the processor's buses to the file's channels (mono or stereo) and prepares it as a host
    would. When "bypass" is already on, the output is the unprocessed input from the first
    sample instead of a 10 ms fade from the processed signal. Throws RenderError if the
    processor refuses the layout. */
void prepare(ZeltoProcessor& processor, double sampleRate, int numChannels, int blockSize);

struct Result
{
    juce::int64 samples = 0;
    float peakIn = 0.0f;
    float peakOut = 0.0f;
};

/** Reads, processes and writes the whole input in blocks of blockSize samples (the last block
    may be shorter). progress gets the fraction done after each block; when shouldStop returns
    true the loop ends with ExitCode::interrupted. */
Result run(ZeltoProcessor& processor, juce::AudioFormatReader& reader, AudioFileIO::Writer& writer,
           int blockSize, const std::function<void(double)>& progress,
           const std::function<bool()>& shouldStop);
} // namespace RenderLoop
