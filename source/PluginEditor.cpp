/*
 * Builds the plug-in window and lays it out from the top down: a painted title block, with the
 * preset box and bypass button beside it, then the response display, then a row of nine knobs. The
 * constructor makes every child under the window's own look-and-feel, and resized() places them.
 * The preset box and bypass button talk to the processor: a choice in the box calls
 * setCurrentProgram, and the button is tied to the bypass parameter by an attachment.
 */
#include "PluginEditor.h"

#include "Params.h"
#include "Presets.h"
#include "ui/Theme.h"

namespace
{
struct KnobEntry
{
    const char* paramID;
    const char* caption;
};

// The table's order is the knobs' left-to-right order, and the constructor indexes it and the
// knobs array with the same i, so both must hold nine entries.
constexpr std::array<KnobEntry, 9> knobTable{ { { Params::hpFreq, "HP" },
                                                { Params::lsFreq, "LOW F" },
                                                { Params::lsGain, "LOW G" },
                                                { Params::bellFreq, "MID F" },
                                                { Params::bellGain, "MID G" },
                                                { Params::bellQ, "MID Q" },
                                                { Params::hsFreq, "HIGH F" },
                                                { Params::hsGain, "HIGH G" },
                                                { Params::lpFreq, "LP" } } };
} // namespace

ZeltoEditor::ZeltoEditor(ZeltoProcessor& p)
    : juce::AudioProcessorEditor(p)
    , processorRef(p)
{
    setLookAndFeel(&lookAndFeel);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i] = std::make_unique<kiv::ui::LabeledKnob>(processorRef.apvts, knobTable[i].paramID,
                                                          knobTable[i].caption);
    for (auto& knob : knobs)
    {
        addAndMakeVisible(*knob);
        // A slider builds its value box when it is made, with the colours it finds then; the
        // knobs were made outside the window, so their boxes must be rebuilt under its look.
        knob->sendLookAndFeelChange();
    }

    eqDisplay = std::make_unique<EqDisplay>(processorRef);
    addAndMakeVisible(*eqDisplay);

    addAndMakeVisible(presetBox);
    presetBox.clear(juce::dontSendNotification);
    const auto& presets = Presets::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        presetBox.addItem(presets[i].name, static_cast<int>(i) + 1);
    presetBox.setSelectedId(processorRef.getCurrentProgram() + 1, juce::dontSendNotification);
    presetBox.onChange = [this]
    {
        const int id = presetBox.getSelectedId();
        // An id of 0 means no item is selected, so the current program is left alone.
        if (id > 0)
            processorRef.setCurrentProgram(id - 1);
    };

    bypassButton.setClickingTogglesState(true);
    addAndMakeVisible(bypassButton);
    // The attachment links the button and the bypass parameter in both directions, so clicking
    // toggles the parameter and host changes move the button.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        processorRef.apvts, Params::bypass, bypassButton);

    setSize(windowWidth, windowHeight);
}

ZeltoEditor::~ZeltoEditor()
{
    // Cleared before the members are destroyed, so the editor no longer points at lookAndFeel when
    // it goes.
    setLookAndFeel(nullptr);
}

void ZeltoEditor::paint(juce::Graphics& g)
{
    const auto& theme = kiv::ui::mutableTheme();
    g.fillAll(theme.background);

    g.setColour(theme.accent);
    g.setFont(kiv::ui::monoFont(theme.smallSize + 1.0f, true));
    g.drawText("KIV", juce::Rectangle<float>(20.0f, 16.0f, 60.0f, 14.0f), juce::Justification::left, true);

    g.setColour(theme.textPrimary);
    g.setFont(kiv::ui::sansFont(theme.titleSize, true));
    g.drawText("ZELTO", juce::Rectangle<float>(20.0f, 28.0f, 360.0f, 30.0f), juce::Justification::left, true);

    g.setColour(theme.textMuted);
    g.setFont(kiv::ui::sansFont(theme.smallSize + 1.0f, false));
    g.drawText("Parametric equalizer", juce::Rectangle<float>(20.0f, 58.0f, 360.0f, 16.0f),
               juce::Justification::left, true);
}

void ZeltoEditor::resized()
{
    // With the 860 x 520 window this leaves 824 x 484. The header takes 56, the gap 6, the display
    // 210, the next gap 12 and the knobs 150, so 50 pixels stay empty at the bottom.
    auto area = getLocalBounds().reduced(18);
    auto header = area.removeFromTop(56);
    header.removeFromLeft(230); // the title block that paint() draws into
    bypassButton.setBounds(header.removeFromRight(92).reduced(4, 12));
    presetBox.setBounds(header.removeFromRight(150).reduced(4, 14));

    area.removeFromTop(6);
    const auto displayArea = area.removeFromTop(210);
    if (eqDisplay != nullptr)
        eqDisplay->setBounds(displayArea);
    area.removeFromTop(12);

    auto row = area.removeFromTop(150);
    // Integer division gives 824 / 9 = 91 pixels a knob, so 5 pixels are left unused at the right
    // of the row.
    const int knobWidth = row.getWidth() / static_cast<int>(knobs.size());
    for (auto& knob : knobs)
        if (knob != nullptr)
            knob->setBounds(row.removeFromLeft(knobWidth).reduced(5));
}
