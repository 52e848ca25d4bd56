#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ardour
{
/** What one run of a program printed (stdout and stderr together, line by line) and how it ended. */
struct ChildRun
{
    std::vector<std::string> lines;
    int exitCode = -1;    // set when the program exited by itself
    int signal = 0;       // set when a signal ended it
    bool stopped = false; // the caller stopped it once it printed the line it waited for
    bool timedOut = false;

    bool exitedCleanly() const { return exitCode == 0 && signal == 0 && !timedOut; }
    bool printed(const std::string& line) const;

    /** Everything it printed and how it ended, for a failure message. */
    std::string transcript() const;
};

/** Runs a program with exactly the given environment and collects its output. With a non-empty
    `stopAtLine`, the program and everything it started are killed as soon as it prints that line. */
ChildRun runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                  const std::string& stopAtLine, std::chrono::seconds timeout);

/** The current environment without the named variables, plus the given NAME=value entries. */
std::vector<std::string> environmentWith(const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added);
} // namespace ardour
