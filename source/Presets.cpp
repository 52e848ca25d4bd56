/*
 * Defines the factory presets that ZeltoProcessor offers as programs, built once on first call and
 * shared by every caller. Each preset lists only the parameters it sets; setCurrentProgram applies
 * the list and leaves every other parameter where it was. "De-Mud", for example, leaves the
 * shelves and the low-pass untouched.
 */
#include "Presets.h"

#include "ParameterTable.h"

namespace Presets
{

const std::vector<Preset>& getFactoryPresets()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // happen only once even when several threads call at the same time.
    static const std::vector<Preset> presets{
        { "Flat",
          { { Params::hpFreq, 20.0f },
            { Params::lsGain, 0.0f },
            { Params::bellGain, 0.0f },
            { Params::hsGain, 0.0f },
            { Params::lpFreq, 20000.0f } } },
        { "Vocal Air",
          { { Params::hpFreq, 90.0f },
            { Params::lsFreq, 120.0f },
            { Params::lsGain, -1.5f },
            { Params::bellFreq, 3000.0f },
            { Params::bellGain, 2.0f },
            { Params::bellQ, 1.2f },
            { Params::hsFreq, 10000.0f },
            { Params::hsGain, 3.5f } } },
        { "Warm Body",
          { { Params::hpFreq, 40.0f },
            { Params::lsFreq, 180.0f },
            { Params::lsGain, 2.5f },
            { Params::bellFreq, 500.0f },
            { Params::bellGain, -2.0f },
            { Params::bellQ, 1.5f },
            { Params::hsGain, 1.0f } } },
        { "De-Mud",
          { { Params::hpFreq, 60.0f },
            { Params::bellFreq, 300.0f },
            { Params::bellGain, -3.5f },
            { Params::bellQ, 1.8f } } },
        { "Bright Master",
          { { Params::lsFreq, 60.0f },
            { Params::lsGain, 1.0f },
            { Params::hsFreq, 12000.0f },
            { Params::hsGain, 2.0f },
            { Params::lpFreq, 20000.0f } } },
    };
    return presets;
}
} // namespace Presets
