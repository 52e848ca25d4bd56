/*
 * Turns a state saved under the older LV2 keys into a list of port and value pairs. A stored
 * program number gives that factory preset's values. Failing that, a stored base64 text is decoded
 * and read as a state tree, one child per parameter id. Any step that fails gives an empty list,
 * so the caller can treat it as no state.
 */
#include "LegacyLv2State.h"

#include "Lv2Ports.h"
#include "Presets.h"
#include "state/StateTree.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LegacyLv2State
{
namespace
{
using Values = std::vector<std::pair<std::uint32_t, float>>;

Values programValues(std::int32_t program)
{
    const auto& presets = Presets::getFactoryPresets();
    // A negative or too-large program number gives an empty list, as if nothing had been saved.
    if (program < 0 || static_cast<std::size_t>(program) >= presets.size())
        return {};

    Values values;
    for (const auto& [id, value] : presets[static_cast<std::size_t>(program)].values)
        if (const auto port = Lv2Ports::indexOf(id); port < Lv2Ports::numParameters)
            values.emplace_back(port, value);
    return values;
}

// As the other formats restore a saved block: a parameter that the block leaves out, or saves
// as something other than a finite number, keeps its value; one saved without a value goes
// back to its default.
Values blockValues(const juce::String& base64)
{
    juce::MemoryBlock block;
    // Text that is not valid base64, or a block that holds no readable tree, gives an empty list.
    if (!block.fromBase64Encoding(base64))
        return {};

    const auto tree = StateRestore::readTree(block.getData(), block.getSize());
    if (!tree.isValid())
        return {};

    Values values;
    const auto& controls = Lv2Ports::controls();
    for (std::uint32_t port = 0; port < Lv2Ports::numParameters; ++port)
    {
        // The port's id is the entry of Params::allIds at the same index, so the loop relies on
        // ports and ids being in the same order.
        const auto child = tree.getChildWithProperty("id", juce::String(Params::allIds[port]));
        if (!child.isValid())
            continue;

        if (!child.hasProperty("value"))
        {
            values.emplace_back(port, controls[port].defaultValue);
            continue;
        }

        const auto value = static_cast<double>(child["value"]);
        // NaN and infinities are left out, so that port keeps whatever value it holds.
        if (std::isfinite(value))
            values.emplace_back(port, static_cast<float>(value));
    }
    return values;
}
} // namespace

Values retrieveValues(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, const LV2_URID_Map& map)
{
    const auto urid = [&map](const char* uri) { return map.map(map.handle, uri); };
    const juce::String prefix = juce::String(Lv2Ports::stereoUri) + ":";

    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;

    // The program key is tried first and wins over the text whenever it holds a 32-bit atom Int.
    const void* program = retrieve(handle, urid((prefix + "Program").toRawUTF8()), &size, &type, &flags);
    if (program != nullptr && type == urid(LV2_ATOM__Int) && size == sizeof(std::int32_t))
    {
        std::int32_t number = 0;
        std::memcpy(&number, program, sizeof number);
        return programValues(number);
    }

    const void* text = retrieve(handle, urid((prefix + "StateString").toRawUTF8()), &size, &type, &flags);
    if (text == nullptr || type != urid(LV2_ATOM__String) || size == 0)
        return {};

    // The saved text ends with its terminating zero; a damaged one may not.
    const auto* characters = static_cast<const char*>(text);
    // Length stops at the first zero or at size, whichever comes first: with size 10 and a zero at
    // offset 9 it is 9; with no zero at all it is 10, so the read never passes the retrieved
    // bytes.
    const auto length = static_cast<std::size_t>(std::find(characters, characters + size, '\0') - characters);
    return blockValues(juce::String::fromUTF8(characters, static_cast<int>(length)));
}
} // namespace LegacyLv2State
