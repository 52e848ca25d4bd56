#pragma once

#include <string>

namespace test
{
/** A settings file as JUCE's PropertiesFile writes it, with one value. */
inline std::string settingsXml(const std::string& name, const std::string& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"" + name +
           "\" val=\"" + value + "\"/>\n</PROPERTIES>\n";
}
} // namespace test
