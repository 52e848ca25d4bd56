#pragma once

#include <juce_core/juce_core.h>

/** A file that is written under a hidden temporary name in its target's folder and takes the
    target's name only when commit() succeeds, so a failed or interrupted run never leaves a
    half-written target behind. The temporary file is removed unless it was committed. */
class PendingFile
{
public:
    explicit PendingFile(const juce::File& target);
    ~PendingFile();

    const juce::File& getTemporaryFile() const noexcept { return temporary; }
    const juce::File& getTarget() const noexcept { return target; }

    /** Renames the temporary file to the target in one step, replacing the target if it exists.
        Throws RenderError if the rename fails. */
    void commit();

private:
    juce::File target;
    juce::File temporary;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE(PendingFile)
};
