#pragma once

#include "AnalyzerRing.h"
#include "SpectrumMessages.h"

#include <array>
#include <optional>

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

    /** Audio thread, at the end of a block: a reply when the block brought a request, otherwise
        an empty sequence. */
    void run(const AnalyzerRing& ring, double sampleRate) noexcept;

private:
    bool requested() const noexcept;

    std::optional<SpectrumMessages::Urids> urids;
    LV2_Atom_Forge forge{};
    const LV2_Atom_Sequence* requests = nullptr;
    LV2_Atom_Sequence* replies = nullptr;
    // The ring's count at the last reply: the next one starts there.
    std::uint32_t repliedUpTo = 0;
    std::array<float, SpectrumMessages::maxSamples> samples{};
};
