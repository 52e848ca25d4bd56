#pragma once

#include "Params.h"
#include "PluginProcessor.h"
#include "editor/EqDisplay.h"
#include "editor/InterfaceSizeMenu.h"
#include "ui/KivLookAndFeel.h"
#include "ui/LabeledKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The plug-in's 860 x 520 window: header with title, preset selector and bypass button, the
    response display, and a row of nine knobs.

    The user can have it drawn larger, from 100 % to 200 % (the "Interface size" menu on a
    right-click). The layout stays in the 860 x 520 design; the window grows by the factor, and
    its own painting and every child are drawn through one scale transform, so everything is
    drawn at the higher resolution and hit where it is drawn. A host's own content scale sits on
    top of that, as JUCE's transform of the editor itself. */
class ZeltoEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZeltoEditor(ZeltoProcessor& p);
    ~ZeltoEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void setScaleFactor(float newScale) override;
    void parentHierarchyChanged() override;

    /** Draws the window at `percent` of its design size, or at the largest smaller size that fits
        the screen. Only the menu's choice is remembered for later windows; this is not. */
    void setInterfaceSize(int percent);
    /** The size the window is drawn at, in percent. */
    int getInterfaceSize() const noexcept { return appliedSize; }

    static constexpr int windowWidth = 860;
    static constexpr int windowHeight = 520;

private:
    ZeltoProcessor& processorRef;
    // Declared before every child so that it outlives them all.
    kiv::ui::KivLookAndFeel lookAndFeel;
    std::array<std::unique_ptr<kiv::ui::LabeledKnob>, Params::numFilterParameters> knobs;
    std::unique_ptr<EqDisplay> eqDisplay;
    juce::ComboBox presetBox{ juce::String() };
    juce::TextButton bypassButton{ "BYPASS" };
    // After the button, so that it is destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    int wantedSize;  // the user's choice, in percent
    int appliedSize; // what the screen allows of it
    InterfaceSizeMenu sizeMenu;

    float drawingScale() const noexcept { return static_cast<float>(appliedSize) / 100.0f; }
    bool fitsOnScreen(int percent) const;
    juce::Point<int> windowDecoration() const;
    void keepStandaloneWindowOnScreen();
    void applyInterfaceSize();
    void applyInterfaceSizeSoon();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZeltoEditor)
};
