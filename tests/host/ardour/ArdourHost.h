#pragma once

#include "ChildRun.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ardour
{
/** Ardour's headless Lua session runner as Debian installs it: ardour7-lua (Debian 12) or
    ardour8-lua (Debian 13) on the PATH, its libraries and the VST3 scanner in /usr/lib/ardour7 or
    /usr/lib/ardour8. */
struct Installation
{
    std::string luaRunner;
    std::filesystem::path libraryFolder;

    static std::optional<Installation> find();
};

/** A HOME of its own, in which Ardour finds Zelto only as the bundles under test: ~/.vst3 links to
    the built VST3 bundle, LV2_PATH names the folder of the built LV2 bundle, and Ardour's settings
    hold nothing but the test's export preset. Ardour's processes get the crash report preloaded. */
class Home
{
public:
    Home(const Installation& ardour, const std::filesystem::path& folder);

    /** Creates the folder afresh and lets Ardour's own scanner index the VST3 bundle, as Ardour's
        first start does; the headless runner only reads that index. Returns an error, or nothing. */
    std::string prepare(const std::filesystem::path& vst3Bundle, const std::filesystem::path& lv2Folder,
                        const std::filesystem::path& exportSettings,
                        const std::filesystem::path& crashReport);

    /** The environment for Ardour's processes. */
    const std::vector<std::string>& environment() const { return variables; }

private:
    const Installation& ardour;
    std::filesystem::path folder;
    std::vector<std::string> variables;
};

/** Runs the steps of zelto_session.lua on one session, each in a new Ardour process, the way a user
    opens Ardour again for every step.

    Ardour 7.3's headless runner damages its heap now and then around an export, also in sessions
    without Zelto, and glibc then aborts it, or it crashes, somewhere later: during the export,
    while freeing the export job, saving, closing the session or at exit. Steps that export are
    therefore stopped as soon as they report their results complete, before Ardour tears anything
    down; Zelto's own teardown is proven by the close step, which exports nothing.

    A step is run again, at most twice and saying so, only when the process died of such a crash and
    the crashing thread's stack (CrashReport.cpp) runs through none of Zelto's binaries, when its
    export holds stray values that the damaged heap wrote into Ardour's export buffer (seen: the same
    value, or the text "Star", once every 2048 samples in one channel), or when its export never
    ended (seen once in a CI run, 2026-12-14); a hang of Zelto's own would hang every attempt. Before it is
   run again, the same step runs once as a control on a copy of the session with Zelto taken out of the chain,
   and the output says whether the control crashed too: a crash that comes only with Zelto in the chain, run
   after run, is the sign of a fault of ours that no stack shows. */
class SessionSteps
{
public:
    SessionSteps(const Installation& ardour, const Home& home, std::filesystem::path script,
                 std::filesystem::path sessionFolder, std::string sessionName, int exportSeconds,
                 std::vector<std::string> zeltoBinaries);

    /** tone, insert or reopen: runs until the step reports "step done" (its export `label` is written). */
    ChildRun runExporting(const std::string& step, const std::string& label,
                          const std::vector<std::string>& options = {});

    /** close: runs until Ardour has closed the session and ended by itself. */
    ChildRun runClosing();

    std::filesystem::path exportFile(const std::string& label) const;

private:
    enum class Ending
    {
        afterExport,
        afterClosing
    };

    ChildRun runOnce(const std::string& step, const std::filesystem::path& folder,
                     const std::vector<std::string>& options, Ending ending) const;

    /** The step on a copy of the session as it was before the step, with Zelto out of the chain;
        says whether Ardour crashed there too. */
    std::string controlWithoutZelto(const std::string& step, const std::filesystem::path& before,
                                    const std::vector<std::string>& options, Ending ending) const;
    ChildRun runWithRetries(const std::string& step, const std::vector<std::string>& options, Ending ending,
                            const std::string& label);

    /** Why the run counts as the known Ardour crash, or empty if it does not. */
    std::string ardourCrash(const ChildRun& run) const;

    /** Samples in the export that no audio of the test can be (above 0 dBFS or not finite), which
        Ardour's damaged heap has written into its export buffer, or empty. */
    std::string strayExportSamples(const std::string& label) const;

    const Installation& ardour;
    const Home& home;
    std::filesystem::path script;
    std::filesystem::path sessionFolder;
    std::string sessionName;
    int exportSeconds;
    std::vector<std::string> zeltoBinaries;
};
} // namespace ardour
