/*
 * Builds and reads the atom messages through which a UI without instance access asks for the
 * analyzer's samples and gets them back. request() is an object of the request type with no
 * properties, and isRequest() recognises it. samplesThatFit() sizes a reply for the room
 * available, and forgeReply() writes it as a sequence holding one event at frame 0. That event
 * carries the sample rate as a double and the samples as a float vector. readReply() checks and
 * reads such a reply on the UI's side.
 */
#include "SpectrumMessages.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SpectrumMessages
{
namespace
{
LV2_URID mapped(const LV2_URID_Map& map, const char* uri)
{
    return map.map(map.handle, uri);
}
} // namespace

Urids::Urids(const LV2_URID_Map& map)
    : request(mapped(map, requestUri))
    , reply(mapped(map, replyUri))
    , samples(mapped(map, samplesUri))
    , sampleRate(mapped(map, sampleRateUri))
    , object(mapped(map, LV2_ATOM__Object))
    , vector(mapped(map, LV2_ATOM__Vector))
    , floatType(mapped(map, LV2_ATOM__Float))
    , doubleType(mapped(map, LV2_ATOM__Double))
    , sequence(mapped(map, LV2_ATOM__Sequence))
    , eventTransfer(mapped(map, LV2_ATOM__eventTransfer))
{
}

LV2_Atom_Object request(const Urids& urids) noexcept
{
    // The header's size covers only the object body (id 0 and the otype), so the object carries no
    // properties.
    return { { sizeof(LV2_Atom_Object_Body), urids.object }, { 0, urids.request } };
}

bool isRequest(const LV2_Atom& atom, const Urids& urids) noexcept
{
    // The size is checked before otype is read, because the body lies past the bare atom header.
    return atom.type == urids.object && atom.size >= sizeof(LV2_Atom_Object_Body) &&
           reinterpret_cast<const LV2_Atom_Object&>(atom).body.otype == urids.request;
}

std::uint32_t samplesThatFit(std::uint32_t capacity) noexcept
{
    // Done in 64 bits so that adding the header to a large capacity cannot wrap.
    const std::uint64_t bytes = std::uint64_t{ capacity } + sizeof(LV2_Atom);
    if (bytes < replyOverhead)
        return 0;
    // An even count keeps the vector a whole number of 8-byte atom units, with no padding.
    const auto count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((bytes - replyOverhead) / sizeof(float), maxSamples));
    // Clearing the lowest bit rounds down, so room for 7 samples gives 6.
    return count & ~1u;
}

void forgeReply(LV2_Atom_Forge& forge, const Urids& urids, const float* samples, std::uint32_t count,
                double sampleRate) noexcept
{
    LV2_Atom_Forge_Frame sequence, object;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, urids.reply);
    lv2_atom_forge_key(&forge, urids.sampleRate);
    lv2_atom_forge_double(&forge, sampleRate);
    lv2_atom_forge_key(&forge, urids.samples);
    lv2_atom_forge_vector(&forge, sizeof(float), urids.floatType, count, samples);
    lv2_atom_forge_pop(&forge, &object);
    lv2_atom_forge_pop(&forge, &sequence);
}

// The atom comes from another thread or process through the host: every size in it is checked
// against the bytes that arrived before anything behind it is read.
bool readReply(const LV2_Atom& atom, std::uint32_t size, const Urids& urids, Reply& reply) noexcept
{
    // The declared atom size may not run past the bytes that arrived; subtracting is safe because
    // size already covers at least an object header.
    if (size < sizeof(LV2_Atom_Object) || atom.type != urids.object || atom.size > size - sizeof(LV2_Atom) ||
        reinterpret_cast<const LV2_Atom_Object&>(atom).body.otype != urids.reply)
        return false;

    const auto* const end = reinterpret_cast<const char*>(&atom) + sizeof(LV2_Atom) + atom.size;
    const auto* property = reinterpret_cast<const char*>(&atom) + sizeof(LV2_Atom_Object);
    Reply read;
    bool hasRate = false, hasSamples = false;
    while (property + sizeof(LV2_Atom_Property_Body) <= end)
    {
        const auto& body = *reinterpret_cast<const LV2_Atom_Property_Body*>(property);
        const auto* value = property + sizeof(LV2_Atom_Property_Body);
        // A value that runs past the end rejects the whole reply.
        if (body.value.size > static_cast<std::size_t>(end - value))
            return false;

        if (body.key == urids.sampleRate && body.value.type == urids.doubleType &&
            body.value.size == sizeof(double))
        {
            std::memcpy(&read.sampleRate, value, sizeof(double));
            hasRate = true;
        }
        else if (body.key == urids.samples && body.value.type == urids.vector &&
                 body.value.size >= sizeof(LV2_Atom_Vector_Body))
        {
            const auto& vector = *reinterpret_cast<const LV2_Atom_Vector_Body*>(value);
            if (vector.child_type != urids.floatType || vector.child_size != sizeof(float))
                return false;
            read.samples = reinterpret_cast<const float*>(value + sizeof(LV2_Atom_Vector_Body));
            read.count =
                (body.value.size - static_cast<std::uint32_t>(sizeof(LV2_Atom_Vector_Body))) / sizeof(float);
            hasSamples = true;
        }
        // Values are padded to 8-byte units, and properties with unknown keys are stepped over the
        // same way.
        property = value + lv2_atom_pad_size(body.value.size);
    }

    // Both properties must be present; if one appears twice, the later one counts. Reply is left
    // untouched on any failure.
    if (!hasRate || !hasSamples || !std::isfinite(read.sampleRate) || read.sampleRate <= 0.0 ||
        read.count > maxSamples)
        return false;
    reply = read;
    return true;
}
} // namespace SpectrumMessages
