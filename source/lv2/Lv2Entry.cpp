// The LV2 plug-ins' entry point: the stereo and the mono equalizer, as LV2 hosts find them.

#include "Lv2EqInstance.h"
#include "Lv2Features.h"
#include "Lv2InstanceView.h"
#include "Lv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
/** The longest block the host announces through the options, if it does. */
int maxBlockLengthOf(const LV2_Feature* const* features, const LV2_URID_Map* map)
{
    const auto* options =
        static_cast<const LV2_Options_Option*>(Lv2Features::find(features, LV2_OPTIONS__options));
    if (options == nullptr || map == nullptr)
        return Lv2EqInstance::defaultMaxBlockLength;

    const auto maxBlock = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map->map(map->handle, LV2_ATOM__Int);
    for (auto* option = options; option->key != 0; ++option)
        if (option->key == maxBlock && option->type == intType && option->size == sizeof(std::int32_t) &&
            option->value != nullptr)
        {
            std::int32_t length = 0;
            std::memcpy(&length, option->value, sizeof length);
            // Past this a piece of the block costs more memory than it saves calls.
            constexpr std::int32_t longest = 1 << 16;
            if (length > 0)
                return std::min(length, longest);
        }

    return Lv2EqInstance::defaultMaxBlockLength;
}

/** What the host holds: the view a UI in the same process reads, and the instance. */
struct Lv2Handle final : Lv2InstanceView
{
    Lv2Handle(double rate, int channels, int maxBlockLength, const LV2_URID_Map* map)
        : Lv2InstanceView{ nullptr, rate }
        , instance(rate, channels, maxBlockLength, map)
    {
        analyzerRing = &instance.getAnalyzerRing();
    }

    Lv2EqInstance instance;
};

// The handle is the view's address, so that the UI's binary finds it without knowing the rest.
Lv2Handle& handleOf(LV2_Handle handle)
{
    return *static_cast<Lv2Handle*>(static_cast<Lv2InstanceView*>(handle));
}

Lv2EqInstance& instanceOf(LV2_Handle handle)
{
    return handleOf(handle).instance;
}

template <int channels>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features)
{
    if (!kiv::ParametricEQ::isUsableSampleRate(sampleRate))
        return nullptr;

    const auto* map = static_cast<const LV2_URID_Map*>(Lv2Features::find(features, LV2_URID__map));
    Lv2InstanceView* view =
        new (std::nothrow) Lv2Handle(sampleRate, channels, maxBlockLengthOf(features, map), map);
    return view;
}

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                           std::uint32_t, const LV2_Feature* const*)
{
    return instanceOf(handle).save(store, state);
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                              std::uint32_t, const LV2_Feature* const*)
{
    return instanceOf(handle).restore(retrieve, state);
}

const void* extensionData(const char* uri)
{
    static const LV2_State_Interface state{ saveState, restoreState };
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

template <int channels>
constexpr LV2_Descriptor descriptorFor(const char* uri)
{
    return {
        uri,
        instantiate<channels>,
        [](LV2_Handle handle, std::uint32_t port, void* data) { instanceOf(handle).connect(port, data); },
        [](LV2_Handle handle) { instanceOf(handle).activate(); },
        [](LV2_Handle handle, std::uint32_t frames) { instanceOf(handle).run(frames); },
        [](LV2_Handle) {},
        [](LV2_Handle handle) { delete &handleOf(handle); },
        extensionData,
    };
}

const LV2_Descriptor stereo = descriptorFor<2>(Lv2Ports::stereoUri);
const LV2_Descriptor mono = descriptorFor<1>(Lv2Ports::monoUri);
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
    switch (index)
    {
        case 0:
            return &stereo;
        case 1:
            return &mono;
        default:
            return nullptr;
    }
}
