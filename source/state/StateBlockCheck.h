#pragma once

#include <cstddef>

/** Screens a saved-state block before juce::ValueTree::readFromStream sees it.

    The reader trusts the counts and lengths it finds: a damaged or crafted block can make it
    reserve gigabytes for children or binary data that are not there, recurse until the stack
    runs out, or fill a cut-off value with zeros and still hand back a "valid" tree. A block
    passes only if the reader would consume every item it announces from within the block, no
    count exceeds the bytes that remain, and trees and arrays nest no deeper than a sane limit. */
namespace StateBlockCheck
{
bool isWellFormed(const void* data, std::size_t size) noexcept;
} // namespace StateBlockCheck
