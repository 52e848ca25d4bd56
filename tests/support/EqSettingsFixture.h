#pragma once

#include "dsp/ParametricEQ.h"

namespace test
{
/** Settings that switch all five stages on, each well inside its range. */
inline kiv::EqSettings everyStageOn()
{
    kiv::EqSettings settings;
    settings.hpFreq = 80.0f;
    settings.lsFreq = 200.0f;
    settings.lsGain = 3.0f;
    settings.bellGain = 4.0f;
    settings.hsGain = 3.0f;
    settings.lpFreq = 16000.0f;
    return settings;
}
} // namespace test
