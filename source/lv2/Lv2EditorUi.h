#pragma once

#include "Lv2InstanceView.h"
#include "PluginProcessor.h"
#include "SpectrumMessages.h"
#include "editor/PluginEditor.h"

#include <lv2/ui/ui.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/** The editor as an LV2 UI: embedded in the host's window (ui:parent), or in a window of its
    own that the host shows and hides (ui:showInterface).

    The editor works on a processor of its own that never plays: its parameters are the UI's
    picture of the control ports. A knob the user turns writes its port through the host; a port
    the host changes moves the knob. The spectrum follows the instance's output: read from the
    instance when the host shares it (instance access), otherwise asked for through the ports
    (SpectrumMessages.h).

    The editor decides its size (its size menu, 100 to 200 %; the host's screen scale when the
    user has chosen none) and asks the host's window to follow (ui:resize). A host that sizes the
    UI itself gets the largest size that fits. */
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
        const Lv2InstanceView* instance = nullptr; // the host's instance access
        const LV2_URID_Map* map = nullptr;
        std::uint32_t channels = 2; // of the plug-in the UI was opened for: its ports' indices
        float scaleFactor = 0.0f;   // the host's ui:scaleFactor option; 0 when it gives none
    };

    explicit Lv2EditorUi(const HostFeatures& host);
    ~Lv2EditorUi() override;

    /** The X11 window the host embeds. */
    LV2UI_Widget getWidget() { return reinterpret_cast<LV2UI_Widget>(getWindowHandle()); }

    /** A control port's value, or a spectrum reply (atom:eventTransfer), from the host. */
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* data);

    /** Without a parent window: shows and hides the UI's own window (ui:showInterface). */
    void show();
    void hide();
    /** Whether the user closed the UI's own window since it was last shown. */
    bool closedByUser() const noexcept { return closed; }

    /** The host sizes the UI (its ui:resize): the editor takes the largest size that fits. */
    void hostResized(int width, int height);

    ZeltoEditor& getEditor() noexcept { return *editor; }

    /** The samples the editor's spectrum shows: the instance's output. */
    const AnalyzerRing& getAnalyzerRing() const noexcept { return model.analyzerRing; }

private:
    void paint(juce::Graphics& g) override;
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void parameterValueChanged(int index, float normalisedValue) override;
    void parameterGestureChanged(int index, bool starting) override;
    void timerCallback() override;
    void userTriedToCloseWindow() override;

    void fitToEditor();
    void mirrorInstanceRing();
    void takeSpectrumReply(std::uint32_t size, const void* data);

    HostFeatures host;
    // Set when the spectrum comes through the ports.
    std::optional<SpectrumMessages::Urids> spectrumUrids;
    ZeltoProcessor model;
    std::unique_ptr<ZeltoEditor> editor;
    // While the host's value is being shown, the knob's change is not written back to the host.
    bool showingHostValue = false;
    // While the host's size is being applied, it is not asked back for that size.
    bool followingHostSize = false;
    bool closed = false;
    std::uint32_t mirroredCount = 0;
};
