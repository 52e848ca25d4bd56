/*
 * Turns the values in use that the host's ports do not hold into one text and back, stored under a
 * single state key. store() formats the (port, value) pairs as space-separated "symbol=value" text
 * and stores it, terminating zero included, as a portable plain atom String. retrieve() reads that
 * key and parses the text. When the key is absent it falls back to an older build's state, and
 * when the stored type is wrong it returns nothing.
 */
#include "Lv2SavedState.h"

#include "LegacyLv2State.h"
#include "Lv2Ports.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Lv2SavedState
{
std::string heldValuesKey()
{
    return std::string(Lv2Ports::stereoUri) + ":HeldValues";
}

std::string format(const Values& values)
{
    std::string text;
    for (const auto& [port, value] : values)
    {
        // The host's enabled switch and any port past it are not parameters, so they are never
        // written.
        if (port >= Lv2Ports::numParameters)
            continue;
        char number[32]{};
        // With no format given, to_chars writes the shortest text that reads back as the same
        // float, and that fits easily in 32 characters.
        const auto written = std::to_chars(std::begin(number), std::end(number), value);
        if (!text.empty())
            text += ' ';
        text += Lv2Ports::controls()[port].symbol.toStdString() + "=" + std::string(number, written.ptr);
    }
    return text;
}

Values parse(std::string_view text)
{
    Values values;
    while (!text.empty())
    {
        // With no space left, find gives npos and min turns it into the text's end, so the last
        // pair is taken whole.
        const auto end = std::min(text.find(' '), text.size());
        const auto pair = text.substr(0, end);
        // Drops the space as well; min keeps the cut within the text after the last pair. A
        // doubled space yields an empty pair, which has no '=' and is skipped.
        text.remove_prefix(std::min(end + 1, text.size()));

        const auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const auto symbol = pair.substr(0, equals);
        const auto number = pair.substr(equals + 1);
        const auto port = Lv2Ports::indexOf(juce::String(symbol.data(), symbol.size()));

        float value = 0.0f;
        const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
        // A pair counts only when its symbol names a parameter port and its whole number reads as
        // a finite float, so "hpFreq=90x" and "hpFreq=inf" are both dropped.
        if (port < Lv2Ports::numParameters && read.ec == std::errc() &&
            read.ptr == number.data() + number.size() && std::isfinite(value))
            values.emplace_back(port, value);
    }
    // Sorting the pairs puts them in port order, and duplicates of one port stay side by side.
    std::sort(values.begin(), values.end());
    return values;
}

Values retrieve(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, const LV2_URID_Map& map)
{
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const auto key = map.map(map.handle, heldValuesKey().c_str());
    const void* held = retrieve(handle, key, &size, &type, &flags);
    if (held == nullptr)
        return LegacyLv2State::retrieveValues(retrieve, handle, map);

    // A key of the wrong type means this build wrote something unreadable, so the legacy state is
    // not consulted.
    if (type != map.map(map.handle, LV2_ATOM__String))
        return {};
    // The stored text ends with its terminating zero; a damaged one may not.
    const auto* characters = static_cast<const char*>(held);
    return parse(std::string_view(
        characters, static_cast<std::size_t>(std::find(characters, characters + size, '\0') - characters)));
}

LV2_State_Status store(LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_URID_Map& map,
                       const Values& held)
{
    const auto text = format(held);
    return store(handle, map.map(map.handle, heldValuesKey().c_str()), text.c_str(), text.size() + 1,
                 map.map(map.handle, LV2_ATOM__String), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}
} // namespace Lv2SavedState
