#pragma once

#include "AnalyzerRing.h"
#include "ControlInputs.h"
#include "Lv2SavedState.h"
#include "SpectrumPort.h"
#include "StateHandover.h"
#include "engine/EqEngine.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <vector>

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

    /** May run while run() does. */
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    /** May run while run() does (state:threadSafeRestore): the values reach the audio thread
        whole, at the start of a block. */
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    /** The value a control port has in this block; on the audio thread, between runs. */
    float valueInUse(std::uint32_t port) const noexcept { return controls.value(port); }

    /** For the editor when the host grants instance access (Lv2InstanceView): it reads the ring
        directly, and the spectrum ports stay quiet. */
    const AnalyzerRing& getAnalyzerRing() const noexcept { return analyzerRing; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    /** Takes the values of a restored state, whole, when restore() has handed one over. */
    void takeRestoredValues() noexcept;
    /** Keeps save()'s picture of the held values (see heldPorts) up to date. */
    void updateHeldValues(std::uint32_t portsTheHostChanged) noexcept;
    /** Tells Ardour of adopted values until its ports hold them (see Lv2Ports::ardourAutomate). */
    void announceAdoptedValues() noexcept;

    /** The audio ports, in pieces of at most maxBlockLength; nothing while an output is missing. */
    void processAudio(std::uint32_t frames, const kiv::EqSettings& settings, bool bypassOn) noexcept;
    void processPiece(std::uint32_t offset, std::uint32_t frames, bool inputsCrossOutputs,
                      const kiv::EqSettings& settings, bool bypassOn) noexcept;

    const double sampleRate;
    const int channels;
    const int maxBlockLength;
    const LV2_URID_Map* const uridMap;

    AnalyzerRing analyzerRing;
    EqEngine engine{ analyzerRing };
    // The ring's samples for a UI that reads them through the ports rather than the instance.
    SpectrumPort spectrumPort;
    ControlInputs controls;

    // Until the first block after activation: a host that starts the plug-in switched off gets
    // its input back untouched from the first sample, not after a crossfade.
    bool firstBlock = true;

    // A restored state's values, on their way from restore() to run(), and restore()'s own copy
    // of them for a save() that comes before run() has taken them.
    StateHandover<Lv2Ports::numParameters> restored;
    Lv2SavedState::Values lastRestored;
    // Values in use that the host's ports do not hold (taken from a state, the host never told):
    // the audio thread's mask of them, and the copy that save() reads while run() runs.
    std::uint32_t heldPorts = 0;
    std::array<std::atomic<float>, Lv2Ports::numParameters> heldValues{};
    std::atomic<std::uint32_t> heldPortsForSave{ 0 };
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
    // Room for the inputs of a piece whose buffers a host crossed (an input in another channel's
    // output buffer): they are set aside before any output is written.
    std::array<std::vector<float>, 2> inputsAside;
};
