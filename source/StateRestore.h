#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Prepares a tree read from a saved state before it replaces the parameter state. */
namespace StateRestore
{
/** A parameter that the tree does not mention, or mentions with a value that is not a finite
    number, keeps its current value: JUCE versions differ on the first (some reset to the
    default), and the second would otherwise pass a NaN through to the filter bank.
    A child without any "value" still resets its parameter to the default. */
void keepCurrentValuesWhereMissingOrNonFinite(juce::ValueTree& tree,
                                              juce::AudioProcessorValueTreeState& state);
} // namespace StateRestore
