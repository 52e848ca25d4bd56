#pragma once

#include "AnalyzerRing.h"
#include "SpectrumMessages.h"

#include <optional>
#include <vector>

/** The instance's end of the spectrum ports (SpectrumMessages.h): it answers a UI's requests with
    the samples of the analyzer ring. */
class SpectrumPort
{
public:
    /** Without a URID map there are no messages: the ports are left alone. */
    explicit SpectrumPort(const LV2_URID_Map* map);

    void connectRequests(const void* data) noexcept
    {
        requests = static_cast<const LV2_Atom_Sequence*>(data);
    }
    void connectReplies(void* data) noexcept { replies = static_cast<LV2_Atom_Sequence*>(data); }

    /** Audio thread, at the start of a block: whether it brings a request. A UI that asks is
        looking at the ring, which keeps it filled (AnalyzerTapGate), this block's samples
        included. */
    void readRequests(const AnalyzerRing& ring) noexcept
    {
        replyDue = urids && requested();
        if (replyDue)
            ring.markLooked();
    }

    /** Audio thread, at the end of a block: a reply when the block brought a request, otherwise
        an empty sequence. Inline, as nearly every block only leaves the sequence empty. */
    void run(const AnalyzerRing& ring, double sampleRate) noexcept
    {
        // Hosts that know nothing of atoms connect nothing, or a single float (lv2apply): a
        // buffer's first field, its size, is read before anything behind it.
        if (replies == nullptr || !urids || replies->atom.size < sizeof(LV2_Atom_Sequence_Body))
            return;
        if (!replyDue || !reply(ring, sampleRate))
        {
            replies->atom = { sizeof(LV2_Atom_Sequence_Body), urids->sequence };
            replies->body = { 0, 0 };
        }
    }

private:
    bool requested() const noexcept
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

    /** Writes the reply; false when the host's buffer has no room for one. */
    bool reply(const AnalyzerRing& ring, double sampleRate) noexcept;

    std::optional<SpectrumMessages::Urids> urids;
    LV2_Atom_Forge forge{};
    const LV2_Atom_Sequence* requests = nullptr;
    LV2_Atom_Sequence* replies = nullptr;
    // The ring's count at the last reply: the next one starts there.
    std::uint32_t repliedUpTo = 0;
    bool replyDue = false;
    // Room for a reply's samples, apart from the instance: a UI asks seldom.
    std::vector<float> samples;
};
