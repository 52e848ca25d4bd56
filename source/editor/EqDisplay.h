#pragma once

#include "FilterSettings.h"
#include "PluginProcessor.h"
#include "dsp/ParametricEQ.h"
#include "ui/DisplayRefresh.h"
#include "ui/SpectrumAnalyzer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The editor's large display: the live spectrum underneath, and over it a 0 dB line and the
    response curve of the five stages as currently set. Shows only; takes no input. */
class EqDisplay : public juce::Component, public juce::Timer
{
public:
    static constexpr int curvePoints = 221;

    /** Follows the processor's sample rate: a step notices a change and computes the curve
        for the new rate, as the analyzer places its bins for it. */
    explicit EqDisplay(ZeltoProcessor& processor);
    ~EqDisplay() override;

    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The curve of the current parameter values in a display of the given size: 221 vertices,
        20 Hz to 20 kHz on a log axis, +-18 dB over the plot's height. */
    juce::Path responseCurve(float width, float height) const;

private:
    juce::Path curveFor(const kiv::EqSettings& settings, float width, float height) const;

    kiv::ui::SpectrumAnalyzer analyzer;
    FilterSettingsLoader filterSettings;
    const std::atomic<double>& sampleRate;
    // Evaluates the curve only; it never processes audio and shares nothing with the processor's.
    // Mutable: taking the current settings is part of reading the curve, not a change of the display.
    mutable kiv::ParametricEQ eq;
    // What the curve on screen shows; the timer repaints only when the parameters differ from it.
    std::optional<kiv::EqSettings> paintedSettings;
    double paintedRate = 0.0;
    // Last: it starts the steps, which use everything above.
    kiv::ui::DisplayRefresh refresh{ *this, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EqDisplay)
};
