// The LV2 UI's entry point: the editor in the host's window, on the host's UI thread.

#include "Lv2EditorUi.h"
#include "Lv2EqInstance.h"
#include "Lv2Features.h"
#include "Lv2Ports.h"
#include "ui/MessageDispatch.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace
{
/** JUCE's message thread is the host's UI thread, which runs JUCE's pending messages (timers,
    repaints, mouse events) whenever the host calls the UI's idle function. Shared by every UI
    of the process; JUCE shuts down when the last one closes. */
class HostDrivenMessages
{
public:
    HostDrivenMessages() { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }

    void dispatchPending()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        while (kiv::ui::dispatchNextMessage(true))
        {
        }
    }

private:
    juce::ScopedJuceInitialiser_GUI juce;
};

struct UiHandle
{
    juce::SharedResourcePointer<HostDrivenMessages> messages;
    std::unique_ptr<Lv2EditorUi> ui;
};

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

    // The instance is ours only if the UI was opened for one of our plug-ins.
    const bool ours =
        std::strcmp(pluginUri, Lv2Ports::stereoUri) == 0 || std::strcmp(pluginUri, Lv2Ports::monoUri) == 0;
    if (ours)
        host.instance =
            static_cast<const Lv2EqInstance*>(Lv2Features::find(features, LV2_INSTANCE_ACCESS_URI));

    if (host.parentWindow == nullptr || widget == nullptr)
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

void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format,
               const void* data)
{
    static_cast<UiHandle*>(handle)->ui->portEvent(port, size, format, data);
}

int idle(LV2UI_Handle handle)
{
    static_cast<UiHandle*>(handle)->messages->dispatchPending();
    return 0;
}

const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface{ idle };
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor descriptor{ Lv2Ports::uiUri, instantiate, cleanup, portEvent, extensionData };
} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
