// The Standalone app's first step on Linux, before JUCE's own main runs. JUCE opens the X display
// without checking that it could, and without one the app ends in a segmentation fault with no
// word: a user who starts it over ssh or from a script learns nothing. Here --help and --version
// answer without a display, and a display that cannot be opened is named in one line.
//
// glibc hands the program's arguments to the initialisers of the executable, so this runs with
// them before any of JUCE's code.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr const char* usage =
    "Usage: zelto [--help | --version]\n"
    "Opens the Zelto equalizer in a window of its own and runs the chosen audio input\n"
    "through it to the chosen output; the window's Options button chooses the devices.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

/** Why the display cannot be opened, or an empty text if it can. Asks libX11, loaded at run time
    as JUCE loads it. */
std::string whyTheDisplayWillNotOpen(const char* name)
{
    if (name == nullptr || *name == '\0')
        return "DISPLAY is not set; zelto needs a graphical session (or ssh -X)";

    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return "libX11.so.6 cannot be loaded";

    using OpenDisplay = void* (*)(const char*);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    if (open == nullptr)
        return "libX11.so.6 has no XOpenDisplay";

    // The connection stays open for the life of the app, and so does the library. An X server
    // that has no other client resets when the last one leaves, and JUCE's own connection,
    // made a moment later, would then fail.
    if (open(name) == nullptr)
        return std::string("cannot open display \"") + name + "\": no X server answers there";
    return {};
}

[[gnu::constructor]] void checkBeforeJuceStarts(int argc, char** argv, char**)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(usage, stdout);
            std::exit(EXIT_SUCCESS);
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("zelto %s\n", ZELTO_VERSION);
            std::exit(EXIT_SUCCESS);
        }
    }

    const auto why = whyTheDisplayWillNotOpen(std::getenv("DISPLAY"));
    if (!why.empty())
    {
        std::fprintf(stderr, "zelto: %s\n", why.c_str());
        std::exit(EXIT_FAILURE);
    }
}
} // namespace
