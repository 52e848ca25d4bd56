#include "editor/InterfaceSizeMenu.h"

#include "editor/InterfaceSize.h"

InterfaceSizeMenu::InterfaceSizeMenu(juce::Component& w, Callbacks c)
    : window(w)
    , callbacks(std::move(c))
{
    window.addMouseListener(this, true);
}

InterfaceSizeMenu::~InterfaceSizeMenu()
{
    window.removeMouseListener(this);
}

juce::PopupMenu InterfaceSizeMenu::build(int currentSize, const std::function<bool(int)>& fits)
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Interface size");
    for (const int percent : InterfaceSize::choices)
        menu.addItem(percent, InterfaceSize::toText(percent),
                     percent == InterfaceSize::standard || fits(percent), percent == currentSize);
    return menu;
}

bool InterfaceSizeMenu::isControl(const juce::Component& component, const juce::Component& w)
{
    for (auto* c = &component; c != nullptr && c != &w; c = c->getParentComponent())
        if (dynamic_cast<const juce::Slider*>(c) != nullptr ||
            dynamic_cast<const juce::ComboBox*>(c) != nullptr ||
            dynamic_cast<const juce::Button*>(c) != nullptr ||
            dynamic_cast<const juce::TextEditor*>(c) != nullptr)
            return true;
    return false;
}

void InterfaceSizeMenu::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu() || e.eventComponent == nullptr || isControl(*e.eventComponent, window))
        return;

    // A menu is drawn at the scale of its target component. The window's children carry the
    // interface size as their transform and the window itself does not, so a click on the
    // window's own background borrows the scale of its first child.
    auto* scaleSource = e.eventComponent;
    if (scaleSource == &window && window.getNumChildComponents() > 0)
        scaleSource = window.getChildComponent(0);

    const auto at = e.getScreenPosition();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(scaleSource)
                             .withTargetScreenArea({ at.x, at.y, 1, 1 });

    build(callbacks.currentSize(), callbacks.fits)
        .showMenuAsync(options,
                       [safeWindow = juce::Component::SafePointer<juce::Component>(&window),
                        chosen = callbacks.sizeChosen](int result)
                       {
                           // 0: dismissed, or the window closed while the menu was open.
                           if (result != 0 && safeWindow != nullptr)
                               chosen(result);
                       });
}
