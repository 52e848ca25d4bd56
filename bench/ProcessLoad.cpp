/*
 * Reads each thread's counters from /proc/self/task on Linux, and subtracts two snapshots thread
 * by thread to give what the process used between them.
 */
#include "ProcessLoad.h"

#include <dirent.h>

#include <fstream>
#include <sstream>

namespace
{
std::string firstLineOf(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Sums the voluntary and nonvoluntary context switches. A missing file gives 0.
long contextSwitchesOf(const std::string& statusPath)
{
    std::ifstream status(statusPath);
    long total = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stol(line.substr(line.find(':') + 1));
    return total;
}
} // namespace

// An unreadable task directory gives an empty snapshot. The first schedstat field is the time on
// the CPU in nanoseconds, so 2500000000 becomes 2.5 s. Entries are keyed by the numeric thread id.
ProcessLoad ProcessLoad::now()
{
    ProcessLoad load;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return load;
    while (const dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        Thread thread;
        thread.name = firstLineOf(dir + "/comm");
        std::istringstream schedstat(firstLineOf(dir + "/schedstat"));
        double runNanoseconds = 0.0;
        schedstat >> runNanoseconds;
        thread.cpuSeconds = runNanoseconds * 1.0e-9;
        thread.wakeUps = contextSwitchesOf(dir + "/status");
        load.threads[std::stol(entry->d_name)] = thread;
    }
    closedir(tasks);
    return load;
}

// Threads that started or ended between the two snapshots are left out.
ProcessLoad ProcessLoad::since(const ProcessLoad& earlier) const
{
    ProcessLoad difference;
    for (const auto& [id, thread] : threads)
        if (const auto before = earlier.threads.find(id); before != earlier.threads.end())
            difference.threads[id] = { thread.name, thread.cpuSeconds - before->second.cpuSeconds,
                                       thread.wakeUps - before->second.wakeUps };
    return difference;
}

double ProcessLoad::cpuSeconds() const
{
    double total = 0.0;
    for (const auto& entry : threads)
        total += entry.second.cpuSeconds;
    return total;
}
