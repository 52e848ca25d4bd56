#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's ten parameters: IDs, names, ranges, defaults and value texts, declared once. */
struct Params
{
    static constexpr const char* hpFreq = "hpFreq";
    static constexpr const char* lsFreq = "lsFreq";
    static constexpr const char* lsGain = "lsGain";
    static constexpr const char* bellFreq = "bellFreq";
    static constexpr const char* bellGain = "bellGain";
    static constexpr const char* bellQ = "bellQ";
    static constexpr const char* hsFreq = "hsFreq";
    static constexpr const char* hsGain = "hsGain";
    static constexpr const char* lpFreq = "lpFreq";
    static constexpr const char* bypass = "bypass";

    /** The nine filter parameters in the order that kiv::ParametricEQ::setParameters takes them. */
    static constexpr std::array<const char*, 9> filterIds{ hpFreq, lsFreq, lsGain, bellFreq, bellGain,
                                                           bellQ,  hsFreq, hsGain, lpFreq };

    /** All ten IDs in layout (and so parameter index) order. */
    static constexpr std::array<const char*, 10> allIds{ hpFreq, lsFreq, lsGain, bellFreq, bellGain,
                                                         bellQ,  hsFreq, hsGain, lpFreq,   bypass };

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** "20 Hz", "999 Hz", "1.0 kHz", "20.0 kHz". */
    static juce::String hzText(float value, int maximumLength);

    /** Reads frequencies back as hzText writes them ("8.0 kHz", "120 Hz"), and plain numbers as Hz,
        so that confirming a knob's own text entry leaves the value where it was. */
    static float hzValue(const juce::String& text);

    /** "0.0 dB", "-15.0 dB". */
    static juce::String dbText(float value, int maximumLength);
};
