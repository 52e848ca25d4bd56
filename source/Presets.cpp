#include "Presets.h"

const std::vector<Presets::Preset>& Presets::getFactoryPresets()
{
    static const std::vector<Preset> presets{
        { "Flat",
          { { "hpFreq", 20.0f },
            { "lsGain", 0.0f },
            { "bellGain", 0.0f },
            { "hsGain", 0.0f },
            { "lpFreq", 20000.0f } } },
        { "Vocal Air",
          { { "hpFreq", 90.0f },
            { "lsFreq", 120.0f },
            { "lsGain", -1.5f },
            { "bellFreq", 3000.0f },
            { "bellGain", 2.0f },
            { "bellQ", 1.2f },
            { "hsFreq", 10000.0f },
            { "hsGain", 3.5f } } },
        { "Warm Body",
          { { "hpFreq", 40.0f },
            { "lsFreq", 180.0f },
            { "lsGain", 2.5f },
            { "bellFreq", 500.0f },
            { "bellGain", -2.0f },
            { "bellQ", 1.5f },
            { "hsGain", 1.0f } } },
        { "De-Mud",
          { { "hpFreq", 60.0f }, { "bellFreq", 300.0f }, { "bellGain", -3.5f }, { "bellQ", 1.8f } } },
        { "Bright Master",
          { { "lsFreq", 60.0f },
            { "lsGain", 1.0f },
            { "hsFreq", 12000.0f },
            { "hsGain", 2.0f },
            { "lpFreq", 20000.0f } } },
    };
    return presets;
}
