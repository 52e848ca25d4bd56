// Prints the C library's results for every argument at which Zelto's audio path calls it, one
// line each, as exact bit patterns:
//   <function> <argument>[,<argument>] <result>
// Run on two architectures (one of them under its emulator), the outputs name the functions
// whose results differ. The arguments are those the processor can reach: the filter bank's
// coefficient functions at every frequency and gain a parameter can hold (its interval snaps them
// to a grid), and the skewed parameter mapping of JUCE's NormalisableRange, which turns a value
// into the processor's setting.
#include "Params.h"
#include "PluginProcessor.h"
#include "dsp/ParametricEQ.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
std::uint64_t bits(double value)
{
    std::uint64_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

std::uint32_t bits(float value)
{
    std::uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

void print(const char* function, double argument, double result)
{
    std::printf("%s %016" PRIx64 " %016" PRIx64 "\n", function, bits(argument), bits(result));
}

void print(const char* function, double a, double b, double result)
{
    std::printf("%s %016" PRIx64 ",%016" PRIx64 " %016" PRIx64 "\n", function, bits(a), bits(b),
                bits(result));
}

void print(const char* function, float argument, float result)
{
    std::printf("%s %08" PRIx32 " %08" PRIx32 "\n", function, bits(argument), bits(result));
}

void print(const char* function, float a, float b, float result)
{
    std::printf("%s %08" PRIx32 ",%08" PRIx32 " %08" PRIx32 "\n", function, bits(a), bits(b), bits(result));
}

constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0 };

juce::NormalisableRange<float> rangeOf(ZeltoProcessor& processor, const char* id)
{
    return processor.apvts.getParameter(id)->getNormalisableRange();
}
} // namespace

int main()
{
    // The ranges are the plug-in's own, read from its parameters, so that this list follows them.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ZeltoProcessor processor;

    // The filter bank's angle, at every whole frequency any frequency parameter can hold.
    int lowestHz = std::numeric_limits<int>::max(), highestHz = 0;
    for (const char* id :
         { Params::hpFreq, Params::lsFreq, Params::bellFreq, Params::hsFreq, Params::lpFreq })
    {
        const auto range = rangeOf(processor, id);
        lowestHz = std::min(lowestHz, static_cast<int>(range.start));
        highestHz = std::max(highestHz, static_cast<int>(range.end));
    }
    for (const double rate : sampleRates)
        for (int hz = lowestHz; hz <= highestHz; ++hz)
        {
            const double w0 = kiv::stageAngle(static_cast<float>(hz), rate);
            print("cos", w0, std::cos(w0));
            print("sin", w0, std::sin(w0));
        }

    // The shelves' and the bell's amplitude and the shelves' sqrt(A), at every gain on the gains'
    // grid (the three share one range).
    const auto gains = rangeOf(processor, Params::bellGain);
    const int gainSteps = static_cast<int>(std::lround((gains.end - gains.start) / gains.interval));
    for (int step = 0; step <= gainSteps; ++step)
    {
        const float gainDb = gains.start + gains.interval * static_cast<float>(step);
        const double amplitude = kiv::gainAmplitude(gainDb);
        print("pow", 10.0, kiv::amplitudeExponent(gainDb), amplitude);
        print("sqrt", amplitude, std::sqrt(amplitude));
    }

    // NormalisableRange<float> with a skew: convertTo0to1 raises the proportion to the skew,
    // convertFrom0to1 takes it back through exp(log(p) / skew). A linear range calls no C
    // library function.
    for (const char* id : Params::filterIds)
    {
        const auto range = rangeOf(processor, id);
        if (std::abs(range.skew - 1.0f) < 1e-6f)
            continue;
        const int steps = static_cast<int>(std::lround((range.end - range.start) / range.interval));
        for (int step = 0; step <= steps; ++step)
        {
            const float value = range.start + range.interval * static_cast<float>(step);
            const float proportion = (value - range.start) / (range.end - range.start);
            const float normalised = std::pow(proportion, range.skew);
            print("powf", proportion, range.skew, normalised);
            if (normalised > 0.0f)
            {
                const float logarithm = std::log(normalised);
                print("logf", normalised, logarithm);
                print("expf", logarithm / range.skew, std::exp(logarithm / range.skew));
            }
        }
    }
    return std::ferror(stdout) ? 1 : 0;
}
