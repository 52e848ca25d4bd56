#pragma once

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/** The LV2 state: what the plug-in keeps beside the host's port values.

    Every setting is a control port, and the host saves those. What a port cannot hold is a value
    the plug-in took from elsewhere and the host was never told of: the settings of a session
    saved by the builds before the parameters were ports (LegacyLv2State), which a host that
    saves with lilv would otherwise drop at its next save. save() stores those values under one
    key, written at every save, also when it holds none; its presence marks a state written by
    this build, whose port values then count over anything an older build left in it (Carla keeps
    every key it ever restored, and hands the old ones back at every load). */
namespace Lv2SavedState
{
/** (control port, value) pairs, in port order. */
using Values = std::vector<std::pair<std::uint32_t, float>>;

/** The key: "<stereo plug-in URI>:HeldValues", for both plug-ins, as the older builds' keys. */
std::string heldValuesKey();

/** The values a state sets beside its port values: the held values stored by save() when the
    state has them, otherwise what an older build saved. Values are as stored: the caller keeps
    them within range. */
Values retrieve(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, const LV2_URID_Map& map);

/** Stores `held`, the values in use that the host's ports do not hold. */
LV2_State_Status store(LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_URID_Map& map,
                       const Values& held);

/** The stored text: "symbol=value" pairs separated by spaces, each value the shortest decimal
    that reads back as the same float ("hpFreq=90 lsGain=-4.5"). */
std::string format(const Values& values);

/** The values of such a text; a pair with an unknown symbol or no number is left out. */
Values parse(std::string_view text);
} // namespace Lv2SavedState
