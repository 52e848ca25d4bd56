/*
 * Checks the command-line renderer against the same processor run inside the test. For each case
 * the tool's output file must hold the same float bits that processInProcess gives for the same
 * input, rate, block size and settings, made once as options and once as calls on the processor.
 * Further tests cover how --set, --preset, --state and --save-state combine, bypass, each output
 * format and bit depth, the printed summary, --list, --help and --force. Each test writes its
 * inputs into the fixture's folder and names files there as '@name'.
 */
#include "RenderToolFixture.h"

using test::identical;
using test::processInProcess;
using test::setParam;

namespace
{
struct MatchCase
{
    const char* name;
    int channels;
    double rate;
    // Passed to the tool as --block and to the in-process run, so both split the audio the same
    // way.
    int block;
    const char* signal; // "sine" or "noise"
    // Tool options; a --block given here takes the place of the one made from block.
    std::vector<std::string> options;
    std::function<void(ZeltoProcessor&)> configure; // the same settings, made in-process
};

juce::AudioBuffer<float> makeSignal(const std::string& kind, int channels, int samples, double rate)
{
    // Any kind other than "sine" gives noise.
    if (kind == "sine")
        return test::sineBuffer(channels, samples, rate);
    return test::noiseBuffer(channels, samples, 7);
}
} // namespace

using RenderTest = test::RenderToolTest;

