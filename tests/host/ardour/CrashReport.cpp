// Preloaded into Ardour's processes by the test (LD_PRELOAD): when one of them crashes, it writes
// the crashing thread's stack, one frame a line with the binary it lies in, to stderr before the
// process dies as it would have. The test reads it to tell a crash inside Zelto from one inside
// Ardour. Only async-signal-tolerant calls: no allocation, no stdio.

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

namespace
{
void write(const char* text)
{
    if (::write(STDERR_FILENO, text, std::strlen(text)) < 0)
        return;
}

void report(int signal)
{
    char thread[32] = "?";
    pthread_getname_np(pthread_self(), thread, sizeof(thread));
    write("crash report: ");
    write(strsignal(signal));
    write(" in thread ");
    write(thread);
    write("\n");

    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    write("crash report end\n");

    // Die of the same signal, as without the report.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

[[gnu::constructor]] void install()
{
    // backtrace() loads libgcc on first use; do that now rather than inside a crash.
    void* frame = nullptr;
    backtrace(&frame, 1);

    for (const int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
        std::signal(signal, report);
}
} // namespace
