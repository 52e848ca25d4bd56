// The Standalone app: JUCE's Standalone window around the processor, as JUCE's own app class
// makes it, with one difference. On a first start (no audio device chosen yet) with a JACK server
// running, the app plays through JACK rather than ALSA: where JACK (or PipeWire's JACK) holds the
// sound card, ALSA's default device is busy or only a bridge into that same graph.

#include "FirstStartDevice.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
// What JUCE's own app includes before its window: the function that makes the processor for it.
#if JUCE_MAJOR_VERSION >= 8
#include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>
#else
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#endif
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>

namespace
{
class ZeltoStandaloneApp : public juce::JUCEApplication
{
public:
    ZeltoStandaloneApp()
    {
        // The settings file JUCE's app keeps (~/.config/KIV ZELTO.settings): devices, the muted
        // input, the window's place and the plug-in's last state.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        appProperties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override
    {
        return JucePlugin_Name;
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        auto* settings = appProperties.getUserSettings();
        const auto background =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(), background, settings, false, FirstStartDevice::name(*settings));
        mainWindow->setVisible(true);

        // The window opens without a device too (a machine with no sound card, a device that is
        // gone); the Options button then chooses one. Said once, for a user at a terminal.
        if (mainWindow->getDeviceManager().getCurrentAudioDevice() == nullptr)
            std::fputs("zelto: no audio device could be opened; the window's Options button chooses one\n",
                       stderr);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // A dialog still open (the audio settings) closes first; the quit is asked for again then.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        else
            quit();
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE(ZeltoStandaloneApp)
