#pragma once

/** Prints what the editor costs on the message thread: one analyzer step, a response display
    paint and a full editor paint with JUCE's software renderer, with the heap use of each. */
void benchmarkEditor();
