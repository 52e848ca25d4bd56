#include "dsp/ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <optional>

// The engine flushes denormals for each block as JUCE's ScopedNoDenormals does, and leaves the
// host's setting as it found it, whether or not the host had set them itself.

namespace
{
/** The smallest normal float halved: a denormal, unless results are flushed to zero. */
float halfTheSmallestNormal()
{
    volatile float smallest = std::numeric_limits<float>::min();
    return smallest * 0.5f;
}
} // namespace

TEST(ScopedFlushDenormals, FlushesWhileItLivesAndLeavesTheHostsSettingAsItWas)
{
    if (!kiv::ScopedFlushDenormals::supported)
        GTEST_SKIP() << "no denormal flushing on this processor";

    const int rounding = std::fegetround();
    ASSERT_NE(halfTheSmallestNormal(), 0.0f) << "the test starts without flushing";

    for (const bool hostFlushes : { false, true })
    {
        SCOPED_TRACE(hostFlushes ? "the host flushes already" : "the host does not flush");
        std::fesetround(FE_DOWNWARD); // a setting of the host's that must survive
        std::optional<kiv::ScopedFlushDenormals> host;
        if (hostFlushes)
            host.emplace();
        {
            const kiv::ScopedFlushDenormals block;
            EXPECT_EQ(halfTheSmallestNormal(), 0.0f);
            EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
        }
        EXPECT_EQ(halfTheSmallestNormal() == 0.0f, hostFlushes);
        EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
        host.reset();
        EXPECT_NE(halfTheSmallestNormal(), 0.0f);
        std::fesetround(rounding);
    }
}
