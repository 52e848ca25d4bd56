#include "DisplayRefresh.h"

namespace kiv::ui
{
namespace
{
// The screen refreshes at 60, 100, 120 Hz or more; a step falls due on the first refresh at most
// this much before a whole period has passed, so that 60 Hz gives every second refresh (30 Hz)
// and 100 Hz every third.
constexpr juce::uint32 earlyByMs = 5;
} // namespace

DisplayRefresh::DisplayRefresh(juce::Component& displayToStep, juce::Timer& stepToRun)
    : display(displayToStep)
    , step(stepToRun)
    , screenRefresh(&displayToStep, [this] { onScreenRefresh(); })
{
    display.addComponentListener(this);
    useTimerUnlessOnScreen();
}

DisplayRefresh::~DisplayRefresh()
{
    display.removeComponentListener(this);
    step.stopTimer();
}

void DisplayRefresh::componentParentHierarchyChanged(juce::Component&)
{
    useTimerUnlessOnScreen();
}

void DisplayRefresh::useTimerUnlessOnScreen()
{
    if (display.getPeer() != nullptr)
        step.stopTimer();
    else if (!step.isTimerRunning())
        step.startTimer(displayRefreshPeriodMs);
}

void DisplayRefresh::onScreenRefresh()
{
    const auto now = juce::Time::getMillisecondCounter();
    if (now - lastStepMs + earlyByMs < static_cast<juce::uint32>(displayRefreshPeriodMs))
        return;
    lastStepMs = now;
    step.timerCallback();
}
} // namespace kiv::ui
