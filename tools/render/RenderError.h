#pragma once

#include <stdexcept>
#include <string>

/** The exit status of zelto-render, one per kind of failure so that scripts can tell them apart. */
enum class ExitCode : int
{
    success = 0,
    renderFailed = 1, // reading, writing or renaming went wrong part way
    badUsage = 2,     // an option, a preset, a parameter, a value or a state file is wrong
    badInput =
        3, // the input or the --state file is missing, unreadable, of another kind, or has too many channels
    outputRefused = 4, // the output exists, is the input, or its format or depth is not one we write
    interrupted = 130, // SIGINT or SIGTERM; the partial output is removed
};

/** A failure with the message the user sees; caught in main, which exits with its code. */
struct RenderError : std::runtime_error
{
    RenderError(ExitCode codeToExitWith, const std::string& message)
        : std::runtime_error(message)
        , code(codeToExitWith)
    {
    }

    ExitCode code;
};
