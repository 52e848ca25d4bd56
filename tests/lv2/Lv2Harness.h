#pragma once

#include "FakeLv2State.h"
#include "lv2/Lv2EqInstance.h"
#include "lv2/Lv2InstanceView.h"
#include "lv2/Lv2Ports.h"

#include <array>

namespace test
{
/** An LV2 instance with its control ports connected to values the test sets, as a host's are. */
struct Lv2Harness
{
    std::array<float, Lv2Ports::numControls> controls{};
    Lv2EqInstance instance;

    explicit Lv2Harness(int channels, int maxBlockLength = Lv2EqInstance::defaultMaxBlockLength,
                        double sampleRate = 48000.0, const LV2_URID_Map* map = nullptr)
        : instance(sampleRate, channels, maxBlockLength, map)
    {
        for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
        {
            controls[i] = Lv2Ports::controls()[i].defaultValue;
            instance.connect(i, &controls[i]);
        }
        instance.activate();
    }

    /** What a UI in the same process reads of the instance, as the LV2 handle gives it. */
    Lv2InstanceView view() const { return { &instance.getAnalyzerRing(), instance.getSampleRate() }; }

    float& control(const char* symbol) { return controls.at(Lv2Ports::indexOf(symbol)); }

    float inUse(const char* symbol) const { return instance.valueInUse(Lv2Ports::indexOf(symbol)); }

    LV2_State_Status save(FakeLv2State& state)
    {
        state.properties.clear();
        return instance.save(FakeLv2State::storeCallback, &state);
    }

    LV2_State_Status restore(FakeLv2State& state) { return instance.restore(FakeLv2State::retrieve, &state); }

    /** Connects channel ch's input and output buffers; the same pointer twice is in place. */
    void connectAudio(std::uint32_t channels, std::uint32_t ch, const float* input, float* output)
    {
        instance.connect(Lv2Ports::audioInput(ch), const_cast<float*>(input));
        instance.connect(Lv2Ports::audioOutput(ch, channels), output);
    }
};
} // namespace test
