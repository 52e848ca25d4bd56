#pragma once

#include "lv2/Lv2EqInstance.h"
#include "lv2/Lv2Ports.h"
#include "lv2/SpectrumMessages.h"

#include <lv2/atom/util.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace test
{
/** A host's side of the spectrum ports: what the UI wrote goes into the request sequence of the
    next block, and each block starts with room for the plug-in's reply. */
struct SpectrumPortsHost
{
    SpectrumMessages::Urids urids;
    std::uint32_t replyCapacity;
    std::vector<std::uint64_t> requests = std::vector<std::uint64_t>(1024);
    std::vector<std::uint64_t> replies;
    // Atoms the UI wrote since the last block, each as the bytes the host copied.
    std::vector<std::vector<std::uint8_t>> fromUi;

    explicit SpectrumPortsHost(const LV2_URID_Map& map,
                               std::uint32_t capacity = SpectrumMessages::replyBufferSize - sizeof(LV2_Atom))
        : urids(map)
        , replyCapacity(capacity)
        , replies((sizeof(LV2_Atom) + capacity + 7) / 8)
    {
        prepareBlock();
    }

    void connect(Lv2EqInstance& instance, std::uint32_t channels)
    {
        instance.connect(Lv2Ports::spectrumRequests(channels), requests.data());
        instance.connect(Lv2Ports::spectrum(channels), replies.data());
    }

    /** The UI asks, as a host passes it on (write_function with atom:eventTransfer). */
    void request()
    {
        const auto atom = SpectrumMessages::request(urids);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&atom);
        fromUi.emplace_back(bytes, bytes + sizeof atom);
    }

    /** Before a block: the UI's atoms as events at frame 0, and room for the reply. */
    void prepareBlock()
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(requests.data());
        sequence->atom = { sizeof(LV2_Atom_Sequence_Body), urids.sequence };
        sequence->body = { 0, 0 };
        for (const auto& atom : fromUi)
        {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&sequence->body) +
                                                            sequence->atom.size);
            event->time.frames = 0;
            std::memcpy(&event->body, atom.data(), atom.size());
            const auto eventSize =
                static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) + atom.size() - sizeof(LV2_Atom));
            sequence->atom.size += lv2_atom_pad_size(eventSize);
        }
        fromUi.clear();

        auto* reply = reinterpret_cast<LV2_Atom*>(replies.data());
        reply->size = replyCapacity;
        reply->type = 0;
    }

    const LV2_Atom_Sequence& replySequence() const
    {
        return *reinterpret_cast<const LV2_Atom_Sequence*>(replies.data());
    }

    /** After a block: each event the plug-in wrote, with its size as a host passes it to the UI. */
    void forEachReply(const std::function<void(const LV2_Atom&, std::uint32_t size)>& deliver) const
    {
        const auto& sequence = replySequence();
        for (const auto* event = lv2_atom_sequence_begin(&sequence.body);
             !lv2_atom_sequence_is_end(&sequence.body, sequence.atom.size, event);
             event = lv2_atom_sequence_next(event))
            deliver(event->body, static_cast<std::uint32_t>(sizeof(LV2_Atom) + event->body.size));
    }
};
} // namespace test
