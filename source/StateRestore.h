#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Turns a saved-state block into the tree that replaces the parameter state. The plug-in and
    zelto-render both read state through here, so a block that one refuses the other refuses too. */
namespace StateRestore
{
/** The tree a saved-state block holds, or an invalid tree when the block is damaged or crafted:
    the block is screened by StateBlockCheck before juce::ValueTree's reader sees a byte of it. */
juce::ValueTree readTree(const void* data, std::size_t size);

/** A parameter that the tree does not mention, or mentions with a value that is not a finite
    number, keeps its current value: JUCE versions differ on the first (some reset to the
    default), and the second would otherwise pass a NaN through to the filter bank.
    A child without any "value" still resets its parameter to the default. */
void keepCurrentValuesWhereMissingOrNonFinite(juce::ValueTree& tree,
                                              juce::AudioProcessorValueTreeState& state);
} // namespace StateRestore
