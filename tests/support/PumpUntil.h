#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace test
{
/** Runs the message loop until `condition` holds or `timeoutMs` have passed, and says whether it
    held: for what timers and posted messages bring about. Returns as soon as the condition holds,
    so the generous deadline costs a passing test nothing. */
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}
} // namespace test
