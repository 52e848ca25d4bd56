#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

namespace test
{
/** An X server of the test's own, of the given screen size, on a free display. */
class VirtualDisplay
{
public:
    explicit VirtualDisplay(const char* screen)
    {
        // -displayfd: the server picks a free display and writes its number when it is ready.
        // Only its standard output is read: what it says on standard error is not the number.
        // -noreset: between two runs of the app the server has no client, and a server that
        // resets then refuses the next one for a moment.
        if (!server.start(
                { "Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" },
                juce::ChildProcess::wantStdOut))
            return;
        juce::String number;
        char c = 0;
        while (server.readProcessOutput(&c, 1) == 1 && c != '\n')
            number += juce::String::charToString(c);
        if (number.containsOnly("0123456789") && number.isNotEmpty())
            name = ":" + number;
    }

    ~VirtualDisplay()
    {
        // Asked to stop, the server removes its lock file and socket; killed, it would not. Its
        // lock file names its process.
        const auto lock = juce::File("/tmp/.X" + name.substring(1) + "-lock");
        const int pid = lock.loadFileAsString().trim().getIntValue();
        if (name.isNotEmpty() && pid > 0)
            ::kill(pid, SIGTERM);
        if (!server.waitForProcessToFinish(5000))
            server.kill();
    }

    juce::String name; // empty if the server did not start
private:
    juce::ChildProcess server;
};
} // namespace test
