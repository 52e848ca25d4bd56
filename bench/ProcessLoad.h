#pragma once

#include <map>
#include <string>

/** What every thread of this process has used so far, from /proc/self/task: the CPU time (its
    scheduler's nanoseconds, finer than the clock ticks of /proc's stat) and how often it was
    woken (its context switches, voluntary or not). Linux only. */
struct ProcessLoad
{
    struct Thread
    {
        std::string name;
        double cpuSeconds = 0.0;
        long wakeUps = 0;
    };
    std::map<long, Thread> threads; // by thread id

    static ProcessLoad now();

    /** What happened between `earlier` and this snapshot, for threads that lived through both. */
    ProcessLoad since(const ProcessLoad& earlier) const;

    double cpuSeconds() const;
};
