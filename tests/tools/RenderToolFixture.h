#pragma once

#include "PluginProcessor.h"
#include "support/CommandRun.h"
#include "support/ProcessorFixture.h"
#include "support/SameSamples.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace test
{
/** What zelto-render printed (stdout and stderr together) and its exit status. */
struct ToolRun
{
    int exitCode = -1;
    std::string output;
};

/** A decoded audio file. */
struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::String formatName;
    int bitsPerSample = 0;
    bool isFloat = false;
};

inline juce::AudioBuffer<float> sineBuffer(int channels, int samples, double rate)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(ch, i,
                             0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi *
                                                                (220.0 * (ch + 1)) * i / rate)));
    return buffer;
}

inline juce::AudioBuffer<float> silentBuffer(int channels, int samples)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    buffer.clear();
    return buffer;
}

inline float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
    return largest;
}

/** A fresh folder per test, removed afterwards, with helpers to write, read and render files in it. */
class RenderToolTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::File folder;

    void SetUp() override
    {
        folder =
            juce::File::getSpecialLocation(juce::File::tempDirectory)
                .getChildFile("zelto-render-test-" + juce::String::toHexString(juce::Random().nextInt64()));
        ASSERT_TRUE(folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }

    void writeWav(const juce::String& name, const juce::AudioBuffer<float>& samples, double rate,
                  int bits = 32)
    {
        juce::WavAudioFormat wav;
        ASSERT_TRUE(file(name).deleteFile()); // a FileOutputStream would append to an existing file
        auto stream = std::make_unique<juce::FileOutputStream>(file(name));
        ASSERT_TRUE(stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), rate, (unsigned)samples.getNumChannels(), bits, {}, 0));
        ASSERT_NE(writer, nullptr);
        stream.release();
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples()));
    }

    AudioFile read(const juce::String& name) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file(name)));
        AudioFile result;
        if (reader == nullptr)
            return result;
        result.samples.setSize((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read(&result.samples, 0, (int)reader->lengthInSamples, 0, true, true);
        result.sampleRate = reader->sampleRate;
        result.formatName = reader->getFormatName();
        result.bitsPerSample = (int)reader->bitsPerSample;
        result.isFloat = reader->usesFloatingPointData;
        return result;
    }

    /** Runs the built tool; an argument starting with '@' names a file in the test's folder. */
    ToolRun render(const std::vector<std::string>& arguments) const
    {
        return run(juce::StringArray{ ZELTO_RENDER_PATH }, arguments);
    }

    /** Runs `program` (the tool, or a launcher and the tool) with these arguments, '@' as above. */
    ToolRun run(juce::StringArray command, const std::vector<std::string>& arguments) const
    {
        for (const auto& argument : arguments)
            command.add(argument.rfind('@', 0) == 0 ? file(argument.substr(1)).getFullPathName()
                                                    : juce::String(argument));

        const auto run = runCommand(command);
        return { run.exitCode, run.output.toStdString() };
    }

    /** Every file in the folder with its contents, to show that a run changed nothing. */
    std::map<std::string, juce::MemoryBlock> snapshot() const
    {
        std::map<std::string, juce::MemoryBlock> files;
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
        {
            juce::MemoryBlock contents;
            if (entry.getFile().existsAsFile())
                entry.getFile().loadFileAsData(contents);
            files[entry.getFile().getRelativePathFrom(folder).toStdString()] = contents;
        }
        return files;
    }
};

/** The processor run in this process the way a host runs it: the settings, then prepareToPlay
    at the file's rate, then blocks of the given size. */
inline juce::AudioBuffer<float> processInProcess(const juce::AudioBuffer<float>& input, double rate,
                                                 int block,
                                                 const std::function<void(ZeltoProcessor&)>& configure)
{
    ZeltoProcessor processor;
    const auto channels =
        input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channels);
    layout.outputBuses.add(channels);
    EXPECT_TRUE(processor.setBusesLayout(layout));

    configure(processor);
    processor.prepareToPlay(rate, block);

    juce::AudioBuffer<float> output(input);
    processInBlocks(processor, output, block);
    return output;
}
} // namespace test
