#include "PluginEditor.h"

#include "Params.h"
#include "Presets.h"
#include "editor/InterfaceSize.h"
#include "editor/UserSettings.h"
#include "ui/Theme.h"

ZeltoEditor::ZeltoEditor(ZeltoProcessor& p)
    : juce::AudioProcessorEditor(p)
    , processorRef(p)
    , wantedSize(UserSettings::loadInterfaceSize())
    , appliedSize(InterfaceSize::standard)
    , sizeMenu(*this, { [this] { return appliedSize; }, [this](int percent) { return fitsOnScreen(percent); },
                        [this](int percent)
                        {
                            UserSettings::saveInterfaceSize(percent);
                            setInterfaceSize(percent);
                        } })
{
    setLookAndFeel(&lookAndFeel);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i] = std::make_unique<kiv::ui::LabeledKnob>(processorRef.apvts, Params::filterParameters[i].id,
                                                          Params::filterParameters[i].caption);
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
        if (id > 0)
            processorRef.setCurrentProgram(id - 1);
    };

    bypassButton.setClickingTogglesState(true);
    addAndMakeVisible(bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        processorRef.apvts, Params::bypass, bypassButton);

    applyInterfaceSize(); // sets the window's size, last, with every child present
}

ZeltoEditor::~ZeltoEditor()
{
    setLookAndFeel(nullptr);
}

void ZeltoEditor::paint(juce::Graphics& g)
{
    g.addTransform(juce::AffineTransform::scale(drawingScale()));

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
    // Laid out in the design's 860 x 520 whatever the window's size; the transform below scales
    // the result, for every child there is, so the layout is the same at every size.
    auto area = juce::Rectangle<int>(windowWidth, windowHeight).reduced(18);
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
    const int knobWidth = row.getWidth() / static_cast<int>(knobs.size());
    for (auto& knob : knobs)
        if (knob != nullptr)
            knob->setBounds(row.removeFromLeft(knobWidth).reduced(5));

    const auto transform = juce::AffineTransform::scale(drawingScale());
    for (auto* child : getChildren())
        child->setTransform(transform);
}

void ZeltoEditor::setScaleFactor(float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor(newScale);
    // A larger host scale can push the chosen size off the screen. The size is checked once the
    // host is done: JUCE's VST3 wrapper sets the editor's bounds again right after this call.
    applyInterfaceSizeSoon();
}

void ZeltoEditor::parentHierarchyChanged()
{
    // Now in a window, perhaps on another screen than the one guessed at construction.
    if (getPeer() != nullptr)
        applyInterfaceSizeSoon();
}

void ZeltoEditor::setInterfaceSize(int percent)
{
    wantedSize = InterfaceSize::validated(percent);
    applyInterfaceSize();
}

bool ZeltoEditor::fitsOnScreen(int percent) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Before the window is shown, the screen it will open on is most likely the one the user is
    // looking at, where the pointer is.
    const auto* display = getPeer() != nullptr
                              ? displays.getDisplayForRect(getScreenBounds())
                              : displays.getDisplayForPoint(juce::Desktop::getMousePosition());
    if (display == nullptr)
        return true;

    // The design's size on screen at 100 %: a host's scale and the desktop's are in here.
    const auto hostScale = juce::Component::getApproximateScaleFactorForComponent(this);
    return InterfaceSize::fits(percent, { windowWidth * hostScale, windowHeight * hostScale },
                               windowDecoration(), display->userArea);
}

namespace
{
/** The frame the window manager draws around a window, where it says. */
juce::BorderSize<int> frameOf(const juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}
} // namespace

juce::Point<int> ZeltoEditor::windowDecoration() const
{
    // What the top-level window has beyond the editor: in the Standalone app JUCE's title bar and
    // border and the note about the muted input. A host's own window is not a component, so
    // what it adds is not known here.
    const auto* window = getTopLevelComponent();
    if (window == nullptr || !window->isOnDesktop())
        return {};

    const auto outer = frameOf(*window).addedTo(window->getScreenBounds());
    const auto own = getScreenBounds();
    return { juce::jmax(0, outer.getWidth() - own.getWidth()),
             juce::jmax(0, outer.getHeight() - own.getHeight()) };
}

void ZeltoEditor::keepStandaloneWindowOnScreen()
{
    // A window grows to the right and down from where it stands; the Standalone's is ours to
    // move back onto the screen. A host places the windows it makes.
    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    auto* window = getTopLevelComponent();
    if (window == this || !window->isOnDesktop())
        return;

    const auto frame = frameOf(*window);
    const auto outer = frame.addedTo(window->getScreenBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(outer);
    if (display == nullptr)
        return;

    const auto placed = outer.constrainedWithin(display->userArea);
    if (placed != outer)
        window->setTopLeftPosition(placed.getX() + frame.getLeft(), placed.getY() + frame.getTop());
}

void ZeltoEditor::applyInterfaceSize()
{
    appliedSize =
        InterfaceSize::largestFitting(wantedSize, [this](int percent) { return fitsOnScreen(percent); });
    setSize(windowWidth * appliedSize / 100, windowHeight * appliedSize / 100);
    keepStandaloneWindowOnScreen();
}

void ZeltoEditor::applyInterfaceSizeSoon()
{
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<ZeltoEditor>(this)]
        {
            if (safe != nullptr)
                safe->applyInterfaceSize();
        });
}
