/*
 * Answers a UI's spectrum request by copying the ring's newest samples not yet sent into a buffer
 * the instance keeps, then forging them as one reply into the host's sequence buffer.
 */
#include "SpectrumPort.h"

#include <algorithm>

SpectrumPort::SpectrumPort(const LV2_URID_Map* map)
{
    if (map == nullptr)
        return;
    urids.emplace(*map);
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
    samples.resize(SpectrumMessages::maxSamples);
}

bool SpectrumPort::reply(const AnalyzerRing& ring, double sampleRate) noexcept
{
    const auto capacity = replies->atom.size;
    const auto room = SpectrumMessages::samplesThatFit(capacity);
    if (room == 0)
        return false;

    // This thread is the ring's writer: its count holds still while the samples are copied.
    const auto written = ring.writeCount.load(std::memory_order_relaxed);
    // E.g. 5000 written and 1000 replied leaves 4000 new, cut to 2048 by maxSamples, or fewer when
    // the buffer has less room.
    const auto count = std::min({ written - repliedUpTo, SpectrumMessages::maxSamples, room });
    ring.copyNewest(samples.data(), count);
    repliedUpTo = written;

    // atom.size counts only the body, so the header is added to give the forge the whole buffer.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(replies), sizeof(LV2_Atom) + capacity);
    SpectrumMessages::forgeReply(forge, *urids, samples.data(), count, sampleRate);
    return true;
}
