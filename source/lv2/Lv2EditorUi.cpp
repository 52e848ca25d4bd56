#include "Lv2EditorUi.h"

#include "Lv2Ports.h"
#include "editor/InterfaceSize.h"
#include "editor/PluginEditor.h"
#include "editor/UserSettings.h"

#include <cmath>
#include <cstring>

Lv2EditorUi::Lv2EditorUi(const HostFeatures& hostFeatures)
    : host(hostFeatures)
{
    if (host.instance != nullptr)
    {
        model.sampleRate.store(host.instance->sampleRate);
        mirroredCount = host.instance->analyzerRing->writeCount.load(std::memory_order_acquire);
        // The instance fills its ring only while a UI looks at it.
        host.instance->analyzerRing->markLooked();
    }

    editor.reset(dynamic_cast<ZeltoEditor*>(model.createEditor()));
    jassert(editor != nullptr);
    // The desktop's scale, until the user picks a size in the editor's menu.
    if (host.scaleFactor > 0.0f && !UserSettings::hasChosenInterfaceSize())
        editor->setInterfaceSize(InterfaceSize::forScale(host.scaleFactor));

    for (auto* parameter : model.getParameters())
        parameter->addListener(this);

    setOpaque(true);
    addAndMakeVisible(*editor);
    fitToEditor();
    editor->addComponentListener(this);
    if (host.parentWindow != nullptr)
    {
        addToDesktop(0, host.parentWindow);
        setVisible(true);
    }
    else
    {
        // A window of its own, titled as the plug-in; the host shows it.
        setName("KIV ZELTO");
        addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton |
                     juce::ComponentPeer::windowHasMinimiseButton |
                     juce::ComponentPeer::windowAppearsOnTaskbar);
    }

    // The spectrum's ring is filled at the rate the editor redraws it: from the instance's ring,
    // or from the replies to a request sent on every tick.
    if (host.instance == nullptr && host.write != nullptr && host.map != nullptr)
        spectrumUrids.emplace(*host.map);
    if (host.instance != nullptr || spectrumUrids)
        startTimerHz(30);
}

Lv2EditorUi::~Lv2EditorUi()
{
    stopTimer();
    for (auto* parameter : model.getParameters())
        parameter->removeListener(this);
    editor->removeComponentListener(this);
    editor.reset();
}

void Lv2EditorUi::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* data)
{
    if (spectrumUrids && format == spectrumUrids->eventTransfer && port == Lv2Ports::spectrum(host.channels))
        takeSpectrumReply(size, data);

    if (format != 0 || size != sizeof(float) || data == nullptr || port >= Lv2Ports::numParameters)
        return;

    auto* parameter =
        dynamic_cast<juce::RangedAudioParameter*>(model.getParameters()[static_cast<int>(port)]);
    if (parameter == nullptr)
        return;

    float value = 0.0f;
    std::memcpy(&value, data, sizeof value);
    if (std::isnan(value))
        return;

    const juce::ScopedValueSetter<bool> showing(showingHostValue, true);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void Lv2EditorUi::parameterValueChanged(int index, float normalisedValue)
{
    if (showingHostValue || host.write == nullptr || index < 0 ||
        static_cast<std::uint32_t>(index) >= Lv2Ports::numParameters)
        return;

    auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(model.getParameters()[index]);
    const float value = parameter->convertFrom0to1(normalisedValue);
    host.write(host.controller, static_cast<std::uint32_t>(index), sizeof value, 0, &value);
}

void Lv2EditorUi::parameterGestureChanged(int index, bool starting)
{
    if (host.touch != nullptr && index >= 0 && static_cast<std::uint32_t>(index) < Lv2Ports::numParameters)
        host.touch->touch(host.touch->handle, static_cast<std::uint32_t>(index), starting);
}

void Lv2EditorUi::timerCallback()
{
    if (host.instance != nullptr)
    {
        mirrorInstanceRing();
    }
    else if (isVisible())
    {
        const auto request = SpectrumMessages::request(*spectrumUrids);
        host.write(host.controller, Lv2Ports::spectrumRequests(host.channels), sizeof request,
                   spectrumUrids->eventTransfer, &request);
    }
}

// The instance's ring has one writer, the audio thread; this copies what it wrote since the
// last tick into the editor's ring, whose one writer is this thread.
void Lv2EditorUi::mirrorInstanceRing()
{
    const auto& source = *host.instance->analyzerRing;
    if (isVisible())
        source.markLooked();
    const auto written = source.writeCount.load(std::memory_order_acquire);
    const auto fresh = std::min(written - mirroredCount, AnalyzerRing::size);

    for (auto k = written - fresh; k != written; ++k)
        model.analyzerRing.push(source.samples[k & AnalyzerRing::mask].load(std::memory_order_relaxed));
    mirroredCount = written;
}

// A reply's samples follow the previous reply's, as the instance wrote them.
void Lv2EditorUi::takeSpectrumReply(std::uint32_t size, const void* data)
{
    SpectrumMessages::Reply reply;
    if (data == nullptr ||
        !SpectrumMessages::readReply(*static_cast<const LV2_Atom*>(data), size, *spectrumUrids, reply))
        return;

    model.sampleRate.store(reply.sampleRate);
    for (std::uint32_t i = 0; i < reply.count; ++i)
        model.analyzerRing.push(reply.samples[i]);
}

void Lv2EditorUi::show()
{
    closed = false;
    setVisible(true);
    toFront(true);
}

void Lv2EditorUi::hide()
{
    setVisible(false);
}

void Lv2EditorUi::userTriedToCloseWindow()
{
    hide();
    closed = true;
}

void Lv2EditorUi::hostResized(int width, int height)
{
    const juce::ScopedValueSetter<bool> following(followingHostSize, true);
    const juce::Point<float> designSize(ZeltoEditor::windowWidth, ZeltoEditor::windowHeight);
    editor->setInterfaceSize(InterfaceSize::largestFitting(
        InterfaceSize::choices.back(),
        [&](int percent) {
            return InterfaceSize::fits(percent, designSize, {}, { width, height });
        }));
    setSize(juce::jmax(width, editor->getWidth()), juce::jmax(height, editor->getHeight()));
}

void Lv2EditorUi::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void Lv2EditorUi::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        fitToEditor();
}

// The editor decides its size (its size menu, 100 to 200 %); the host's window follows it.
void Lv2EditorUi::fitToEditor()
{
    if (followingHostSize)
        return;
    const auto bounds = getLocalArea(editor.get(), editor->getLocalBounds());
    setSize(bounds.getWidth(), bounds.getHeight());
    if (host.resize != nullptr)
        host.resize->ui_resize(host.resize->handle, bounds.getWidth(), bounds.getHeight());
}
