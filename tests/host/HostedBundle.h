#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

namespace hosting
{
enum class Format
{
    vst3,
    lv2
};

inline const char* nameOf(Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

#if defined(ZELTO_VST3_BUNDLE) && defined(ZELTO_LV2_BUNDLE)
/** The bundle that the build produced for the format (paths come from the build). */
inline juce::File bundleOf(Format format)
{
    return juce::File(format == Format::vst3 ? ZELTO_VST3_BUNDLE : ZELTO_LV2_BUNDLE);
}
#endif

/** Finds and instantiates a bundle through JUCE's plug-in hosting, as a DAW does: scan the
    bundle, take its description, create an instance from the description. */
class BundleLoader
{
public:
#if defined(ZELTO_VST3_BUNDLE) && defined(ZELTO_LV2_BUNDLE)
    /** Loads the bundles that the build produced. */
    BundleLoader()
        : BundleLoader(bundleOf(Format::vst3), bundleOf(Format::lv2))
    {
    }
#endif

    /** Loads the bundles at these paths, e.g. the ones a package installs. */
    BundleLoader(juce::File vst3, juce::File lv2)
        : vst3Bundle(std::move(vst3))
        , lv2Bundle(std::move(lv2))
    {
        formats.addFormat(new juce::VST3PluginFormat());
        formats.addFormat(new juce::LV2PluginFormat());
    }

    juce::File bundleFor(Format format) const
    {
        return format == Format::vst3 ? vst3Bundle : lv2Bundle;
    }

    juce::AudioPluginFormat& formatFor(Format format)
    {
        const juce::String wanted = format == Format::vst3 ? juce::VST3PluginFormat::getFormatName()
                                                           : juce::LV2PluginFormat::getFormatName();
        for (int i = 0; i < formats.getNumFormats(); ++i)
            if (formats.getFormat(i)->getName() == wanted)
                return *formats.getFormat(i);
        jassertfalse;
        return *formats.getFormat(0);
    }

    /** Every plug-in type that a scan of the bundle finds. */
    juce::OwnedArray<juce::PluginDescription> scan(Format format)
    {
        auto& pluginFormat = formatFor(format);
        juce::OwnedArray<juce::PluginDescription> found;

        if (format == Format::vst3)
        {
            pluginFormat.findAllTypesForFile(found, bundleFor(format).getFullPathName());
            return found;
        }

        // LV2 plug-ins are found by URI once their bundle's folder has been searched.
        const juce::FileSearchPath folder(bundleFor(format).getParentDirectory().getFullPathName());
        for (const auto& uri : pluginFormat.searchPathsForPlugins(folder, false))
            if (uri == ZELTO_LV2_URI)
                pluginFormat.findAllTypesForFile(found, uri);
        return found;
    }

    std::unique_ptr<juce::AudioPluginInstance> load(Format format, double sampleRate = 48000.0,
                                                    int blockSize = 512)
    {
        const auto found = scan(format);
        if (found.size() != 1)
            return {};

        juce::String error;
        auto instance = formats.createPluginInstance(*found[0], sampleRate, blockSize, error);
        lastError = error;
        return instance;
    }

    juce::String lastError;

private:
    juce::File vst3Bundle, lv2Bundle;
    juce::AudioPluginFormatManager formats;
};
} // namespace hosting
