#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace test
{
/** Checks `condition`, doing `betweenTries` after each miss, until it holds or `timeoutMs` have
    passed, and says whether it held. The deadlines are generous on purpose; a test that passes
    returns as soon as the state is there. */
inline bool retryUntil(const std::function<bool()>& condition, int timeoutMs,
                       const std::function<void()>& betweenTries)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        betweenTries();
    }
    return true;
}

/** For a state that another process reaches in its own time: checks every `intervalMs`. */
inline bool pollUntil(const std::function<bool()>& condition, int timeoutMs = 20000, int intervalMs = 50)
{
    return retryUntil(condition, timeoutMs, [intervalMs] { juce::Thread::sleep(intervalMs); });
}
} // namespace test
