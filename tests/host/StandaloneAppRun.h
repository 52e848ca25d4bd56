#pragma once

#include "support/CommandRun.h"
#include "support/PollUntil.h"
#include "support/VirtualDisplay.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace test
{
/** The built Standalone app, started as a user starts it: for a user whose home is `home`, on
    the X display `display`, with whatever else `environment` sets (VAR=value each). */
class StandaloneAppRun
{
public:
    StandaloneAppRun(const juce::File& userHome, const juce::String& displayName)
        : home(userHome)
        , display(displayName)
    {
    }

    ~StandaloneAppRun()
    {
        if (app != nullptr)
            app->kill();
    }

    StandaloneAppRun(const StandaloneAppRun&) = delete;
    StandaloneAppRun& operator=(const StandaloneAppRun&) = delete;

    /** Starts the app and waits for its one window to show. */
    ::testing::AssertionResult start(const juce::StringArray& environment = {})
    {
        app = std::make_unique<juce::ChildProcess>();
        // Through a shell that leaves its process number, which the app then takes over, and
        // keeps what the app prints for a failure's message.
        juce::StringArray command{ "sh",
                                   "-c",
                                   "echo $$ > \"$0\" && exec \"$@\" > \"$0.log\" 2>&1",
                                   pidFile().getFullPathName(),
                                   "env",
                                   "HOME=" + home.getFullPathName(),
                                   "DISPLAY=" + display };
        command.addArray(environment);
        command.add(ZELTO_STANDALONE_APP);
        if (!app->start(command, 0))
            return ::testing::AssertionFailure() << "the app did not start";

        juce::StringArray ids;
        const bool shown = test::pollUntil(
            [&]
            {
                ids = juce::StringArray::fromLines(
                    onDisplay({ "xdotool", "search", "--onlyvisible", "--name", windowTitle }).trim());
                ids.removeEmptyStrings();
                window = ids.size() == 1 ? ids[0] : juce::String();
                return window.isNotEmpty() || !app->isRunning();
            });
        if (shown && window.isNotEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no single window titled " << windowTitle << " (found " << ids.size() << "); the app "
               << (app->isRunning() ? "runs" : "ended with " + juce::String(app->getExitCode()))
               << ", and printed:\n"
               << output();
    }

    /** Ends the app as Ctrl+C in its terminal does: JUCE quits, and the app saves its settings.
        Says whether it ended by itself. */
    bool quit()
    {
        if (app == nullptr)
            return true;
        const int pid = pidFile().loadFileAsString().trim().getIntValue();
        if (pid > 0)
            ::kill(pid, SIGINT);
        const bool ended = app->waitForProcessToFinish(20000);
        if (!ended)
            app->kill();
        app.reset();
        return ended;
    }

    /** What the app printed. */
    juce::String output() const { return pidFile().withFileExtension("pid.log").loadFileAsString(); }

    /** A command run on the app's display; what it printed. */
    juce::String onDisplay(juce::StringArray command) const
    {
        command.insert(0, "DISPLAY=" + display);
        command.insert(0, "env");
        return test::runCommand(command, 20000).output;
    }

    // The Standalone's window is titled with the plug-in's name.
    static constexpr const char* windowTitle = "^KIV ZELTO$";

    juce::String window; // the window's X id once start() found it

private:
    juce::File pidFile() const { return home.getChildFile("app.pid"); }

    juce::File home;
    juce::String display;
    std::unique_ptr<juce::ChildProcess> app;
};

/** The app for a user of the test's own (a fresh home folder), on an X display of its own. */
class StandaloneAppTest : public ::testing::Test
{
protected:
    explicit StandaloneAppTest(const char* screen)
        : display(screen)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(juce::File(ZELTO_STANDALONE_APP).existsAsFile()) << ZELTO_STANDALONE_APP;
        ASSERT_TRUE(display.name.isNotEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(home.createDirectory());
    }

    void TearDown() override
    {
        app.quit();
        home.deleteRecursively();
    }

    VirtualDisplay display;
    juce::File home = juce::File::createTempFile("zelto-app-home");
    // JUCE's Standalone settings: the audio devices, the muted input, the plug-in's last state.
    juce::File appSettings = home.getChildFile(".config/KIV ZELTO.settings");
    StandaloneAppRun app{ home, display.name };
};
} // namespace test
