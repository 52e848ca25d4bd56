#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>

/** The editor's spectrum for a UI that cannot reach the instance (in another process, or without
    instance access), carried by two atom ports.

    While it is open, the UI sends a request on the spectrum_requests port at the rate it draws.
    A block that brings a request ends with a reply on the spectrum port: the analyzer samples
    written since the last reply (the newest maxSamples at most) and the instance's sample rate.
    The UI adds the samples to its own analyzer ring. A block without a request leaves an empty
    sequence, so an instance whose UI is closed pays nothing for it. */
namespace SpectrumMessages
{
inline constexpr const char* requestUri = ZELTO_LV2_URI ":SpectrumRequest";
inline constexpr const char* replyUri = ZELTO_LV2_URI ":Spectrum";
inline constexpr const char* samplesUri = ZELTO_LV2_URI ":samples";
inline constexpr const char* sampleRateUri = ZELTO_LV2_URI ":sampleRate";

/** One window of the analyzer's transform: more is never drawn. */
inline constexpr std::uint32_t maxSamples = 2048;

/** A reply's bytes besides its samples, from the sequence's header to the vector's: the sequence
    (8 + 8), the event (8 + 8), the object (8), the rate (8 + 8 + 8) and the vector (8 + 8 + 8). */
inline constexpr std::uint32_t replyOverhead = 88;

/** The spectrum port's rsz:minimumSize: room for a reply of maxSamples. */
inline constexpr std::uint32_t replyBufferSize = replyOverhead + maxSamples * sizeof(float);

struct Urids
{
    explicit Urids(const LV2_URID_Map& map);

    LV2_URID request, reply, samples, sampleRate;
    LV2_URID object, vector, floatType, doubleType, sequence, eventTransfer;
};

/** What the UI writes (atom:eventTransfer): an object of the request type, with no properties. */
LV2_Atom_Object request(const Urids& urids) noexcept;

bool isRequest(const LV2_Atom& atom, const Urids& urids) noexcept;

/** How many samples a reply may carry in a sequence buffer of this capacity (the host's
    atom.size), maxSamples at most; 0 when not even an empty reply fits. */
std::uint32_t samplesThatFit(std::uint32_t capacity) noexcept;

/** Writes a reply, one event at frame 0, into the sequence the forge is set to. The caller makes
    sure it fits (samplesThatFit). */
void forgeReply(LV2_Atom_Forge& forge, const Urids& urids, const float* samples, std::uint32_t count,
                double sampleRate) noexcept;

struct Reply
{
    const float* samples = nullptr; // into the atom read
    std::uint32_t count = 0;
    double sampleRate = 0.0;
};

/** A reply's content, read from an atom of `size` bytes as a host delivers it to the UI; false for
    anything else, a reply cut short included. */
bool readReply(const LV2_Atom& atom, std::uint32_t size, const Urids& urids, Reply& reply) noexcept;
} // namespace SpectrumMessages
