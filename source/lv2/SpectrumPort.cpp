#include "SpectrumPort.h"

#include <algorithm>

SpectrumPort::SpectrumPort(const LV2_URID_Map* map)
{
    if (map == nullptr)
        return;
    urids.emplace(*map);
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
}

// Hosts that know nothing of atoms connect nothing, or a single float (lv2apply): a buffer's
// first field, its size, is read before anything behind it.
bool SpectrumPort::requested() const noexcept
{
    if (requests == nullptr || requests->atom.size < sizeof(LV2_Atom_Sequence_Body) ||
        requests->atom.type != urids->sequence)
        return false;

    for (const auto* event = lv2_atom_sequence_begin(&requests->body);
         !lv2_atom_sequence_is_end(&requests->body, requests->atom.size, event);
         event = lv2_atom_sequence_next(event))
        if (SpectrumMessages::isRequest(event->body, *urids))
            return true;
    return false;
}

void SpectrumPort::run(const AnalyzerRing& ring, double sampleRate) noexcept
{
    if (!urids || replies == nullptr || replies->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;

    const auto capacity = replies->atom.size;
    const auto room = SpectrumMessages::samplesThatFit(capacity);
    if (room == 0 || !requested())
    {
        replies->atom = { sizeof(LV2_Atom_Sequence_Body), urids->sequence };
        replies->body = { 0, 0 };
        return;
    }

    // This thread is the ring's writer: its count holds still while the samples are copied.
    const auto written = ring.writeCount.load(std::memory_order_relaxed);
    const auto count = std::min({ written - repliedUpTo, SpectrumMessages::maxSamples, room });
    ring.copyNewest(samples.data(), count);
    repliedUpTo = written;

    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(replies), sizeof(LV2_Atom) + capacity);
    SpectrumMessages::forgeReply(forge, *urids, samples.data(), count, sampleRate);
}
