#pragma once

#include "state/StateTree.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Turns a saved-state block into the tree that replaces the parameter state (readTree, in
    StateTree.h). The plug-in and zelto-render both read state through here, so a block that is
    damaged or crafted is refused by both. They differ on the root: the plug-in accepts any
    readable tree whatever its root type (saved states may rely on that), while zelto-render also
    refuses a root that is not the parameter state's own, with a message that says so. */
namespace StateRestore
{
/** A parameter that the tree does not mention, or mentions with a value that is not a finite
    number, keeps its current value: JUCE versions differ on the first (some reset to the
    default), and the second would otherwise pass a NaN through to the filter bank.
    A child without any "value" still resets its parameter to the default. */
void keepCurrentValuesWhereMissingOrNonFinite(juce::ValueTree& tree,
                                              juce::AudioProcessorValueTreeState& state);
} // namespace StateRestore
