/*
 * Draws a throttled text bar on stderr. update starts each line with a carriage return, so the bar
 * overwrites itself, and skips redraws that come within 100 ms of the last unless the fraction has
 * reached 1. clear blanks the line, and the destructor calls it, so no bar is left in front of
 * later output.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
constexpr double minimumSecondsForBar = 5.0;
constexpr int barWidth = 40;
} // namespace

ProgressBar::ProgressBar(bool shouldDraw)
    : enabled(shouldDraw)
{
}

ProgressBar::~ProgressBar()
{
    clear();
}

bool ProgressBar::shouldShow(double durationSeconds)
{
    // No bar for five seconds or less, or when stderr is not a terminal, such as when it is
    // redirected to a log.
    return durationSeconds > minimumSecondsForBar && isatty(STDERR_FILENO) == 1;
}

void ProgressBar::update(double fraction)
{
    if (!enabled)
        return;

    const auto now = std::chrono::steady_clock::now();
    // A fraction of 1.0 always draws, so the bar ends at 100%.
    if (drawn && now - lastDrawn < std::chrono::milliseconds(100) && fraction < 1.0)
        return;

    lastDrawn = now;
    drawn = true;

    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // For example 0.37 fills 14 of the 40 cells and prints 37%.
    const int filled = static_cast<int>(clamped * barWidth);
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(barWidth - filled), '-');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), static_cast<int>(clamped * 100.0));
    std::fflush(stderr);
}

void ProgressBar::clear()
{
    if (!drawn)
        return;

    // The drawn line is 47 characters wide (brackets, 40 cells, a space and a four-character
    // percent), so 48 spaces cover it.
    std::fprintf(stderr, "\r%*s\r", barWidth + 8, "");
    std::fflush(stderr);
    drawn = false;
}
