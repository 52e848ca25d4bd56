/*
 * Builds the --list text from the processor itself. It writes one row per program, with the values
 * its factory preset sets, then a table of every id in Params::allIds with its name, range,
 * default and unit. Program i is paired with factory preset i by index. Columns are padded with
 * std::setw and std::left, so a longer entry pushes the later columns right rather than being cut
 * off.
 */
#include "Listing.h"

#include "Params.h"
#include "Presets.h"
#include "ProcessorSettings.h"

#include <iomanip>
#include <sstream>

namespace Listing
{
std::string describe(ZeltoProcessor& processor)
{
    std::ostringstream text;

    text << "Presets (--preset NAME or NUMBER; a preset sets only the parameters it names):\n";
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        text << "  " << i << "  " << std::left << std::setw(15) << processor.getProgramName(i).toStdString();
        for (const auto& [id, value] : Presets::getFactoryPresets()[static_cast<std::size_t>(i)].values)
            text << " " << id.toStdString() << "=" << ProcessorSettings::formatValue(value);
        text << "\n";
    }

    text << "\nParameters (--set ID=VALUE, in the parameter's unit):\n";
    text << "  " << std::left << std::setw(10) << "ID" << std::setw(11) << "Name" << std::setw(18) << "Range"
         << std::setw(9) << "Default"
         << "Unit\n";

    for (const char* id : Params::allIds)
    {
        const auto* parameter = processor.apvts.getParameter(id);
        const auto& range = parameter->getNormalisableRange();
        // The bypass parameter is shown as the switch values "0 or 1" instead of its numeric
        // range.
        const bool isSwitch = juce::String(id) == Params::bypass;

        const auto rangeText = isSwitch ? std::string("0 or 1")
                                        : ProcessorSettings::formatValue(range.start) + " to " +
                                              ProcessorSettings::formatValue(range.end);
        // getDefaultValue() is normalised to 0..1, so convertFrom0to1 maps it back into the
        // parameter's own units before formatting.
        const auto defaultText =
            ProcessorSettings::formatValue(range.convertFrom0to1(parameter->getDefaultValue()));

        // getName(32) caps the name at 32 characters, wider than its 11-character column.
        text << "  " << std::left << std::setw(10) << id << std::setw(11)
             << parameter->getName(32).toStdString() << std::setw(18) << rangeText << std::setw(9)
             << defaultText << ProcessorSettings::unitOf(*parameter) << "\n";
    }

    return text.str();
}
} // namespace Listing
