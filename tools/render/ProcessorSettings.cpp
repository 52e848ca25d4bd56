/*
 * Turns command-line text into changes on a processor and refuses bad input with a RenderError
 * whose message lists what would have been accepted. restoreState checks a state file before
 * handing its raw bytes to the processor, and applyPreset matches a program by number or by name.
 * applySetting parses ID=VALUE, checks the number against the parameter's range in its own units,
 * sets it as a host would, then reads the stored value back to report rounding. unitOf and
 * formatValue build the unit and range text that both parsing and error messages use.
 */
#include "ProcessorSettings.h"

#include "Params.h"
#include "RenderError.h"
#include "state/StateRestore.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
// Lists every program as its index and quoted name, separated by commas, for the unknown-preset
// message.
std::string presetNames(ZeltoProcessor& processor)
{
    std::string names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names += (i == 0 ? "" : ", ") + std::to_string(i) + " \"" +
                 processor.getProgramName(i).toStdString() + "\"";
    return names;
}

// A separator is added only once the string is non-empty, so the list never starts with a comma.
std::string parameterIds()
{
    std::string ids;
    for (const char* id : Params::allIds)
        ids += (ids.empty() ? "" : ", ") + std::string(id);
    return ids;
}

// Digits only and at most eight of them, so getIntValue cannot overflow an int; a sign is not
// accepted, so "-1" is never read as a program number.
bool isWholeNumber(const std::string& text)
{
    return !text.empty() && text.size() < 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string trimmed(const std::string& text)
{
    return juce::String(text).trim().toStdString();
}

/** The number in "2.5 kHz", scaled by its unit; nullopt when the text is not a number followed
    by nothing or by the parameter's own unit. */
std::optional<double> parseInUnits(const std::string& text, const std::string& unit)
{
    const auto clean = trimmed(text);
    errno = 0;
    char* end = nullptr;
    // strtod stops at the first character that cannot belong to the number and leaves end there,
    // so "2.5 kHz" gives 2.5 with end pointing at " kHz".
    const double number = std::strtod(clean.c_str(), &end);

    // end at the start means no digits were read; ERANGE and isfinite refuse out-of-range results
    // and the inf or nan spellings strtod also accepts.
    if (clean.empty() || end == clean.c_str() || errno == ERANGE || !std::isfinite(number))
        return std::nullopt;

    const auto suffix = juce::String(end).trim();
    // A bare number is taken to be in the parameter's own units already; a unitless parameter
    // accepts nothing else.
    if (suffix.isEmpty())
        return number;
    if (!unit.empty() && suffix.equalsIgnoreCase(juce::String(unit)))
        return number;
    // Only a Hz parameter takes kHz, scaled by 1000: "2.5 kHz" becomes 2500.
    if (unit == "Hz" && suffix.equalsIgnoreCase("kHz"))
        return number * 1000.0;

    return std::nullopt;
}

std::optional<bool> parseSwitch(const std::string& text)
{
    // Trimmed and lower-cased, so "ON" works; any other word gives nullopt for the caller to
    // report.
    const auto clean = juce::String(trimmed(text)).toLowerCase();
    if (clean == "1" || clean == "on" || clean == "true")
        return true;
    if (clean == "0" || clean == "off" || clean == "false")
        return false;
    return std::nullopt;
}

void setInOwnUnits(juce::RangedAudioParameter& parameter, float value)
{
    // The value is normalised through the parameter's own range and then set through the same path
    // as a change made from a host.
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}
} // namespace

namespace ProcessorSettings
{
void restoreState(ZeltoProcessor& processor, const juce::File& file)
{
    const auto path = "\"" + file.getFullPathName().toStdString() + "\"";

    if (!file.existsAsFile())
        throw RenderError(ExitCode::badInput, "state file " + path + " does not exist");

    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        throw RenderError(ExitCode::badInput, "state file " + path + " cannot be read");

    // The processor itself ignores a block it cannot read; here the user should hear about it.
    const auto tree = StateRestore::readTree(data.getData(), data.getSize());
    // The bytes must parse and their root must have the processor's own tree type, so a block from
    // another plug-in is refused.
    if (!tree.isValid() || !tree.hasType(processor.apvts.state.getType()))
        throw RenderError(ExitCode::badInput, "state file " + path + " holds no Zelto state");

    // The raw bytes go to the processor, not the parsed tree, so it restores along the same path a
    // host uses.
    processor.setStateInformation(data.getData(), static_cast<int>(data.getSize()));
}

void applyPreset(ZeltoProcessor& processor, const std::string& nameOrNumber)
{
    const auto wanted = juce::String(trimmed(nameOrNumber));

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        // Each index is tried by number and by name in turn, and the first program matching either
        // way wins; "02" selects program 2 because getIntValue drops the leading zero.
        const bool byNumber = isWholeNumber(wanted.toStdString()) && wanted.getIntValue() == i;
        if (byNumber || processor.getProgramName(i).equalsIgnoreCase(wanted))
        {
            processor.setCurrentProgram(i);
            return;
        }
    }

