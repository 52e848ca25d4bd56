#pragma once

#include "RenderOptions.h"

#include <string>
#include <vector>

namespace CommandLine
{
constexpr int minBlockSize = 1;
constexpr int maxBlockSize = 65536;

/** Reads the arguments (without the program name). Throws RenderError with ExitCode::badUsage
    for an unknown option, a missing or malformed value, or the wrong number of file names. */
RenderOptions parse(const std::vector<std::string>& arguments);

/** The --help text. */
std::string usage();
} // namespace CommandLine
