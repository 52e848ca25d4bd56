#include "PluginProcessor.h"

#include "Params.h"
#include "Presets.h"
#include "editor/PluginEditor.h"
#include "state/StateRestore.h"

ZeltoProcessor::ZeltoProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , apvts(*this, nullptr, "PARAMETERS", Params::createLayout())
{
    bypassRaw = apvts.getRawParameterValue(Params::bypass);

    // JUCE 8 seeds each raw value, and the state tree, from the default without snapping it to
    // the parameter's step (999.999939 for 1000 Hz) and, comparing approximately, never puts the
    // exact value there; JUCE 7 did. Announcing every value once makes the raw values exactly the
    // parameters' own, and writing them into the tree makes a fresh instance save them as well.
    for (auto* parameter : getParameters())
    {
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            apvts.state.getChildWithProperty("id", ranged->paramID)
                .setProperty("value", apvts.getRawParameterValue(ranged->paramID)->load(), nullptr);
    }
}

ZeltoProcessor::~ZeltoProcessor() = default;

const juce::String ZeltoProcessor::getName() const
{
    return "KIV ZELTO";
}

void ZeltoProcessor::prepareToPlay(double newSampleRate, int samplesPerBlock)
{
    // A faulty host may announce a rate of 0, below 0 or not a number at all; every coefficient
    // would then be NaN. Filtering on at the last rate that made sense keeps the output finite.
    const double rate =
        kiv::ParametricEQ::isUsableSampleRate(newSampleRate) ? newSampleRate : sampleRate.load();

    sampleRate.store(rate);
    engine.prepare(rate, getTotalNumOutputChannels(), samplesPerBlock);
}

void ZeltoProcessor::releaseResources() {}

void ZeltoProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The layout says how many channels there should be; a host may still hand over fewer.
    const int channels = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = getTotalNumInputChannels(); channel < channels; ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    engine.process(buffer, channels, filterSettings.load(), bypassRaw->load() > 0.5f);
}

double ZeltoProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool ZeltoProcessor::acceptsMidi() const
{
    return false;
}

bool ZeltoProcessor::producesMidi() const
{
    return false;
}

bool ZeltoProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* ZeltoProcessor::createEditor()
{
    return new ZeltoEditor(*this);
}

bool ZeltoProcessor::hasEditor() const
{
    return true;
}

int ZeltoProcessor::getNumPrograms()
{
    return static_cast<int>(Presets::getFactoryPresets().size());
}

int ZeltoProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void ZeltoProcessor::setCurrentProgram(int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram.store(index);

    for (const auto& [id, value] : Presets::getFactoryPresets()[static_cast<std::size_t>(index)].values)
        if (auto* parameter = apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

const juce::String ZeltoProcessor::getProgramName(int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return Presets::getFactoryPresets()[static_cast<std::size_t>(index)].name;
}

void ZeltoProcessor::changeProgramName(int, const juce::String&) {}

void ZeltoProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (!state.isValid())
        return;

    juce::MemoryOutputStream stream(destData, false);
    state.writeToStream(stream);
}

void ZeltoProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    auto tree = StateRestore::readTree(data, static_cast<std::size_t>(std::max(sizeInBytes, 0)));
    if (!tree.isValid())
        return;

    StateRestore::keepCurrentValuesWhereMissingOrNonFinite(tree, apvts);
    apvts.replaceState(tree);
}

bool ZeltoProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZeltoProcessor();
}
