#pragma once

#include <chrono>

/** A one-line progress bar on stderr, redrawn at most ten times a second.
    Draws nothing unless it was enabled; see shouldShow. */
class ProgressBar
{
public:
    explicit ProgressBar(bool enabled);
    ~ProgressBar();

    /** Only for a terminal, and only when the render lasts long enough for a bar to help. */
    static bool shouldShow(double durationSeconds);

    void update(double fraction);

    /** Removes the bar so that the summary starts on a clean line. */
    void clear();

private:
    bool enabled;
    bool drawn = false;
    std::chrono::steady_clock::time_point lastDrawn{};
};
