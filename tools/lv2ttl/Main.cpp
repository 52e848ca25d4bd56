// Writes the LV2 bundle's Turtle files (zelto-lv2-ttl BUNDLE_FOLDER PLUGIN_BINARY UI_BINARY
// VERSION); the build runs it after linking the LV2 libraries.

#include "lv2/Lv2Description.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 5)
    {
        std::cerr << "usage: zelto-lv2-ttl BUNDLE_FOLDER PLUGIN_BINARY UI_BINARY MAJOR.MINOR.PATCH\n";
        return 2;
    }

    const juce::File bundle(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const auto parts = juce::StringArray::fromTokens(argv[4], ".", "");
    if (parts.size() != 3 || !bundle.createDirectory())
    {
        std::cerr << "zelto-lv2-ttl: cannot write the description of " << argv[1] << "\n";
        return 1;
    }

    const Lv2Description::Version version{ parts[0].getIntValue(), parts[1].getIntValue(),
                                           parts[2].getIntValue() };
    for (const auto& [name, content] : Lv2Description::bundleFiles(argv[2], argv[3], version))
    {
        // Written only when changed, so an unchanged description does not look new to make.
        const auto file = bundle.getChildFile(name);
        if (file.existsAsFile() && file.loadFileAsString() == content)
            continue;
        if (!file.replaceWithText(content, false, false, "\n"))
        {
            std::cerr << "zelto-lv2-ttl: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
