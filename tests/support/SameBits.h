#pragma once

#include <cstring>

namespace test
{
/** True when both floats have the same bits: unlike ==, tells -0 from +0 and matches NaN with itself. */
inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace test
