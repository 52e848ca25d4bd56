/*
 * Plays a host for LV2 state tests: it hands out URIDs through an LV2_URID_Map and keeps saved
 * properties as key URID to (type URID, bytes). Tests fill it through store or storeText and
 * inspect it through text and holds. The plug-in writes into it through storeCallback and reads
 * back through retrieve, with this object as the handle.
 */
#pragma once

#include "lv2/Lv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test
{
/** A host's URID map and one saved LV2 state: key -> (type, bytes), as a host keeps it. */
struct FakeLv2State
{
    std::map<std::string, LV2_URID> urids;
    std::map<LV2_URID, std::pair<LV2_URID, std::vector<char>>> properties;
    LV2_URID_Map map{ this, [](LV2_URID_Map_Handle handle, const char* uri)
                      {
                          auto& known = static_cast<FakeLv2State*>(handle)->urids;
                          // emplace leaves a known URI as it was, so each URI keeps the id from
                          // when it was first seen: the first is 1, the next 2, and 0 is never
                          // given.
                          return known.emplace(uri, static_cast<LV2_URID>(known.size() + 1)).first->second;
                      } };

    // Looking a key up maps it too, so text() and holds() give an unknown key a new URID as a side
    // effect.
    LV2_URID urid(const std::string& uri) { return map.map(map.handle, uri.c_str()); }

    void store(const std::string& key, const std::string& type, const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const char*>(data);
        properties[urid(key)] = { urid(type), std::vector<char>(bytes, bytes + size) };
    }

    /** A text as the plug-in stores one: an atom:String with its terminating zero. */
    void storeText(const std::string& key, const std::string& text)
    {
        store(key, LV2_ATOM__String, text.c_str(), text.size() + 1);
    }

    /** The stored text under this key, or nothing. */
    std::string text(const std::string& key)
    {
        const auto found = properties.find(urid(key));
        // The std::string is built up to the first zero byte, which is why storeText stores the
        // terminating zero.
        return found == properties.end() ? std::string() : std::string(found->second.second.data());
    }

    bool holds(const std::string& key) { return properties.count(urid(key)) != 0; }

    static LV2_State_Status storeCallback(LV2_State_Handle handle, std::uint32_t key, const void* value,
                                          std::size_t size, std::uint32_t type, std::uint32_t)
    {
        const auto* bytes = static_cast<const char*>(value);
        // A second store under the same key replaces the first; the flags are ignored.
        static_cast<FakeLv2State*>(handle)->properties[key] = { type,
                                                                std::vector<char>(bytes, bytes + size) };
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                                std::uint32_t* type, std::uint32_t* flags)
    {
        auto& properties = static_cast<FakeLv2State*>(handle)->properties;
        const auto found = properties.find(key);
        if (found == properties.end())
            return nullptr;
        *size = found->second.second.size();
        *type = found->second.first;
        *flags = 0;
        // The pointer goes into the stored vector and stays valid until that property is replaced
        // or cleared.
        return found->second.second.data();
    }

    /** (symbol, value) of (port, value) pairs. */
    template <typename Pairs>
    static std::map<std::string, float> bySymbol(const Pairs& pairs)
    {
        std::map<std::string, float> byId;
        // If two ports share a symbol, the later value wins.
        for (const auto& [port, value] : pairs)
            byId[Lv2Ports::controls()[port].symbol.toStdString()] = value;
        return byId;
    }
};
} // namespace test
