/*
 * Turns the argument list into RenderOptions in a single pass. Arguments starting with a dash are
 * options, while everything else, a lone "-" and everything after "--" are file names. Options
 * with a value accept it either after "=" or as the next argument. Flags refuse a value, and
 * --preset, --state and --save-state refuse a second use, while --set may repeat. After the pass
 * the file names are checked against the mode: help and list ignore them, rendering needs exactly
 * two, and saving state alone needs none. Every refusal goes through fail(), which throws
 * RenderError with ExitCode::badUsage.
 */
#include "CommandLine.h"

#include "RenderError.h"

#include <cerrno>
#include <cstdlib>

namespace
{
// [[noreturn]] lets parse end with a call to fail and no return statement.
[[noreturn]] void fail(const std::string& message)
{
    throw RenderError(ExitCode::badUsage, message + " (see zelto-render --help)");
}

// strtol skips leading spaces and accepts a sign, so " 256" and "+256" pass. "256k", "1e3" and the
// empty string fail the end check. errno is reset so that ERANGE can only come from this call. The
// range test runs on the long before narrowing, so --block 70000 is refused because it is above
// 65536.
int parseWholeNumber(const std::string& option, const std::string& text, int min, int max)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);

    if (text.empty() || end == nullptr || *end != '\0' || errno == ERANGE || value < min || value > max)
        fail(option + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
             ", not \"" + text + "\"");

    return static_cast<int>(value);
}

// Returns the RenderOptions member that a flag sets, so parse sets every flag through one pointer.
// Null means the name is not a flag, and parse goes on to try the options that take a value.
bool* flagNamed(const std::string& name, RenderOptions& options)
{
    if (name == "--help" || name == "-h")
        return &options.showHelp;
    if (name == "--list")
        return &options.showList;
    if (name == "--bypass")
        return &options.bypass;
    if (name == "--force" || name == "-f")
        return &options.force;
    if (name == "--quiet" || name == "-q")
        return &options.quiet;
    return nullptr;
}

/** Splits "--name=value" so that both "--block 256" and "--block=256" work. */
struct Argument
{
    std::string name;
    std::optional<std::string> attachedValue;
};

// Only arguments starting with "--" are split, and only at the first '='. So "--set=a=b" gives
// name "--set" and value "a=b", while "-f=1" stays whole and is later reported as an unknown
// option.
Argument split(const std::string& argument)
{
    const auto equals = argument.find('=');
    if (argument.rfind("--", 0) != 0 || equals == std::string::npos)
        return { argument, std::nullopt };

    return { argument.substr(0, equals), argument.substr(equals + 1) };
}
} // namespace

namespace CommandLine
{
RenderOptions parse(const std::vector<std::string>& arguments)
{
    RenderOptions options;
    std::vector<std::string> files;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& raw = arguments[i];

        // The empty check comes before raw[0], so raw[0] is only read on a non-empty string.
        if (optionsEnded || raw == "-" || raw.empty() || raw[0] != '-')
        {
            files.push_back(raw);
            continue;
        }

        if (raw == "--")
        {
            optionsEnded = true;
            continue;
        }

        const auto [name, attached] = split(raw);

        // The structured bindings are copied into the captures because a lambda cannot capture
        // them before C++20. A separate value advances i, so "--block 256" uses up both arguments.
        // The next argument is taken as the value even when it starts with a dash.
        const auto takeValue = [&, name = name, attached = attached]() -> std::string
        {
            if (attached.has_value())
                return *attached;
            if (i + 1 >= arguments.size())
                fail(name + " needs a value");
            return arguments[++i];
        };

        // Reports a repeat by checking whether the slot is already filled, so "--preset a
        // --preset=b" fails on the second use.
        const auto takeOnce = [&, name = name](std::optional<std::string>& slot)
        {
            if (slot.has_value())
                fail(name + " is given more than once");
            slot = takeValue();
        };

        const auto noValue = [name = name, attached = attached]()
        {
            if (attached.has_value())
                fail(name + " takes no value");
        };

        if (bool* flag = flagNamed(name, options))
        {
            noValue();
            *flag = true;
        }
        else if (name == "--preset")
            takeOnce(options.preset);
        else if (name == "--state")
            takeOnce(options.statePath);
        else if (name == "--save-state")
            takeOnce(options.saveStatePath);
        else if (name == "--set")
            options.settings.push_back(takeValue());
        else if (name == "--block")
            options.blockSize = parseWholeNumber(name, takeValue(), minBlockSize, maxBlockSize);
        else if (name == "--bits")
            options.bits = parseWholeNumber(name, takeValue(), 8, 32);
        else
            fail("unknown option " + name);
    }

    // Help and list return before the file count is checked, so any file names given with them are
    // ignored.
    if (options.showHelp || options.showList)
        return options;

    if (files.size() == 2)
    {
        options.inputPath = files[0];
        options.outputPath = files[1];
        return options;
    }

    // No file names and a --save-state file means the run only writes state. A single file name
    // falls through to "no OUTPUT given" even when --save-state is set.
    if (files.empty() && options.saveStatePath.has_value())
        return options;

    if (files.size() > 2)
        fail("too many file names: give one INPUT and one OUTPUT");

    fail(files.empty() ? "no INPUT and OUTPUT given" : "no OUTPUT given");
}

std::string usage()
{
    return R"(Usage: zelto-render [options] INPUT OUTPUT
  or:  zelto-render [options] --save-state FILE
  or:  zelto-render --list

Runs the Zelto equalizer over an audio file. INPUT is a mono or stereo WAV, AIFF or FLAC file at
any sample rate; OUTPUT gets the same channels and rate, in the format its extension names
(.wav, .aif, .aiff, .flac).

Options:
  --preset NAME|NUMBER  apply a factory preset (see --list)
  --set ID=VALUE        set a parameter in its own units (Hz, dB, Q; 0 or 1 for bypass),
                        after the preset; may be repeated
  --bypass              switch the plug-in's bypass on: the output is the input, unchanged
  --state FILE          restore a state saved by --save-state, before the preset and --set
  --save-state FILE     write the resulting state to FILE (with no INPUT and OUTPUT, only that)
  --block N             process in blocks of N samples (default 512)
  --bits N              output depth: WAV 8, 16, 24 or 32 (float, the default); AIFF 8, 16 or 24
                        (default 24); FLAC 16 or 24 (default 24)
  -f, --force           replace OUTPUT (and the --save-state file) if it exists
  -q, --quiet           print no summary
  --list                print the presets and the parameters with their ranges, then exit
  -h, --help            print this text, then exit

Exit status: 0 done, 1 reading or writing failed, 2 bad options or values, 3 unusable INPUT,
4 OUTPUT refused, 130 interrupted. A failed run leaves no output file behind.
)";
}
} // namespace CommandLine
