#pragma once

#include "AnalyzerRing.h"
#include "FilterSettings.h"
#include "engine/EqEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's audio processor: five filter stages, a click-free bypass of its own and
    a mono tap of the output for the editor's spectrum analyzer. */
class ZeltoProcessor : public juce::AudioProcessor
{
public:
    ZeltoProcessor();
    ~ZeltoProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    /** Read-only views for tests and tools; the audio thread owns these. */
    const kiv::ParametricEQ& getFilterBank() const noexcept { return engine.getFilterBank(); }
    const juce::AudioBuffer<float>& getDryBuffer() const noexcept { return engine.getDryBuffer(); }

    juce::AudioProcessorValueTreeState apvts;

private:
    FilterSettingsLoader filterSettings{ apvts };
    std::atomic<float>* bypassRaw = nullptr;

public:
    AnalyzerRing analyzerRing;

    /** Rate of the last prepareToPlay (48000 before the first); the editor's displays follow it.
        Atomic because hosts may prepare on one thread while the editor's timers read it on another. */
    std::atomic<double> sampleRate{ 48000.0 };

private:
    EqEngine engine{ analyzerRing };
    // A host may select programs on one thread while the editor reads the number on another.
    std::atomic<int> currentProgram{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZeltoProcessor)
};
