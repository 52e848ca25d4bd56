/*
 * Screens the block, then has JUCE's reader parse it in place; a refused block gives an invalid
 * tree.
 */
#include "state/StateTree.h"

#include "state/StateBlockCheck.h"

namespace StateRestore
{
juce::ValueTree readTree(const void* data, std::size_t size)
{
    if (!StateBlockCheck::isWellFormed(data, size))
        return {};

    juce::MemoryInputStream stream(data, size, false);
    return juce::ValueTree::readFromStream(stream);
}
} // namespace StateRestore
