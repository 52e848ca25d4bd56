#pragma once

#include "AnalyzerRing.h"
#include "ControlInputs.h"
#include "engine/EqEngine.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>

/** One LV2 instance of the equalizer: the host's ports around an EqEngine. */
class Lv2EqInstance
{
public:
    /** Blocks are processed in pieces of at most this many frames when the host does not say
        how long its blocks get. */
    static constexpr int defaultMaxBlockLength = 4096;

    Lv2EqInstance(double sampleRate, int channels, int maxBlockLength, const LV2_URID_Map* map);

    void connect(std::uint32_t port, void* data) noexcept;
    void activate();
    void run(std::uint32_t frames) noexcept;

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    /** For the editor, which runs in the same process when the host grants instance access. */
    const AnalyzerRing& getAnalyzerRing() const noexcept { return analyzerRing; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    /** Takes values that restore() left for the audio thread. */
    void adoptRestoredValues() noexcept;
    /** Tells Ardour of adopted values until its ports hold them (see Lv2Ports::ardourAutomate). */
    void announceAdoptedValues() noexcept;

    void processPiece(std::uint32_t offset, std::uint32_t frames, const kiv::EqSettings& settings,
                      bool bypassOn) noexcept;

    const double sampleRate;
    const int channels;
    const int maxBlockLength;
    const LV2_URID_Map* const uridMap;

    AnalyzerRing analyzerRing;
    EqEngine engine{ analyzerRing };
    ControlInputs controls;

    // Until the first block after activation: a host that starts the plug-in switched off gets
    // its input back untouched from the first sample, not after a crossfade.
    bool firstBlock = true;

    // Values from a restored state, handed from restore() to run(), which adopts them.
    std::array<std::atomic<float>, Lv2Ports::numParameters> restoredValues{};
    std::atomic<std::uint32_t> restoredPorts{ 0 };
    // Adopted values that Ardour's controls do not show yet, and how many more blocks to try.
    std::uint32_t portsToAnnounce = 0;
    int announcementsLeft = 0;

    struct Urids
    {
        LV2_URID sequence = 0, finalize = 0, parameter = 0, value = 0;
    } urids;
    LV2_Atom_Forge forge{};
    LV2_Atom_Sequence* controlChanges = nullptr;

    std::array<const float*, 2> inputs{};
    std::array<float*, 2> outputs{};
    // A view of the host's output buffers, pointed at each piece without allocating.
    juce::AudioBuffer<float> block;
};
