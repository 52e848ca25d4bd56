#pragma once

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <utility>
#include <vector>

/** Settings as the LV2 builds made with JUCE's LV2 wrapper saved them, before the parameters
    became control ports: sessions saved then keep them in the LV2 state, under
    "<plug-in URI>:StateString" (the saved block of the other formats, in JUCE's base64), or
    under "<plug-in URI>:Program" (a program number, from that build's presets). */
namespace LegacyLv2State
{
/** The (control port, value) pairs that such a state sets, in port order; none for any other
    state. Values are as saved: the caller keeps them within range. */
std::vector<std::pair<std::uint32_t, float>> retrieveValues(LV2_State_Retrieve_Function retrieve,
                                                            LV2_State_Handle handle, const LV2_URID_Map& map);
} // namespace LegacyLv2State
