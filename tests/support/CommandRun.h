#pragma once

#include <juce_core/juce_core.h>

namespace test
{
/** How a command line program ended and what it printed. */
struct CommandRun
{
    int exitCode = -1;   // -1 as well when it could not start or did not finish in time
    juce::String output; // standard output and standard error, as they came
};

/** Runs a program to its end, waiting at most `timeoutMs` for it after its output closes. */
inline CommandRun runCommand(const juce::StringArray& command, int timeoutMs = 60000)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start: " + command.joinIntoString(" ") };
    CommandRun run;
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish(timeoutMs))
        run.exitCode = static_cast<int>(process.getExitCode());
    return run;
}
} // namespace test
