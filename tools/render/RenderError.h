#pragma once

#include <stdexcept>
#include <string>

/** The exit status of zelto-render, one per kind of failure so that scripts can tell them apart. */
enum class ExitCode : int
{
    success = 0,
    /** Reading, writing or renaming went wrong part way. */
    renderFailed = 1,
    /** An option, a preset, a parameter ID or a value is wrong. */
    badUsage = 2,
    /** The input or the --state file is missing, unreadable, of another kind, or has too many channels. */
    badInput = 3,
    /** The output exists, is the input, or its format or depth is not one that can be written. */
    outputRefused = 4,
    /** SIGINT or SIGTERM; the partial output is removed. */
    interrupted = 130,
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
