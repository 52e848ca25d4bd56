#pragma once

#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <lv2/ui/ui.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Lv2EqInstance;

/** The editor as an LV2 UI, embedded in the host's window.

    The editor works on a processor of its own that never plays: its parameters are the UI's
    picture of the control ports. A knob the user turns writes its port through the host; a port
    the host changes moves the knob. When the host shares the plug-in instance (instance access),
    the spectrum follows the instance's output. */
class Lv2EditorUi : private juce::Component,
                    private juce::ComponentListener,
                    private juce::AudioProcessorParameter::Listener,
                    private juce::Timer
{
public:
    struct HostFeatures
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        void* parentWindow = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
        const Lv2EqInstance* instance = nullptr;
    };

    explicit Lv2EditorUi(const HostFeatures& host);
    ~Lv2EditorUi() override;

    /** The X11 window the host embeds. */
    LV2UI_Widget getWidget() { return reinterpret_cast<LV2UI_Widget>(getWindowHandle()); }

    /** A port's value, from the host. */
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* data);

    ZeltoEditor& getEditor() noexcept { return *editor; }

    /** The samples the editor's spectrum shows: the instance's output, when the host shares it. */
    const AnalyzerRing& getAnalyzerRing() const noexcept { return model.analyzerRing; }

private:
    void paint(juce::Graphics& g) override;
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void parameterValueChanged(int index, float normalisedValue) override;
    void parameterGestureChanged(int index, bool starting) override;
    void timerCallback() override;

    void fitToEditor();

    HostFeatures host;
    ZeltoProcessor model;
    std::unique_ptr<ZeltoEditor> editor;
    // While the host's value is being shown, the knob's change is not written back to the host.
    bool showingHostValue = false;
    std::uint32_t mirroredCount = 0;
};
