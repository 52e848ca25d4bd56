// The LV2 UI's entry point: the editor in the host's window or in one of its own, on the host's UI
// thread.

#include "HostDrivenMessages.h"
#include "Lv2EditorUi.h"
#include "Lv2Features.h"
#include "Lv2InstanceView.h"
#include "Lv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>

namespace
{
struct UiHandle
{
    juce::SharedResourcePointer<HostDrivenMessages> messages;
    std::unique_ptr<Lv2EditorUi> ui;
};

/** The desktop's scale that the host passes in the UI's options (ui:scaleFactor), or 0. */
float scaleFactorOf(const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(Lv2Features::find(features, LV2_URID__map));
    const auto* options =
        static_cast<const LV2_Options_Option*>(Lv2Features::find(features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr)
        return 0.0f;

    const auto scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const auto floatType = map->map(map->handle, LV2_ATOM__Float);
    for (auto* option = options; option->key != 0; ++option)
        if (option->key == scaleFactor && option->type == floatType && option->size == sizeof(float) &&
            option->value != nullptr)
        {
            float scale = 0.0f;
            std::memcpy(&scale, option->value, sizeof scale);
            return std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
        }
    return 0.0f;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    Lv2EditorUi::HostFeatures host;
    host.write = write;
    host.controller = controller;
    host.parentWindow = const_cast<void*>(Lv2Features::find(features, LV2_UI__parent));
    host.resize = static_cast<const LV2UI_Resize*>(Lv2Features::find(features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*>(Lv2Features::find(features, LV2_UI__touch));
    host.scaleFactor = scaleFactorOf(features);
    host.map = static_cast<const LV2_URID_Map*>(Lv2Features::find(features, LV2_URID__map));

    // The UI knows the ports of our two plug-ins, and of no other.
    const bool stereo = pluginUri != nullptr && std::strcmp(pluginUri, Lv2Ports::stereoUri) == 0;
    const bool mono = pluginUri != nullptr && std::strcmp(pluginUri, Lv2Ports::monoUri) == 0;
    if (!stereo && !mono)
        return nullptr;
    host.channels = mono ? 1 : 2;
    host.instance = static_cast<const Lv2InstanceView*>(Lv2Features::find(features, LV2_INSTANCE_ACCESS_URI));

    // Without a parent window the UI opens a window of its own, which the host shows and hides.
    if (widget == nullptr)
        return nullptr;

    auto handle = std::make_unique<UiHandle>();
    handle->ui = std::make_unique<Lv2EditorUi>(host);
    *widget = handle->ui->getWidget();
    return handle.release();
}

void cleanup(LV2UI_Handle handle)
{
    delete static_cast<UiHandle*>(handle);
}

// A host that calls these without a UI (one whose instantiate failed) gets nothing done.
void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format,
               const void* data)
{
    if (handle != nullptr)
        static_cast<UiHandle*>(handle)->ui->portEvent(port, size, format, data);
}

// Non-zero: the UI is closed (its own window, closed by the user), and the host may drop it.
int idle(LV2UI_Handle handle)
{
    if (handle == nullptr)
        return 1;
    auto& ui = *static_cast<UiHandle*>(handle);
    ui.messages->dispatchPending();
    return ui.ui->closedByUser() ? 1 : 0;
}

int show(LV2UI_Handle handle)
{
    if (handle == nullptr)
        return 1;
    static_cast<UiHandle*>(handle)->ui->show();
    return 0;
}

int hide(LV2UI_Handle handle)
{
    if (handle == nullptr)
        return 1;
    static_cast<UiHandle*>(handle)->ui->hide();
    return 0;
}

// As extension data the host passes the UI's handle, not a feature's.
int hostResized(LV2UI_Feature_Handle handle, int width, int height)
{
    if (handle == nullptr || width <= 0 || height <= 0)
        return 1;
    static_cast<UiHandle*>(handle)->ui->hostResized(width, height);
    return 0;
}

const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface{ idle };
    static const LV2UI_Show_Interface showInterface{ show, hide };
    static const LV2UI_Resize resize{ nullptr, hostResized };
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    if (std::strcmp(uri, LV2_UI__showInterface) == 0)
        return &showInterface;
    if (std::strcmp(uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}

const LV2UI_Descriptor descriptor{ Lv2Ports::uiUri, instantiate, cleanup, portEvent, extensionData };
} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
