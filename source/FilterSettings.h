#pragma once

#include "Params.h"
#include "dsp/ParametricEQ.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The filter bank's settings as the parameter state holds them, read through the fields that
    Params::filterParameters names. The raw value pointers are looked up once, so load() takes no
    lock and allocates nothing; the audio thread calls it every block, and the response display
    at every paint. */
class FilterSettingsLoader
{
public:
    explicit FilterSettingsLoader(juce::AudioProcessorValueTreeState& state);

    kiv::EqSettings load() const noexcept;

private:
    std::array<std::atomic<float>*, Params::numFilterParameters> rawValues{};
};
