/*
 * Runs a program as a child process, collects what it prints on stdout and stderr through one pipe
 * into a ChildRun line by line, and records how it ended. runChild spawns the child in a process
 * group of its own and reads until end of file, the deadline or the awaited line. In the last two
 * cases it kills the whole group, and it always reaps the child. environmentWith builds the list
 * that runChild takes as the environment, and transcript turns a finished run into failure text.
 */
#include "ChildRun.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ardour
{
namespace
{
// The pointers point into the strings' own buffers and end with the null that argv and envp need,
// so they stay valid only while the given vector lives unchanged.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

bool ChildRun::printed(const std::string& line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string ChildRun::transcript() const
{
    std::string text;
    for (const auto& line : lines)
        text += "    " + line + "\n";
    // Only one ending is reported, in this order of checks: a run that timed out is never also
    // reported as stopped.
    if (timedOut)
        text += "  -> timed out and killed\n";
    else if (stopped)
        text += "  -> stopped after its results were complete\n";
    else if (signal != 0)
        text += "  -> killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")\n";
    else
        text += "  -> exit code " + std::to_string(exitCode) + "\n";
    return text;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable(*entry);
        // The name is the text before the first '='; an entry without one is compared whole.
        const auto name = variable.substr(0, variable.find('='));
        if (std::find(removed.begin(), removed.end(), name) == removed.end())
            result.push_back(variable);
    }
    // Added entries are appended without a check, so a name that is added but not removed appears
    // twice.
    result.insert(result.end(), added.begin(), added.end());
    return result;
}

ChildRun runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                  const std::string& stopAtLine, std::chrono::seconds timeout)
{
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        run.lines.push_back(std::string("cannot create a pipe: ") + std::strerror(errno));
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // A process group of its own, so that stopping it also stops whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    auto argv = arguments;
    auto envp = environment;
    auto argvPointers = pointersTo(argv);
    auto envpPointers = pointersTo(envp);

    pid_t pid = 0;
    const int spawnError =
        posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end must be closed, or read() below would never see end of file after the
    // child exits.
    close(pipeEnds[1]);

    if (spawnError != 0)
    {
        close(pipeEnds[0]);
        run.lines.push_back("cannot start " + arguments[0] + ": " + std::strerror(spawnError));
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string pending;
    bool open = true;
    while (open && !run.stopped)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            run.timedOut = true;
            break;
        }

        pollfd watched{ pipeEnds[0], POLLIN, 0 };
        // On a poll timeout or interruption the loop goes round again, and the deadline check ends
        // it.
        if (poll(&watched, 1, static_cast<int>(left.count())) <= 0)
            continue;

        char chunk[4096];
        const auto count = read(pipeEnds[0], chunk, sizeof(chunk));
        // Zero is end of file: the child and anything it started that inherited the write end have
        // all closed it.
        if (count <= 0)
        {
            open = false;
            break;
        }

        pending.append(chunk, static_cast<size_t>(count));
        // Splits off each complete line; reading "a\nb\npar" adds a and b and keeps "par" for the
        // next chunk.
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n'))
        {
            run.lines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
            if (!stopAtLine.empty() && run.lines.back() == stopAtLine)
            {
                run.stopped = true;
                break;
            }
        }
    }
    // A last line without a newline is kept; after a stop, whatever followed the awaited line is
    // dropped.
    if (!pending.empty() && !run.stopped)
        run.lines.push_back(pending);

    if (run.stopped || run.timedOut)
        kill(-pid, SIGKILL);
    close(pipeEnds[0]);

    int status = 0;
    waitpid(pid, &status, 0);
    // After a kill the status only reflects that kill, so exitCode stays -1 and signal stays 0.
    if (!run.stopped && !run.timedOut)
    {
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    return run;
}
} // namespace ardour
