#include "Lv2EqInstance.h"

#include "Lv2Ports.h"

#include <algorithm>
#include <utility>

Lv2EqInstance::Lv2EqInstance(double rate, int channelCount, int maxBlock, const LV2_URID_Map* map)
    : sampleRate(rate)
    , channels(channelCount)
    , maxBlockLength(maxBlock)
    , uridMap(map)
    , spectrumPort(map)
{
    engine.prepare(sampleRate, channels, maxBlockLength);
    for (auto& aside : inputsAside)
        aside.resize(static_cast<std::size_t>(maxBlockLength));

    if (uridMap != nullptr)
    {
        const auto urid = [this](const char* uri) { return uridMap->map(uridMap->handle, uri); };
        urids = { urid(LV2_ATOM__Sequence), urid(Lv2Ports::ardourAutomate::finalize),
                  urid(Lv2Ports::ardourAutomate::parameter), urid(Lv2Ports::ardourAutomate::value) };
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(uridMap));
    }
}

void Lv2EqInstance::connect(std::uint32_t port, void* data) noexcept
{
    const auto count = static_cast<std::uint32_t>(channels);

    if (port < Lv2Ports::numControls)
        controls.connect(port, static_cast<const float*>(data));
    else if (port < Lv2Ports::audioOutput(0, count))
        inputs[port - Lv2Ports::audioInput(0)] = static_cast<const float*>(data);
    else if (port < Lv2Ports::controlChanges(count))
        outputs[port - Lv2Ports::audioOutput(0, count)] = static_cast<float*>(data);
    else if (port == Lv2Ports::controlChanges(count))
        controlChanges = static_cast<LV2_Atom_Sequence*>(data);
    else if (port == Lv2Ports::spectrumRequests(count))
        spectrumPort.connectRequests(data);
    else if (port == Lv2Ports::spectrum(count))
        spectrumPort.connectReplies(data);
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
    takeRestoredValues();
    updateHeldValues(controls.read());
    const auto settings = controls.eqSettings();
    const bool bypassOn = controls.bypassOn();

    if (std::exchange(firstBlock, false) && controls.disabledByHost())
        engine.jumpToBypass(true);

    announceAdoptedValues();
    spectrumPort.readRequests(analyzerRing);
    processAudio(frames, settings, bypassOn);
    // After the block: a reply carries its samples too.
    spectrumPort.run(analyzerRing, sampleRate);
}

void Lv2EqInstance::processAudio(std::uint32_t frames, const kiv::EqSettings& settings,
                                 bool bypassOn) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
        if (outputs[static_cast<std::size_t>(ch)] == nullptr)
            return;

    // LV2 lets a host hand any input in any output's buffer: in place is the usual case, but an
    // input in the other channel's output would be overwritten by the first channel's copy.
    bool crossed = false;
    for (std::size_t in = 0; in < static_cast<std::size_t>(channels); ++in)
        for (std::size_t out = 0; out < static_cast<std::size_t>(channels); ++out)
            crossed = crossed || (in != out && inputs[in] != nullptr && inputs[in] == outputs[out]);

    std::uint32_t offset = 0;
    do
    {
        const auto piece = std::min(frames - offset, static_cast<std::uint32_t>(maxBlockLength));
        processPiece(offset, piece, crossed, settings, bypassOn);
        offset += piece;
    } while (offset < frames);
}

void Lv2EqInstance::processPiece(std::uint32_t offset, std::uint32_t frames, bool inputsCrossOutputs,
                                 const kiv::EqSettings& settings, bool bypassOn) noexcept
{
    std::array<const float*, 2> source{};
    for (std::size_t ch = 0; ch < static_cast<std::size_t>(channels); ++ch)
    {
        if (inputs[ch] == nullptr)
            continue;
        source[ch] = inputs[ch] + offset;
        if (inputsCrossOutputs)
            source[ch] = std::copy_n(source[ch], frames, inputsAside[ch].data()) - frames;
    }

    std::array<float*, 2> piece{};
    for (std::size_t ch = 0; ch < static_cast<std::size_t>(channels); ++ch)
    {
        piece[ch] = outputs[ch] + offset;
        if (source[ch] == nullptr)
            std::fill_n(piece[ch], frames, 0.0f);
        else if (source[ch] != piece[ch])
            std::copy_n(source[ch], frames, piece[ch]);
    }

    engine.process(piece.data(), channels, static_cast<int>(frames), channels, settings, bypassOn);
}

