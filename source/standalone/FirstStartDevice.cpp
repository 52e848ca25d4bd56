#include "FirstStartDevice.h"

#include <memory>

namespace FirstStartDevice
{
juce::String name(const juce::PropertySet& appSettings)
{
    // The key under which JUCE's Standalone window keeps the device the user chose.
    if (appSettings.containsKey("audioSetup"))
        return {};

    // JUCE loads libjack when it scans: without the library, or without a server, there is no
    // JACK device, and the app stays on ALSA.
    std::unique_ptr<juce::AudioIODeviceType> jack(juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr)
        return {};
    jack->scanForDevices();

    // JUCE looks the name up among every device type's devices; the JACK client that takes the
    // app's output (the sound card's, "system", on a plain JACK server) names its input too.
    const auto outputs = jack->getDeviceNames(false);
    return outputs.isEmpty() ? juce::String() : outputs[juce::jmax(0, jack->getDefaultDeviceIndex(false))];
}
} // namespace FirstStartDevice
