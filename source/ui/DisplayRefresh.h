#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kiv::ui
{
/** Whether the processor's rate is no longer the one a display was drawn for. Exact on purpose:
    any other rate puts every bin and every point of the curve elsewhere. */
inline bool rateChanged(double drawnFor, double now) noexcept
{
    return drawnFor < now || drawnFor > now;
}

/** How often the display's timers tick: the spectrum's analysis step and the curve's repaint. */
inline constexpr int displayRefreshPeriodMs = 1000 / 30;

/** Runs a display's step (its timer callback) about every displayRefreshPeriodMs on the message
    thread. While the display is on screen the step rides on JUCE's refresh callback, which JUCE
    runs for every window at the screen's refresh rate whatever it shows, so the display wakes no
    thread of its own: an idle editor then costs what an empty window costs. Off screen (a display
    painted into an image, a window not yet shown) the display's own timer runs the step. */
class DisplayRefresh : private juce::ComponentListener
{
public:
    DisplayRefresh(juce::Component& display, juce::Timer& step);
    ~DisplayRefresh() override;

private:
    void componentParentHierarchyChanged(juce::Component&) override;
    void onScreenRefresh();
    void useTimerUnlessOnScreen();

    juce::Component& display;
    juce::Timer& step;
    juce::VBlankAttachment screenRefresh;
    juce::uint32 lastStepMs = 0;

    JUCE_DECLARE_NON_COPYABLE(DisplayRefresh)
};
} // namespace kiv::ui
