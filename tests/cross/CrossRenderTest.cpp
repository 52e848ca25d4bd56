// zelto-render built for another architecture and run under its emulator (make test-arm64-render)
// against this machine's build of it, on the same files. The two must agree bit for bit when the
// two C libraries agree on every function the audio path calls at the arguments it can reach
// (zelto_libm_values); where they do not, the renders may differ in the last bits of the
// coefficients only, so by no more than 1e-6 of full scale. The test prints which case it found.
#include "tools/RenderToolFixture.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace
{
/** The other architecture's programs, as the cross build's ctest passes them. */
struct Target
{
    juce::StringArray emulator;
    juce::String render, libmValues;
};

std::optional<Target> targetFromEnvironment()
{
    const char* emulator = std::getenv("ZELTO_TARGET_EMULATOR");
    const char* render = std::getenv("ZELTO_TARGET_RENDER");
    const char* libm = std::getenv("ZELTO_TARGET_LIBM_VALUES");
    if (emulator == nullptr || render == nullptr || libm == nullptr)
        return std::nullopt;

    Target target{ juce::StringArray::fromTokens(emulator, " ", ""), render, libm };
    target.emulator.removeEmptyStrings();
    return target;
}

struct LibmComparison
{
    std::size_t evaluations = 0;
    std::map<std::string, std::size_t> differing; // function -> results that differ
    std::string firstDifference;

    bool agrees() const { return differing.empty(); }
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

/** "cos 3fb9... 3fef..." -> the function, its arguments and its result. */
struct Evaluation
{
    std::string function, arguments, result;
};

Evaluation parse(const std::string& line)
{
    Evaluation e;
    std::istringstream(line) >> e.function >> e.arguments >> e.result;
    return e;
}

struct Case
{
    const char* name;
    int channels;
    double rate;
    std::vector<std::string> options;
};
} // namespace

class CrossRenderTest : public test::RenderToolTest
{
protected:
    Target target;

    void SetUp() override
    {
        test::RenderToolTest::SetUp();
        const auto fromEnvironment = targetFromEnvironment();
        ASSERT_TRUE(fromEnvironment.has_value())
            << "ZELTO_TARGET_EMULATOR, ZELTO_TARGET_RENDER and ZELTO_TARGET_LIBM_VALUES name the "
               "other architecture's build; run through make test-arm64-render";
        target = *fromEnvironment;
    }

    juce::StringArray onTarget(const juce::String& program) const
    {
        auto command = target.emulator;
        command.add(program);
        return command;
    }

    LibmComparison compareLibm()
    {
        const auto here = run(juce::StringArray{ ZELTO_LIBM_VALUES_PATH }, {});
        const auto there = run(onTarget(target.libmValues), {});
        EXPECT_EQ(here.exitCode, 0);
        EXPECT_EQ(there.exitCode, 0) << there.output.substr(0, 2000);

        const auto ours = lines(here.output), theirs = lines(there.output);
        EXPECT_EQ(ours.size(), theirs.size());

        LibmComparison comparison;
        for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        {
            const auto a = parse(ours[i]), b = parse(theirs[i]);
            // The same list of calls on both sides, or the comparison below means nothing.
            if (a.function != b.function || a.arguments != b.arguments)
            {
                ADD_FAILURE() << "line " << i + 1 << " differs in its call: " << ours[i] << " / "
                              << theirs[i];
                break;
            }
            ++comparison.evaluations;
            if (a.result != b.result)
            {
                if (comparison.differing.empty())
                    comparison.firstDifference = ours[i] + " here, " + b.result + " there";
                ++comparison.differing[a.function];
            }
        }
        return comparison;
    }
};

TEST_F(CrossRenderTest, OutputMatchesThisMachinesRender)
{
    const auto libm = compareLibm();
    ASSERT_GT(libm.evaluations, 200000u) << "the C library's results were not both read whole";

    if (libm.agrees())
        std::printf("C libraries: identical results for all %zu evaluations "
                    "(cos, sin, pow, sqrt, powf, logf, expf); the renders must be bit-identical\n",
                    libm.evaluations);
    else
    {
        std::printf("C libraries: results differ in");
        for (const auto& [function, count] : libm.differing)
            std::printf(" %s (%zu)", function.c_str(), count);
        std::printf(" of %zu evaluations, first: %s; the renders must agree within 1e-6\n", libm.evaluations,
                    libm.firstDifference.c_str());
    }

    const std::vector<Case> cases{
        { "stereo noise, a preset by name and values over it",
          2,
          48000.0,
          { "--preset", "Vocal Air", "--set", "bellGain=-7.3", "--set", "hpFreq=137" } },
        { "mono noise, a preset by number, every stage, an odd block",
          1,
          44100.0,
          { "--preset", "2", "--block", "100", "--set", "hpFreq=61", "--set", "hsGain=4.4", "--set",
            "bellQ=3.7", "--set", "lpFreq=13 kHz" } },
        { "stereo noise at 96 kHz, values only",
          2,
          96000.0,
          { "--set", "lsFreq=77", "--set", "lsGain=-11.9", "--set", "bellFreq=2345", "--set", "bellGain=9.1",
            "--set", "hsFreq=9876", "--set", "hsGain=-2.2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto input = test::noiseBuffer(c.channels, static_cast<int>(c.rate), 11, 0.5f);
        writeWav("in.wav", input, c.rate);
        file("here.wav").deleteFile();
        file("there.wav").deleteFile();

        auto arguments = c.options;
        arguments.insert(arguments.end(), { "--quiet", "@in.wav" });
        auto hereArguments = arguments, thereArguments = arguments;
        hereArguments.push_back("@here.wav");
        thereArguments.push_back("@there.wav");

        const auto here = render(hereArguments);
        ASSERT_EQ(here.exitCode, 0) << here.output;
        const auto there = run(onTarget(target.render), thereArguments);
        ASSERT_EQ(there.exitCode, 0) << there.output;

        const auto ours = read("here.wav"), theirs = read("there.wav");
        ASSERT_EQ(ours.samples.getNumChannels(), c.channels);
        ASSERT_TRUE(ours.isFloat);
        ASSERT_EQ(theirs.samples.getNumChannels(), ours.samples.getNumChannels());
        ASSERT_EQ(theirs.samples.getNumSamples(), ours.samples.getNumSamples());
        // The settings must have changed the sound, or agreeing on it proves little.
        EXPECT_GT(test::largestDifference(ours.samples, input), 1.0e-2f);

        const float difference = test::largestDifference(ours.samples, theirs.samples);
        if (test::identical(ours.samples, theirs.samples))
            std::printf("%s: bit-identical\n", c.name);
        else
            std::printf("%s: largest difference %.3g\n", c.name, static_cast<double>(difference));

        if (libm.agrees())
            EXPECT_TRUE(test::identical(ours.samples, theirs.samples)) << "largest difference " << difference;
        else
            EXPECT_LE(difference, 1.0e-6f);
    }
}
