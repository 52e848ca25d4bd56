#pragma once

#include "PollUntil.h"

#include <juce_events/juce_events.h>

namespace test
{
/** For what timers and posted messages bring about: runs the message loop between checks. */
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return retryUntil(condition, timeoutMs,
                      [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(5); });
}
} // namespace test
