#pragma once

#include <optional>
#include <string>
#include <vector>

/** Everything the command line asks for, before any of it is checked against files or parameters. */
struct RenderOptions
{
    std::string inputPath;
    std::string outputPath;

    std::optional<std::string> preset;    // a name or a program number
    std::vector<std::string> settings;    // "ID=VALUE", applied in order after the preset
    std::optional<std::string> statePath; // restored before the preset
    std::optional<std::string> saveStatePath;
    bool bypass = false;

    int blockSize = 512;
    std::optional<int> bits;
    bool force = false;
    bool quiet = false;

    bool showHelp = false;
    bool showList = false;

    /** True when there are files to render; without them only --save-state, --list or --help can run. */
    bool rendersAudio() const { return !inputPath.empty(); }
};