// A restored state replaces what the last one set: its values are adopted, and a port that the
// last state set and this one does not goes back to what the host's port holds.
void Lv2EqInstance::takeRestoredValues() noexcept
{
    StateHandover<Lv2Ports::numParameters>::Values values;
    std::uint32_t setPorts = 0;
    if (!restored.take(values, setPorts))
        return;

    for (std::uint32_t port = 0; port < Lv2Ports::numParameters; ++port)
    {
        const auto bit = 1u << port;
        if ((setPorts & bit) != 0)
        {
            controls.adopt(port, values[port]);
            heldValues[port].store(controls.value(port), std::memory_order_relaxed);
        }
        else if ((heldPorts & bit) != 0)
        {
            controls.release(port);
        }
    }
    heldPorts = setPorts;
    // So that save() finds the new values, also when the ports already hold them all.
    heldPortsForSave.store(setPorts, std::memory_order_release);

    portsToAnnounce |= setPorts;
    // Ardour may drop a block's messages while it loads a session; a few seconds of blocks is plenty.
    announcementsLeft = 1000;
}

// A held value stops being one when the host writes its port, or once the port holds it.
void Lv2EqInstance::updateHeldValues(std::uint32_t portsTheHostChanged) noexcept
{
    if (heldPorts == 0)
        return;

    auto stillHeld = heldPorts & ~portsTheHostChanged;
    for (std::uint32_t port = 0; port < Lv2Ports::numParameters; ++port)
        if (((stillHeld >> port) & 1u) != 0 && controls.portHoldsValue(port))
            stillHeld &= ~(1u << port);

    if (stillHeld != heldPorts)
    {
        heldPorts = stillHeld;
        heldPortsForSave.store(stillHeld, std::memory_order_release);
    }
}

void Lv2EqInstance::announceAdoptedValues() noexcept
{
    // lv2apply connects this port to a single float and ecasound not at all: only the capacity,
    // the first field, is read before the host is known to offer room for a sequence.
    if (controlChanges == nullptr || uridMap == nullptr ||
        controlChanges->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;

    if (portsToAnnounce == 0)
    {
        // An empty sequence: what nearly every block sends.
        controlChanges->atom = { sizeof(LV2_Atom_Sequence_Body), urids.sequence };
        controlChanges->body = { 0, 0 };
        return;
    }

    const auto capacity = controlChanges->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(controlChanges),
                              sizeof(LV2_Atom) + capacity);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);

    for (std::uint32_t port = 0; port < Lv2Ports::numParameters; ++port)
    {
        if (((portsToAnnounce >> port) & 1u) == 0)
            continue;
        if (controls.portHoldsValue(port) || announcementsLeft <= 0)
        {
            portsToAnnounce &= ~(1u << port);
            continue;
        }

        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urids.finalize);
        lv2_atom_forge_key(&forge, urids.parameter);
        lv2_atom_forge_int(&forge, static_cast<std::int32_t>(port));
        lv2_atom_forge_key(&forge, urids.value);
        lv2_atom_forge_float(&forge, controls.value(port));
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);
    --announcementsLeft;
}

LV2_State_Status Lv2EqInstance::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (uridMap == nullptr)
        return LV2_STATE_SUCCESS;

    // A state restored a moment ago that no block has taken yet is still the one to keep.
    if (restored.waiting())
        return Lv2SavedState::store(store, handle, *uridMap, lastRestored);

    Lv2SavedState::Values held;
    const auto ports = heldPortsForSave.load(std::memory_order_acquire);
    for (std::uint32_t port = 0; port < Lv2Ports::numParameters; ++port)
        if (((ports >> port) & 1u) != 0)
            held.emplace_back(port, heldValues[port].load(std::memory_order_relaxed));
    return Lv2SavedState::store(store, handle, *uridMap, held);
}

LV2_State_Status Lv2EqInstance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (uridMap == nullptr)
        return LV2_STATE_SUCCESS;

    lastRestored = Lv2SavedState::retrieve(retrieve, handle, *uridMap);
    StateHandover<Lv2Ports::numParameters>::Values values{};
    std::uint32_t setPorts = 0;
    for (const auto& [port, value] : lastRestored)
    {
        values[port] = value;
        setPorts |= 1u << port;
    }
    restored.publish(values, setPorts);
    return LV2_STATE_SUCCESS;
}
