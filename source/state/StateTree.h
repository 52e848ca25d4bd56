#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace StateRestore
{
/** The tree a saved-state block holds, or an invalid tree when the block is damaged or crafted:
    the block is screened by StateBlockCheck before juce::ValueTree's reader sees a byte of it.
    Needs no plug-in code of JUCE's, so the LV2 plug-ins' binary reads older builds' states too. */
juce::ValueTree readTree(const void* data, std::size_t size);
} // namespace StateRestore
