// Prints the C library's results for every argument at which Zelto's audio path calls it, one
// line each, as exact bit patterns:
//   <function> <argument>[,<argument>] <result>
// Run on two architectures (one of them under its emulator), the outputs name the functions
// whose results differ. The arguments are those the processor can reach: the filter bank's
// coefficient functions at every frequency and gain a parameter can hold (its interval snaps them
// to a grid), and the skewed parameter mapping of JUCE's NormalisableRange, which turns a value
// into the processor's setting.
#include "dsp/ParametricEQ.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

struct Range
{
    float start, end, interval, skew;
};

// Params::createLayout's ranges that have a skew: the five frequencies and the bell's Q. The
// gains are linear, and a linear range calls no C library function.
constexpr Range skewedRanges[] = {
    { 20.0f, 500.0f, 1.0f, 0.3f },     // hpFreq
    { 30.0f, 500.0f, 1.0f, 0.3f },     // lsFreq
    { 100.0f, 8000.0f, 1.0f, 0.3f },   // bellFreq
    { 2000.0f, 16000.0f, 1.0f, 0.3f }, // hsFreq
    { 2000.0f, 20000.0f, 1.0f, 0.3f }, // lpFreq
    { 0.3f, 8.0f, 0.01f, 0.5f },       // bellQ
};

constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
} // namespace

int main()
{
    // The filter bank's angle: w0 = f * 2 pi / rate, f clamped below Nyquist, as in angleFor().
    for (const double rate : sampleRates)
        for (int hz = 20; hz <= 20000; ++hz)
        {
            const double f = std::min(static_cast<double>(static_cast<float>(hz)),
                                      kiv::ParametricEQ::maxFrequencyRatio * rate);
            const double w0 = f * 6.283185307179586 / rate;
            print("cos", w0, std::cos(w0));
            print("sin", w0, std::sin(w0));
        }

    // The shelves' and the bell's amplitude, A = 10^(dB / 40), and the shelves' sqrt(A), at every
    // gain the 0.1 dB grid from -15 to 15 dB holds.
    for (int step = 0; step <= 300; ++step)
    {
        const float gainDb = -15.0f + 0.1f * static_cast<float>(step);
        const double exponent = static_cast<double>(gainDb) / 40.0;
        const double amplitude = std::pow(10.0, exponent);
        print("pow", 10.0, exponent, amplitude);
        print("sqrt", amplitude, std::sqrt(amplitude));
    }

    // NormalisableRange<float> with a skew: convertTo0to1 raises the proportion to the skew,
    // convertFrom0to1 takes it back through exp(log(p) / skew).
    for (const auto& range : skewedRanges)
    {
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
