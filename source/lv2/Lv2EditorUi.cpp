#include "Lv2EditorUi.h"

#include "Lv2EqInstance.h"
#include "Lv2Ports.h"
#include "editor/PluginEditor.h"

#include <cmath>
#include <cstring>

Lv2EditorUi::Lv2EditorUi(const HostFeatures& hostFeatures)
    : host(hostFeatures)
{
    if (host.instance != nullptr)
    {
        model.sampleRate.store(host.instance->getSampleRate());
        mirroredCount = host.instance->getAnalyzerRing().writeCount.load(std::memory_order_acquire);
    }

    editor.reset(dynamic_cast<ZeltoEditor*>(model.createEditor()));
    jassert(editor != nullptr);

    for (auto* parameter : model.getParameters())
        parameter->addListener(this);

    setOpaque(true);
    addAndMakeVisible(*editor);
    fitToEditor();
    addToDesktop(0, host.parentWindow);
    editor->addComponentListener(this);
    setVisible(true);

    // The spectrum's ring is filled here from the instance's, at the rate the editor redraws it.
    if (host.instance != nullptr)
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

// The instance's ring has one writer, the audio thread; this copies what it wrote since the
// last tick into the editor's ring, whose one writer is this thread.
void Lv2EditorUi::timerCallback()
{
    const auto& source = host.instance->getAnalyzerRing();
    const auto written = source.writeCount.load(std::memory_order_acquire);
    const auto fresh = std::min(written - mirroredCount, AnalyzerRing::size);

    for (auto k = written - fresh; k != written; ++k)
        model.analyzerRing.push(source.samples[k & AnalyzerRing::mask].load(std::memory_order_relaxed));
    mirroredCount = written;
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
    const auto bounds = getLocalArea(editor.get(), editor->getLocalBounds());
    setSize(bounds.getWidth(), bounds.getHeight());
    if (host.resize != nullptr)
        host.resize->ui_resize(host.resize->handle, bounds.getWidth(), bounds.getHeight());
}
