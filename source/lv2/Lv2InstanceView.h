#pragma once

#include "AnalyzerRing.h"

/** What the UI reads of an instance when the host shares it (instance access): the instance's
    analyzer ring and rate. The UI is a binary of its own, built with other JUCE modules than the
    plug-ins': this plain record is all the two binaries share, and the LV2 handle points at it. */
struct Lv2InstanceView
{
    const AnalyzerRing* analyzerRing = nullptr;
    double sampleRate = 0.0;
};
