/*
 * Walks a juce::ValueTree stream as its reader would, building nothing, and fails at the first
 * count, length or nesting that the remaining bytes cannot back. Cursor holds the unread bytes and
 * never moves past their end. readTree reads a type name, its properties (each a name and a var
 * read by readVar) and its children; children and array items recurse one level deeper each, up to
 * maxDepth.
 */
#include "state/StateBlockCheck.h"

#include <cstdint>
#include <cstring>

namespace StateBlockCheck
{
namespace
{
// The saved tree is two levels deep; anything far deeper is not ours and would only feed the
// reader's recursion.
constexpr int maxDepth = 32;

// juce::var's stream markers.
enum Marker : unsigned char
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8
};

class Cursor
{
public:
    Cursor(const void* data, std::size_t size)
        : next(static_cast<const unsigned char*>(data))
        , left(size)
    {
    }

    bool skip(std::int64_t count) noexcept
    {
        // A negative or oversized count fails and leaves the cursor where it was.
        if (count < 0 || static_cast<std::uint64_t>(count) > left)
            return false;
        next += count;
        left -= static_cast<std::size_t>(count);
        return true;
    }

    bool byte(unsigned char& value) noexcept
    {
        if (left == 0)
            return false;
        value = *next;
        return skip(1);
    }

    /** A zero-terminated string; `empty` tells whether it had no characters. */
    bool string(bool& empty) noexcept
    {
        // The search is bounded by the bytes left, so a string with no terminator inside the block
        // fails.
        const auto* end = static_cast<const unsigned char*>(std::memchr(next, 0, left));
        if (end == nullptr)
            return false;
        empty = end == next;
        return skip(end - next + 1);
    }

    /** juce::OutputStream::writeCompressedInt's format, decoded as InputStream::readCompressedInt does. */
    bool compressedInt(std::int64_t& value) noexcept
    {
        unsigned char sizeByte = 0;
        if (!byte(sizeByte))
            return false;

        // The low seven bits give the length and the top bit the sign: 0x82 followed by 0x10 0x00
        // reads 16, then -16.
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || static_cast<std::size_t>(numBytes) > left)
            return false;

        std::uint32_t bits = 0;
        for (int i = 0; i < numBytes; ++i)
            bits |= static_cast<std::uint32_t>(next[i]) << (8 * i);
        // Cannot fail: numBytes was checked against the bytes left.
        skip(numBytes);

        const auto magnitude = static_cast<std::int64_t>(static_cast<std::int32_t>(bits));
        value = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
        return true;
    }

    /** A count of items, each of which needs at least one more byte. */
    bool count(std::int64_t& value) noexcept
    {
        // With 10 bytes left, a count of 1000 fails here, before any reader could reserve room for
        // 1000 items.
        return compressedInt(value) && value >= 0 && static_cast<std::uint64_t>(value) <= left;
    }

private:
    const unsigned char* next;
    std::size_t left;
};

bool readVar(Cursor& in, int depth) noexcept
{
    std::int64_t numBytes = 0;
    if (!in.count(numBytes))
        return false;
    // The count is the var's size including its marker byte; zero carries no marker, so nothing
    // more is read.
    if (numBytes == 0)
        return true;

    unsigned char marker = 0;
    if (!in.byte(marker))
        return false;

    switch (marker)
    {
        case intMarker:
            return in.skip(4);
        case int64Marker:
        case doubleMarker:
            return in.skip(8);
        case boolTrueMarker:
        case boolFalseMarker:
            return true;
        case arrayMarker:
        {
            std::int64_t items = 0;
            if (depth >= maxDepth || !in.count(items))
                return false;
            for (std::int64_t i = 0; i < items; ++i)
                if (!readVar(in, depth + 1))
                    return false;
            return true;
        }
        case stringMarker:
        case binaryMarker:
        default:
            // Strings, binary data and unknown markers hold their content within the counted size;
            // the marker is already read, and skip fails if fewer bytes remain.
            return in.skip(numBytes - 1);
    }
}

bool readTree(Cursor& in, int depth) noexcept
{
    bool emptyType = true;
    if (!in.string(emptyType) || emptyType)
        return false;

    std::int64_t properties = 0;
    if (!in.count(properties))
        return false;
    for (std::int64_t i = 0; i < properties; ++i)
    {
        bool emptyName = true;
        if (!in.string(emptyName) || emptyName || !readVar(in, depth))
            return false;
    }

    std::int64_t children = 0;
    // Only a tree that has children is refused at maxDepth, so a leaf at that depth still passes.
    if (!in.count(children) || (children > 0 && depth >= maxDepth))
        return false;
    for (std::int64_t i = 0; i < children; ++i)
        if (!readTree(in, depth + 1))
            return false;

    return true;
}
} // namespace

bool isWellFormed(const void* data, std::size_t size) noexcept
{
    // A null or empty block is refused rather than read as a tree.
    if (data == nullptr || size == 0)
        return false;

    Cursor in(data, size);
    return readTree(in, 0);
}
} // namespace StateBlockCheck