    throw RenderError(ExitCode::badUsage,
                      "unknown preset \"" + nameOrNumber + "\"; the presets are " + presetNames(processor));
}

std::optional<std::string> applySetting(ZeltoProcessor& processor, const std::string& idEqualsValue)
{
    // Splits at the first '=', so the value text may itself contain '='; the value is trimmed only
    // inside the parsers.
    const auto equals = idEqualsValue.find('=');
    if (equals == std::string::npos)
        throw RenderError(ExitCode::badUsage, "--set takes ID=VALUE, not \"" + idEqualsValue + "\"");

    const auto id = trimmed(idEqualsValue.substr(0, equals));
    const auto valueText = idEqualsValue.substr(equals + 1);

    auto* parameter = processor.apvts.getParameter(id);
    if (parameter == nullptr)
        throw RenderError(ExitCode::badUsage,
                          "unknown parameter ID \"" + id + "\"; the IDs are " + parameterIds());

    // Bypass is handled before any unit parsing, so it takes on/off words rather than a number
    // checked against a range.
    if (id == Params::bypass)
    {
        const auto on = parseSwitch(valueText);
        if (!on.has_value())
            throw RenderError(ExitCode::badUsage,
                              "bypass takes 0 or 1 (or off/on), not \"" + valueText + "\"");
        setBypass(processor, *on);
        return std::nullopt;
    }

    const auto unit = unitOf(*parameter);
    const auto& range = parameter->getNormalisableRange();
    // Start, end and unit, for example "20 to 20000 Hz", shared by both refusals below.
    const auto rangeText =
        formatValue(range.start) + " to " + formatValue(range.end) + (unit.empty() ? "" : " " + unit);

    const auto value = parseInUnits(valueText, unit);
    if (!value.has_value())
        throw RenderError(ExitCode::badUsage,
                          id + " takes a number from " + rangeText + ", not \"" + valueText + "\"");

    // Compared as the parameter stores it, so that 0.3 is inside a range that starts at 0.3f.
    const auto asStored = static_cast<float>(*value);
    // A value outside the range is refused, not clamped.
    if (asStored < range.start || asStored > range.end)
        throw RenderError(ExitCode::badUsage,
                          id + " = " + trimmed(valueText) + " is outside its range of " + rangeText);

    setInOwnUnits(*parameter, asStored);

    const float taken = processor.apvts.getRawParameterValue(id)->load();
    // The tolerance is relative above magnitude 1 and 1e-4 absolute below it; if a parameter with
    // an interval of 0.1 holds 1.2 after 1.23 was asked for, the 0.03 gap gives a note, not an
    // error.
    if (std::abs(taken - *value) > 1.0e-4 * std::max(1.0, std::abs(*value)))
        return id + " moves in steps of " + formatValue(range.interval) + ": set to " + formatValue(taken);

    return std::nullopt;
}

void setBypass(ZeltoProcessor& processor, bool on)
{
    setInOwnUnits(*processor.apvts.getParameter(Params::bypass), on ? 1.0f : 0.0f);
}

bool isBypassed(ZeltoProcessor& processor)
{
    // Above 0.5 counts as on, so a small rounding of the stored 0 or 1 still reads as the intended
    // state.
    return processor.apvts.getRawParameterValue(Params::bypass)->load() > 0.5f;
}

juce::MemoryBlock saveState(ZeltoProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

std::string unitOf(const juce::RangedAudioParameter& parameter)
{
    // The unit is read off the display text at the default value, and "kHz" also ends with "Hz",
    // so such a parameter reports Hz.
    const auto text = parameter.getText(parameter.getDefaultValue(), 32);
    if (text.endsWith("Hz"))
        return "Hz";
    if (text.endsWith("dB"))
        return "dB";
    return {};
}

std::string formatValue(float value)
{
    std::ostringstream text;
    // Uses the stream's default precision of six significant digits.
    text << value;
    return text.str();
}
} // namespace ProcessorSettings