TEST_F(RenderTest, OutputEqualsTheProcessorRunInProcessBitForBit)
{
    const std::vector<MatchCase> cases{
        { "stereo sine, a preset by name",
          2,
          48000.0,
          512,
          "sine",
          { "--preset", "Vocal Air" },
          [](ZeltoProcessor& p) { p.setCurrentProgram(1); } },
        { "mono noise, a preset by number and values over it, odd block",
          1,
          44100.0,
          100,
          "noise",
          { "--preset", "3", "--set", "hsGain=-6", "--set", "lpFreq=9 kHz", "--set", "hpFreq=200" },
          [](ZeltoProcessor& p)
          {
              // The preset first and the values over it, since the tool applies --set after
              // --preset.
              p.setCurrentProgram(3);
              setParam(p.apvts, "hsGain", -6.0f);
              setParam(p.apvts, "lpFreq", 9000.0f);
              setParam(p.apvts, "hpFreq", 200.0f);
          } },
        { "stereo noise at 96 kHz, every stage, tiny blocks",
          2,
          96000.0,
          7,
          "noise",
          { "--block", "7", "--set", "hpFreq=50", "--set", "lsGain=4", "--set", "bellGain=-8", "--set",
            "bellQ=3", "--set", "hsGain=5", "--set", "lpFreq=15000" },
          [](ZeltoProcessor& p)
          {
              setParam(p.apvts, "hpFreq", 50.0f);
              setParam(p.apvts, "lsGain", 4.0f);
              setParam(p.apvts, "bellGain", -8.0f);
              setParam(p.apvts, "bellQ", 3.0f);
              setParam(p.apvts, "hsGain", 5.0f);
              setParam(p.apvts, "lpFreq", 15000.0f);
          } },
        { "stereo noise at 22.05 kHz with a preset",
          2,
          22050.0,
          512,
          "noise",
          { "--preset", "warm body" },
          [](ZeltoProcessor& p) { p.setCurrentProgram(2); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One and a half seconds at the case's rate: 44100 * 1.5 = 66150 samples for the mono
        // case.
        const auto input = makeSignal(c.signal, c.channels, static_cast<int>(c.rate * 1.5), c.rate);
        writeWav("in.wav", input, c.rate);
        // Removed before each run, as no case passes --force and an existing output is refused.
        file("out.wav").deleteFile();

        auto arguments = c.options;
        // Only the third case names --block itself, with 7, the same as its block field.
        if (std::find(arguments.begin(), arguments.end(), "--block") == arguments.end())
            arguments.insert(arguments.end(), { "--block", std::to_string(c.block) });
        arguments.insert(arguments.end(), { "@in.wav", "@out.wav" });

        const auto run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        // With no --bits a WAV output is 32-bit float, so it can hold the processor's samples
        // exactly.
        const auto output = read("out.wav");
        EXPECT_EQ(output.sampleRate, c.rate);
        EXPECT_TRUE(output.isFloat);
        EXPECT_EQ(output.bitsPerSample, 32);

        const auto expected = processInProcess(input, c.rate, c.block, c.configure);
        // identical compares bits, so any change in the order of operations or the block splitting
        // would fail here.
        EXPECT_TRUE(identical(output.samples, expected));

        // The settings must have done something, or the comparison above proves little.
        EXPECT_GT(test::largestDifference(output.samples, input), 1.0e-3f);
    }
}

TEST_F(RenderTest, SetAppliesAfterThePresetAndChangesTheOutput)
{
    const double rate = 48000.0;
    writeWav("in.wav", test::noiseBuffer(2, 48000, 3), rate);

    // Both runs use the preset; only the second adds a bellGain value, placed before --preset.
    ASSERT_EQ(render({ "--preset", "Vocal Air", "@in.wav", "@preset.wav" }).exitCode, 0);
    ASSERT_EQ(render({ "--set", "bellGain=-12", "--preset", "Vocal Air", "@in.wav", "@set.wav" }).exitCode,
              0);

    // Written before --preset on the command line, the value still wins over the preset's +2 dB.
    const auto input = read("in.wav").samples;
    // Program 1 is the preset called Vocal Air, as in the first match case, and 512 is the block
    // size the tool uses when none is given.
    const auto expected = processInProcess(input, rate, 512,
                                           [](ZeltoProcessor& p)
                                           {
                                               p.setCurrentProgram(1);
                                               setParam(p.apvts, "bellGain", -12.0f);
                                           });
    EXPECT_TRUE(identical(read("set.wav").samples, expected));
    // Shows that the value changed the sound, so the match above is not one the preset alone would
    // give.
    EXPECT_FALSE(identical(read("preset.wav").samples, read("set.wav").samples));
}

TEST_F(RenderTest, SavedStateRestoresTheSameSoundAndParameters)
{
    const double rate = 44100.0;
    writeWav("in.wav", test::noiseBuffer(2, 44100, 5), rate);

    // A state written without rendering, then used for a render.
    const auto save = render(
        { "--preset", "De-Mud", "--set", "bellQ=4.5", "--set", "lsGain=-3", "--save-state", "@mix.state" });
    ASSERT_EQ(save.exitCode, 0) << save.output;
    ASSERT_EQ(render({ "--state", "@mix.state", "@in.wav", "@from-state.wav" }).exitCode, 0);
    ASSERT_EQ(
        render({ "--preset", "De-Mud", "--set", "bellQ=4.5", "--set", "lsGain=-3", "@in.wav", "@direct.wav" })
            .exitCode,
        0);
    // The state carries every setting the options made, so rendering from it matches rendering
    // with the options.
    EXPECT_TRUE(identical(read("from-state.wav").samples, read("direct.wav").samples));

    // The file is the plug-in's own state: a fresh processor (as in a DAW) reads it.
    juce::MemoryBlock block;
    ASSERT_TRUE(file("mix.state").loadFileAsData(block));
    ZeltoProcessor restored;
    restored.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    // bellQ and lsGain are the values given; bellFreq and hpFreq, which no --set named, show that
    // the whole parameter set came through.
    EXPECT_FLOAT_EQ(test::getParam(restored.apvts, "bellQ"), 4.5f);
    EXPECT_FLOAT_EQ(test::getParam(restored.apvts, "lsGain"), -3.0f);
    EXPECT_FLOAT_EQ(test::getParam(restored.apvts, "bellFreq"), 300.0f);
    EXPECT_FLOAT_EQ(test::getParam(restored.apvts, "hpFreq"), 60.0f);

    // And a state saved by a processor in-process (as a DAW would) drives the tool, with --set over it.
    ZeltoProcessor inDaw;
    // Program 4 is the preset called Bright Master, as the format test below shows.
    inDaw.setCurrentProgram(4);
    setParam(inDaw.apvts, "bellGain", 6.0f);
    juce::MemoryBlock dawState;
    inDaw.getStateInformation(dawState);
    ASSERT_TRUE(file("daw.state").replaceWithData(dawState.getData(), dawState.getSize()));

    // One run reads a state, sets a value over it, saves the result and renders, all at once.
    const auto run = render({ "--state", "@daw.state", "--set", "hsGain=-2", "--save-state", "@again.state",
                              "@in.wav", "@daw.wav" });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto expected =
        processInProcess(read("in.wav").samples, rate, 512,
                         [&](ZeltoProcessor& p)
                         {
                             // The same order as the tool's: the state first, then the --set value
                             // over it.
                             p.setStateInformation(dawState.getData(), (int)dawState.getSize());
                             setParam(p.apvts, "hsGain", -2.0f);
                         });
    EXPECT_TRUE(identical(read("daw.wav").samples, expected));

    juce::MemoryBlock again;
    ASSERT_TRUE(file("again.state").loadFileAsData(again));
    ZeltoProcessor reread;
    reread.setStateInformation(again.getData(), static_cast<int>(again.getSize()));
    EXPECT_FLOAT_EQ(test::getParam(reread.apvts, "bellGain"), 6.0f);
    EXPECT_FLOAT_EQ(test::getParam(reread.apvts, "hsGain"), -2.0f);
    // hsFreq was named by neither --set nor setParam, so it must pass unchanged through both state
    // files.
    EXPECT_FLOAT_EQ(test::getParam(reread.apvts, "hsFreq"), 12000.0f);
}

TEST_F(RenderTest, BypassGivesTheInputUnchangedFromTheFirstSample)
{
    const double rate = 48000.0;
    const auto input = test::noiseBuffer(2, 24000, 11);
    writeWav("in.wav", input, rate);

    // However the bypass arrives, with a preset that would change the sound a lot.
    const std::vector<std::vector<std::string>> ways{
        { "--preset", "Vocal Air", "--bypass", "--block", "64", "@in.wav", "@out.wav" },
        { "--preset", "Vocal Air", "--set", "bypass=on", "@in.wav", "@out.wav" },
        { "--state", "@bypassed.state", "@in.wav", "@out.wav" },
    };
    // The state that the third way reads is saved before the loop, with the preset and bypass on.
    ASSERT_EQ(render({ "--preset", "Vocal Air", "--bypass", "--save-state", "@bypassed.state" }).exitCode, 0);

    for (const auto& arguments : ways)
    {
        // Elements 1 and 2 tell the ways apart: "Vocal Air --bypass", "Vocal Air --set" and
        // "@bypassed.state @in.wav".
        SCOPED_TRACE(arguments[1] + " " + arguments[2]);
        // Deleted before each run, because none of the ways passes --force.
        file("out.wav").deleteFile();
        const auto run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Bit-identical from sample 0, so the bypassed output allows no fade and no delay.
        EXPECT_TRUE(identical(read("out.wav").samples, input));
    }
}

TEST_F(RenderTest, WritesEachFormatAtItsDepthWithTheInputsRateAndChannels)
{
    struct FormatCase
    {
        const char* output;
        std::vector<std::string> bits;
        const char* formatName;
        int expectedBits;
        bool isFloat;
    };
    // Without --bits, WAV gives 32-bit float, and AIFF and FLAC give 24-bit integers.
    const std::vector<FormatCase> cases{
        { "out.wav", {}, "WAV file", 32, true },
        { "out.wav", { "--bits", "16" }, "WAV file", 16, false },
        { "out.aiff", {}, "AIFF file", 24, false },
        { "out.aif", { "--bits", "16" }, "AIFF file", 16, false },
        { "out.flac", {}, "FLAC file", 24, false },
        { "out.flac", { "--bits", "16" }, "FLAC file", 16, false },
    };

    const double rate = 88200.0;
    const auto input = test::sineBuffer(1, 20000, rate);
    writeWav("in.wav", input, rate);
    const auto expected =
        processInProcess(input, rate, 512, [](ZeltoProcessor& p) { p.setCurrentProgram(4); });

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.output) + " " + std::to_string(c.expectedBits));
        auto arguments = c.bits;
        arguments.insert(arguments.end(),
                         { "--force", "--preset", "Bright Master", "@in.wav", std::string("@") + c.output });
        const auto run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const auto output = read(c.output);
        EXPECT_EQ(output.formatName, c.formatName);
        EXPECT_EQ(output.bitsPerSample, c.expectedBits);
        EXPECT_EQ(output.isFloat, c.isFloat);
        EXPECT_EQ(output.sampleRate, rate);
        ASSERT_EQ(output.samples.getNumChannels(), 1);
        ASSERT_EQ(output.samples.getNumSamples(), input.getNumSamples());

        // One step of the integer format: 16 bits give 1/32768, about 3.05e-5; a float output must
        // match exactly.
        const float quantisationStep = c.isFloat ? 0.0f : 1.0f / float(1 << (c.expectedBits - 1));
        EXPECT_LE(test::largestDifference(output.samples, expected), quantisationStep);
    }

    // A FLAC file reads back as an input too.
    const auto fromFlac = render({ "@out.flac", "@flac-in.wav" });
    ASSERT_EQ(fromFlac.exitCode, 0) << fromFlac.output;
    EXPECT_EQ(read("flac-in.wav").samples.getNumSamples(), input.getNumSamples());
}

