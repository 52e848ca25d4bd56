#pragma once

#include "PluginProcessor.h"

#include <string>

namespace Listing
{
/** The --list text: the factory presets with what each sets, then every parameter with its
    range, default and unit, read from the processor itself so it cannot drift from the plug-in. */
std::string describe(ZeltoProcessor& processor);
} // namespace Listing
