#include "Lv2EqInstance.h"

#include "LegacyLv2State.h"
#include "Lv2Ports.h"

#include <algorithm>
#include <utility>

Lv2EqInstance::Lv2EqInstance(double rate, int channelCount, int maxBlock, const LV2_URID_Map* map)
    : sampleRate(rate)
    , channels(channelCount)
    , maxBlockLength(maxBlock)
    , uridMap(map)
{
    engine.prepare(sampleRate, channels, maxBlockLength);
}

void Lv2EqInstance::connect(std::uint32_t port, void* data) noexcept
{
    const auto count = static_cast<std::uint32_t>(channels);

    if (port < Lv2Ports::numControls)
        controls.connect(port, static_cast<const float*>(data));
    else if (port < Lv2Ports::audioOutput(0, count))
        inputs[port - Lv2Ports::audioInput(0)] = static_cast<const float*>(data);
    else if (port < Lv2Ports::numPorts(count))
        outputs[port - Lv2Ports::audioOutput(0, count)] = static_cast<float*>(data);
}

void Lv2EqInstance::activate()
{
    engine.prepare(sampleRate, channels, maxBlockLength);
    firstBlock = true;
}

// Audio thread: no locks, no allocation, no system calls. A block longer than the engine was
// prepared for goes through in pieces, which gives the very samples one long block would.
void Lv2EqInstance::run(std::uint32_t frames) noexcept
{
    controls.read();
    const auto settings = controls.eqSettings();
    const bool bypassOn = controls.bypassOn();

    if (std::exchange(firstBlock, false) && controls.disabledByHost())
        engine.jumpToBypass(true);

    for (int ch = 0; ch < channels; ++ch)
        if (outputs[static_cast<std::size_t>(ch)] == nullptr)
            return;

    std::uint32_t offset = 0;
    do
    {
        const auto piece = std::min(frames - offset, static_cast<std::uint32_t>(maxBlockLength));
        processPiece(offset, piece, settings, bypassOn);
        offset += piece;
    } while (offset < frames);
}

void Lv2EqInstance::processPiece(std::uint32_t offset, std::uint32_t frames, const kiv::EqSettings& settings,
                                 bool bypassOn) noexcept
{
    std::array<float*, 2> piece{};
    for (std::size_t ch = 0; ch < static_cast<std::size_t>(channels); ++ch)
    {
        piece[ch] = outputs[ch] + offset;
        if (inputs[ch] == nullptr)
            std::fill_n(piece[ch], frames, 0.0f);
        else if (inputs[ch] != outputs[ch])
            std::copy_n(inputs[ch] + offset, frames, piece[ch]);
    }

    block.setDataToReferTo(piece.data(), channels, static_cast<int>(frames));
    engine.process(block, channels, settings, bypassOn);
}

LV2_State_Status Lv2EqInstance::save(LV2_State_Store_Function, LV2_State_Handle)
{
    // Every setting is a control port, and hosts keep those themselves.
    return LV2_STATE_SUCCESS;
}

LV2_State_Status Lv2EqInstance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (uridMap == nullptr)
        return LV2_STATE_SUCCESS;

    for (const auto& [index, value] : LegacyLv2State::retrieveValues(retrieve, handle, *uridMap))
        controls.adopt(index, value);

    return LV2_STATE_SUCCESS;
}
