#include "editor/UserSettings.h"

#include "editor/InterfaceSize.h"

namespace UserSettings
{
namespace
{
constexpr const char* interfaceSizeKey = "interfaceSize";

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Zelto";
    o.filenameSuffix = ".settings";
#if JUCE_LINUX || JUCE_BSD
    // JUCE's Standalone app keeps its audio settings in ~/.config/<plug-in name>.settings
    // ("KIV ZELTO.settings"); these go in a folder of their own next to it.
    o.folderName = "~/.config/KIV";
#else
    o.folderName = "KIV";
#endif
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = -1; // written at once by saveInterfaceSize, never later
    return o;
}
} // namespace

juce::File file()
{
    return options().getDefaultFile();
}

namespace
{
/** The size the file holds, or 0 when it holds none that is offered. */
int chosenInterfaceSize()
{
    const juce::PropertiesFile settings(options());
    const auto text = settings.getValue(interfaceSizeKey).trim();
    // getIntValue would read "150abc" as 150 and "" as 0; only plain digits are a size.
    if (text.isEmpty() || !text.containsOnly("0123456789") || text.length() > 3)
        return 0;
    const int percent = text.getIntValue();
    return InterfaceSize::validated(percent) == percent ? percent : 0;
}
} // namespace

int loadInterfaceSize()
{
    const int chosen = chosenInterfaceSize();
    return chosen != 0 ? chosen : InterfaceSize::standard;
}

bool hasChosenInterfaceSize()
{
    return chosenInterfaceSize() != 0;
}

bool saveInterfaceSize(int percent)
{
    juce::PropertiesFile settings(options());
    settings.setValue(interfaceSizeKey, InterfaceSize::validated(percent));
    return settings.saveIfNeeded();
}
} // namespace UserSettings
