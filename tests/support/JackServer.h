#pragma once

#include "support/PollUntil.h"

#include <jack/jack.h>
#include <juce_core/juce_core.h>

#include <csignal>

namespace test
{
/** A JACK server of the test's own, on the dummy driver, under a name no other test uses: the
    programs under test find it through JACK_DEFAULT_SERVER. Stopped with SIGTERM, as a killed
    server would stay in JACK's registry of servers, which has few places. */
class JackServer
{
public:
    explicit JackServer(const juce::File& pidFile)
        : name("zelto-test-" + juce::String(juce::Time::currentTimeMillis()))
    {
        started = server.start({ "sh", "-c",
                                 "echo $$ > \"$0\"; exec env JACK_NO_AUDIO_RESERVATION=1 jackd "
                                 "--no-realtime -n \"$1\" -d dummy -r 48000 -p 256",
                                 pidFile.getFullPathName(), name },
                               0);
        started = started && test::pollUntil(
                                 [&]
                                 {
                                     pid = pidFile.loadFileAsString().trim().getIntValue();
                                     return pid > 0 && answers();
                                 },
                                 20000, 100);
    }

    ~JackServer()
    {
        if (pid > 0)
            ::kill(pid, SIGTERM);
        if (!server.waitForProcessToFinish(10000))
            server.kill();
    }

    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    /** A client of this server, or nullptr; none is started for the asking. */
    jack_client_t* openClient(const char* clientName) const
    {
        jack_status_t status{};
        return jack_client_open(clientName, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                &status, name.toRawUTF8());
    }

    juce::String name;
    bool started = false;

private:
    bool answers() const
    {
        auto* client = openClient("zelto-test-probe");
        if (client == nullptr)
            return false;
        jack_client_close(client);
        return true;
    }

    juce::ChildProcess server;
    int pid = 0;
};
} // namespace test
