/*
 * Finds an installed Ardour Lua runner, prepares a fresh home folder for it, and runs one step of
 * a session script at a time, each as a child process. Installation::find picks the runner and its
 * library folder. Home::prepare then builds the home, links the VST3 bundle, sets the variables
 * the children run with, and has Ardour's VST3 scanner check the bundle. SessionSteps sends each
 * step through runWithRetries, which snapshots the session folder first. When Ardour crashes with
 * no frame in a Zelto binary, hangs in an export, or exports stray samples, it runs a control copy
 * without Zelto, restores the snapshot and tries again.
 */
#include "ArdourHost.h"

#include "ExportedAudio.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ardour
{
namespace
{
// The timeout bounds every child run, the scanner's included; attempts counts the first run, so a
// step is retried at most twice.
constexpr auto stepTimeout = std::chrono::seconds(180);
constexpr int attempts = 3;

/** The program's name on the PATH, or empty. */
std::string onPath(const std::string& program)
{
    // A missing PATH reads as empty, so nothing is found; folders are tried in PATH order and the
    // first executable match wins.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return (fs::path(folder) / program).string();
    return {};
}

/** Ardour's name with its major version ("ardour7"), from the runner's name ("ardour7-lua"). */
std::string ardourName(const Installation& ardour)
{
    // For example "/usr/bin/ardour8-lua" gives "ardour8"; a name without a dash is kept whole,
    // since find returns npos.
    const auto name = fs::path(ardour.luaRunner).filename().string();
    return name.substr(0, name.find('-'));
}

/** What glibc prints when it finds the heap damaged (malloc_printerr) before it aborts. */
bool isHeapDamageMessage(const std::string& line)
{
    // A substring match anywhere in the line counts, so a line with text around the message still
    // qualifies.
    for (const char* message : { "double free or corruption", "corrupted size vs. prev_size",
                                 "free(): invalid", "munmap_chunk(): invalid pointer",
                                 "malloc(): ", "malloc_consolidate(): ", "corrupted double-linked list",
                                 "malloc assertion failure" })
        if (line.find(message) != std::string::npos)
            return true;
    return false;
}

/** The lines of the crash report that CrashReport.cpp writes: the header and one line a frame. */
std::vector<std::string> crashReport(const ChildRun& run)
{
    // The header is the first line starting with "crash report: "; the end is the first exact
    // "crash report end" after it. The range keeps the header and drops the end line, and it is
    // empty when either is missing.
    const auto begin =
        std::find_if(run.lines.begin(), run.lines.end(),
                     [](const std::string& line) { return line.rfind("crash report: ", 0) == 0; });
    const auto end = std::find(begin, run.lines.end(), "crash report end");
    if (begin == run.lines.end() || end == run.lines.end())
        return {};
    return { begin, end };
}

/** The first frame of the report outside the report itself and the C library. */
std::string firstFrameOutsideLibc(const std::vector<std::string>& report)
{
    // Starting at 1 skips the header; frames in libc or in the report's own zelto_crash_report
    // code are passed over, and the result is empty if no frame is left.
    for (size_t i = 1; i < report.size(); ++i)
        if (report[i].find("libc.so") == std::string::npos &&
            report[i].find("zelto_crash_report") == std::string::npos)
            return report[i];
    return {};
}
} // namespace

std::optional<Installation> Installation::find()
{
    // ardour7 is tried before ardour8, so with both on the PATH the older one is used.
    for (const char* name : { "ardour7-lua", "ardour8-lua" })
    {
        const auto runner = onPath(name);
        if (!runner.empty())
        {
            // The part before the dash names the library folder, e.g. "ardour7-lua" gives
            // /usr/lib/ardour7.
            const std::string version(name, std::string(name).find('-'));
            return Installation{ runner, fs::path("/usr/lib") / version };
        }
    }
    return std::nullopt;
}

Home::Home(const Installation& ardourToUse, const fs::path& homeFolder)
    : ardour(ardourToUse)
    , folder(homeFolder)
{
}

std::string Home::prepare(const fs::path& vst3Bundle, const fs::path& lv2Folder,
                          const fs::path& exportSettings, const fs::path& crashReport)
{
    std::error_code error;
    // The error code absorbs a missing folder, so each preparation starts from an empty home.
    fs::remove_all(folder, error);
    const auto config = folder / ".config";
    const auto cache = folder / ".cache";
    fs::create_directories(config / ardourName(ardour) / "export");
    fs::create_directories(folder / ".vst3");
    fs::copy(exportSettings, config / ardourName(ardour) / "export", fs::copy_options::recursive, error);
    if (error)
        return "cannot copy Ardour's export settings: " + error.message();
    // The link target is made absolute so it resolves from inside .vst3, whatever the working
    // folder.
    fs::create_directory_symlink(fs::absolute(vst3Bundle), folder / ".vst3" / vst3Bundle.filename(), error);
    if (error)
        return "cannot link the VST3 bundle: " + error.message();

    // LD_PRELOAD loads the crash-report library into every child started with these variables;
    // ardourCrash reads its report from their output.
    variables = environmentWith(
        { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "LV2_PATH" },
        { "HOME=" + folder.string(), "XDG_CONFIG_HOME=" + config.string(), "XDG_CACHE_HOME=" + cache.string(),
          "XDG_DATA_HOME=" + (folder / ".local" / "share").string(),
          "LV2_PATH=" + fs::absolute(lv2Folder).string(),
          // glibc's abort messages go to stderr, not to a terminal
          "LIBC_FATAL_STDERR_=1", "LD_PRELOAD=" + fs::absolute(crashReport).string() });

    // The scanner is a plain binary that needs Ardour's libraries.
    auto scannerEnvironment = variables;
    // Only the scanner gets Ardour's library folder; the variables kept for the steps stay without
    // it.
    scannerEnvironment.push_back("LD_LIBRARY_PATH=" + ardour.libraryFolder.string());
    const auto scan = runChild({ (ardour.libraryFolder / "ardour-vst3-scanner").string(), "-q",
                                 (folder / ".vst3" / vst3Bundle.filename()).string() },
                               scannerEnvironment, {}, stepTimeout);
    // prepare returns an empty string on success and a message on the first failure.
    if (!scan.exitedCleanly())
        return "Ardour's VST3 scanner failed on the bundle:\n" + scan.transcript();
    return {};
}

SessionSteps::SessionSteps(const Installation& ardourToUse, const Home& homeToUse, fs::path stepScript,
                           fs::path session, std::string name, int secondsToExport,
                           std::vector<std::string> binariesOfZelto)
    : ardour(ardourToUse)
    , home(homeToUse)
    , script(std::move(stepScript))
    , sessionFolder(std::move(session))
    , sessionName(std::move(name))
    , exportSeconds(secondsToExport)
    , zeltoBinaries(std::move(binariesOfZelto))
{
}

fs::path SessionSteps::exportFile(const std::string& label) const
{
    // For example, label "mid" gives <session>/export-out/mid.wav.
    return sessionFolder / "export-out" / (label + ".wav");
}

ChildRun SessionSteps::runExporting(const std::string& step, const std::string& label,
                                    const std::vector<std::string>& options)
{
    return runWithRetries(step, options, Ending::afterExport, label);
}

ChildRun SessionSteps::runClosing()
{
    // Closing has no label, so a closing run is never checked for stray samples or a hung export.
    return runWithRetries("close", {}, Ending::afterClosing, {});
}

ChildRun SessionSteps::runOnce(const std::string& step, const fs::path& folder,
                               const std::vector<std::string>& options, Ending ending) const
{
    // "--" keeps Ardour from reading the script's arguments as options of its own.
    std::vector<std::string> arguments{ ardour.luaRunner,
                                        "--",
                                        script.string(),
                                        step,
                                        folder.string(),
                                        sessionName,
                                        "export=" + std::to_string(exportSeconds) };
    arguments.insert(arguments.end(), options.begin(), options.end());
    // An export step counts as done when run.stopped is set; a closing step needs a clean exit and
    // "session closed" in its output.
    return runChild(arguments, home.environment(), ending == Ending::afterExport ? "step done" : "",
                    stepTimeout);
}

std::string SessionSteps::controlWithoutZelto(const std::string& step, const fs::path& before,
                                              const std::vector<std::string>& options, Ending ending) const
{
    // The snapshot exists only when the session existed before the step, so a step that creates
    // the session has no control.
    if (!fs::exists(before))
        return "the step has no Zelto to take out";
    // The control runs on a copy named "<session>.control", leaving the session and its snapshot
    // untouched; the copy is removed whatever the outcome.
    const auto folder = fs::path(sessionFolder.string() + ".control");
    std::error_code error;
    fs::remove_all(folder, error);
    fs::copy(before, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    auto controlOptions = options;
    controlOptions.push_back("zelto=none");
    const auto run = runOnce(step, folder, controlOptions, ending);
    // This is the same done rule that runWithRetries applies.
    const bool done =
        ending == Ending::afterExport ? run.stopped : run.exitedCleanly() && run.printed("session closed");
    fs::remove_all(folder, error);
    if (done)
        return "the same step without Zelto in the chain ran to its end";
    const auto crash = ardourCrash(run);
    return crash.empty() ? "the same step without Zelto in the chain failed:\n" + run.transcript()
                         : "the same step without Zelto in the chain crashed too (" + crash + ")";
}

std::string SessionSteps::ardourCrash(const ChildRun& run) const
{
    const auto report = crashReport(run);
    if (report.empty())
        return {};
    // A frame naming a Zelto binary as "/<binary>(" makes the crash Zelto's, so it returns empty
    // and the step is not retried; e.g. ".../Zelto.so(+0x1234)" matches the binary "Zelto.so".
    for (const auto& frame : report)
        for (const auto& binary : zeltoBinaries)
            if (frame.find("/" + binary + "(") != std::string::npos)
                return {};

    std::string ending;
    // Only SIGSEGV, SIGBUS, or SIGABRT with a heap-damage line count; with SIGABRT the last such
    // line wins, and any other signal gives empty.
    if (run.signal == SIGSEGV)
        ending = "segmentation fault";
    else if (run.signal == SIGBUS)
        ending = "bus error";
    else if (run.signal == SIGABRT)
        for (const auto& line : run.lines)
            if (isHeapDamageMessage(line))
                ending = line;
    if (ending.empty())
        return {};
    // The result reads like "segmentation fault, <rest of header>, at <first frame outside libc>".
    return ending + ", " + report.front().substr(std::string("crash report: ").size()) + ", at " +
           firstFrameOutsideLibc(report);
}

std::string SessionSteps::strayExportSamples(const std::string& label) const
{
    const auto audio = ExportedAudio::read(exportFile(label));
    // An export that cannot be read reports no stray samples.
    if (!audio)
        return {};
    int count = 0;
    std::string first;
    for (int channel = 0; channel < audio->samples.getNumChannels(); ++channel)
        for (int i = 0; i < audio->samples.getNumSamples(); ++i)
        {
            const float value = audio->samples.getSample(channel, i);
            // A sample is stray when it is not finite or its magnitude is 1.0 or more; 1.0 counts,
            // 0.999 does not. The count covers all channels.
            if (std::isfinite(value) && std::abs(value) < 1.0f)
                continue;
            if (count++ == 0)
                first = std::to_string(value) + " at sample " + std::to_string(i) + " of channel " +
                        std::to_string(channel);
        }
    return count == 0 ? std::string()
                      : std::to_string(count) + " stray samples in " + label + ", the first " + first;
}

ChildRun SessionSteps::runWithRetries(const std::string& step, const std::vector<std::string>& options,
                                      Ending ending, const std::string& label)
{
    // The session as the step found it, to start again from.
    const auto before = fs::path(sessionFolder.string() + ".before-" + step);
    std::error_code error;
    fs::remove_all(before, error);
    const bool sessionExisted = fs::exists(sessionFolder);
    if (sessionExisted)
        fs::copy(sessionFolder, before, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

    for (int attempt = 1;; ++attempt)
    {
        auto run = runOnce(step, sessionFolder, options, ending);
        const bool done = ending == Ending::afterExport
                              ? run.stopped
                              : run.exitedCleanly() && run.printed("session closed");
        // A crash is looked for only in a run that did not finish, and stray samples only in an
        // export that did.
        const auto crash = done ? std::string() : ardourCrash(run);
        const auto stray = done && ending == Ending::afterExport ? strayExportSamples(label) : std::string();
        // The damaged heap can also leave the export waiting for ever, with no stack to show.
        const bool hungInExport = !done && run.timedOut && !label.empty() &&
                                  run.printed("exporting " + label) && !run.printed("exported " + label);
        // The first clean run is returned; on the last attempt the run is returned whatever it
        // shows.
        if ((crash.empty() && stray.empty() && !hungInExport) || attempt == attempts)
            return run;

        std::cout << "[ ARDOUR   ] " << step << ": "
                  << (!crash.empty() ? "Ardour crashed (" + crash + "), with no frame in Zelto"
                      : hungInExport ? "Ardour's export of " + label + " never ended"
                                     : "Ardour's export holds " + stray)
                  << "; control: " << controlWithoutZelto(step, before, options, ending)
                  << "; running the step again (attempt " << attempt + 1 << " of " << attempts << ")"
                  << std::endl;
        // The session is restored from the snapshot before the next attempt; if it did not exist,
        // it is only removed, so the step starts fresh.
        fs::remove_all(sessionFolder, error);
        if (sessionExisted)
            fs::copy(before, sessionFolder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}
} // namespace ardour