TEST_F(RenderTest, SummaryListAndHelp)
{
    // 48000 samples at 48 kHz, so the summary should report 1.00 s.
    writeWav("in.wav", test::sineBuffer(2, 48000, 48000.0), 48000.0);
    const auto run = render({ "--set", "bellQ=1.234", "@in.wav", "@out.wav" });
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("1.00 s"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("peak in -6.0 dBFS"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("realtime"), std::string::npos) << run.output;
    // 1.234 is not on the parameter's 0.01 grid, so the tool reports the value it used instead.
    EXPECT_NE(run.output.find("bellQ moves in steps of 0.01: set to 1.23"), std::string::npos) << run.output;

    writeWav("silence.wav", test::silentBuffer(1, 100), 48000.0);
    // Silence has no finite peak in dB, so the summary must print -inf.
    EXPECT_NE(render({ "@silence.wav", "@silent-out.wav" }).output.find("peak out -inf dBFS"),
              std::string::npos);

    const auto list = render({ "--list" });
    EXPECT_EQ(list.exitCode, 0);
    for (const char* expected :
         { "Vocal Air", "Bright Master", "bellQ", "0.3 to 8", "2000 to 20000", "-15 to 15" })
        EXPECT_NE(list.output.find(expected), std::string::npos) << expected;

    const auto help = render({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Usage: zelto-render"), std::string::npos);
}

TEST_F(RenderTest, ForceReplacesAnExistingOutput)
{
    writeWav("in.wav", test::noiseBuffer(2, 1000, 2), 48000.0);
    // A different rate and length from the input, so any part of the old file that stayed would
    // show.
    writeWav("out.wav", test::silentBuffer(1, 10), 8000.0);

    const auto run = render({ "--force", "@in.wav", "@out.wav" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // With no options the tool passes the input through unchanged, so the replaced file must equal
    // it.
    EXPECT_TRUE(identical(read("out.wav").samples, read("in.wav").samples));
    // Two entries, in.wav and out.wav: no temporary or backup file stays behind.
    EXPECT_EQ(snapshot().size(), 2u);
}
