#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace test
{
/** Checks `condition` every `intervalMs` until it holds or `timeoutMs` have passed, and says
    whether it held: for a state that another process reaches in its own time. The deadline is
    generous on purpose; a test that passes returns as soon as the state is there. */
inline bool pollUntil(const std::function<bool()>& condition, int timeoutMs = 20000, int intervalMs = 50)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep(intervalMs);
    }
}
} // namespace test
