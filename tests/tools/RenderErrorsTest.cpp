/*
 * Runs the command-line renderer on inputs and options it must refuse. Each refusal must give the
 * expected exit code and a message after the tool's name, and leave the test's folder exactly as
 * it was. SetUp fills the folder with every file the cases name: a stereo input, a six-channel
 * one, a folder, text and empty files named as audio, a symlink to the input, and two crafted
 * state files built as raw juce::ValueTree streams. Two further tests cover an input the running
 * user cannot read and a render stopped by SIGTERM partway.
 */
#include "RenderToolFixture.h"

#include <unistd.h>

namespace
{
struct ErrorCase
{
    const char* what;
    std::vector<std::string> arguments; // '@name' is a file in the test's folder
    int exitCode;
    // Used inside a wildcard pattern, so a '*' in it stands for any text, such as the folder path
    // before missing.wav.
    const char* message;
};

// Exit codes: 2 bad options or values, 3 unusable input, 4 output refused.
const std::vector<ErrorCase> errorCases{
    { "missing input", { "@missing.wav", "@out.wav" }, 3, "input \"*/missing.wav\" does not exist" },
    { "input is a folder", { "@folder.wav", "@out.wav" }, 3, "is a folder, not an audio file" },
    { "input of an unknown format", { "@text.wav", "@out.wav" }, 3, "is not a WAV, AIFF or FLAC file" },
    { "empty input", { "@empty.flac", "@out.wav" }, 3, "is not a WAV, AIFF or FLAC file" },
    { "six channels", { "@six.wav", "@out.wav" }, 3, "has 6 channels; Zelto processes mono or stereo only" },
    { "unknown output format",
      { "@in.wav", "@out.mp3" },
      4,
      "unknown extension; use .wav, .aif, .aiff or .flac" },
    { "unknown preset name",
      { "--preset", "Loud", "@in.wav", "@out.wav" },
      2,
      "unknown preset \"Loud\"; the presets are 0 \"Flat\"" },
    { "preset number out of range", { "--preset", "5", "@in.wav", "@out.wav" }, 2, "unknown preset \"5\"" },
    { "unknown parameter ID",
      { "--set", "bellgain=3", "@in.wav", "@out.wav" },
      2,
      "unknown parameter ID \"bellgain\"" },
    { "gain above its range",
      { "--set", "bellGain=15.5", "@in.wav", "@out.wav" },
      2,
      "bellGain = 15.5 is outside its range of -15 to 15 dB" },
    { "frequency below its range",
      { "--set", "hpFreq=10", "@in.wav", "@out.wav" },
      2,
      "hpFreq = 10 is outside its range of 20 to 500 Hz" },
    { "Q above its range",
      { "--set", "bellQ=9", "@in.wav", "@out.wav" },
      2,
      "bellQ = 9 is outside its range of 0.3 to 8" },
    { "value in kHz above its range",
      { "--set", "lpFreq=21kHz", "@in.wav", "@out.wav" },
      2,
      "outside its range of 2000 to 20000 Hz" },
    { "value that is no number",
      { "--set", "bellQ=wide", "@in.wav", "@out.wav" },
      2,
      "bellQ takes a number from 0.3 to 8, not \"wide\"" },
    { "value in the wrong unit",
      { "--set", "bellGain=3Hz", "@in.wav", "@out.wav" },
      2,
      "bellGain takes a number from -15 to 15 dB" },
    { "bypass not a switch", { "--set", "bypass=2", "@in.wav", "@out.wav" }, 2, "bypass takes 0 or 1" },
    { "--set without a value", { "--set", "bellGain", "@in.wav", "@out.wav" }, 2, "--set takes ID=VALUE" },
    { "output exists", { "@in.wav", "@existing.wav" }, 4, "already exists; add --force to replace it" },
    { "output is the input", { "--force", "@in.wav", "@in.wav" }, 4, "is the input; choose another name" },
    { "output is the input through a link", { "--force", "@in.wav", "@link.wav" }, 4, "is the input" },
    { "output folder missing", { "@in.wav", "@nowhere/out.wav" }, 4, "does not exist" },
    { "32 bits in FLAC",
      { "--bits", "32", "@in.wav", "@out.flac" },
      4,
      "FLAC file output takes --bits 16 or 24, not 32" },
    { "32 bits in AIFF",
      { "--bits", "32", "@in.wav", "@out.aiff" },
      4,
      "AIFF file output takes --bits 8, 16 or 24" },
    { "depth no format has",
      { "--bits", "20", "@in.wav", "@out.wav" },
      4,
      "takes --bits 8, 16, 24 or 32, not 20" },
    { "block of zero",
      { "--block", "0", "@in.wav", "@out.wav" },
      2,
      "--block takes a whole number from 1 to 65536" },
    { "block not a number", { "--block=big", "@in.wav", "@out.wav" }, 2, "--block takes a whole number" },
    { "unknown option", { "--gain", "3", "@in.wav", "@out.wav" }, 2, "unknown option --gain" },
    { "no output named", { "@in.wav" }, 2, "no OUTPUT given" },
    { "no files named", {}, 2, "no INPUT and OUTPUT given" },
    { "preset given twice",
      { "--preset", "1", "--preset", "2", "@in.wav", "@out.wav" },
      2,
      "--preset is given more than once" },
    { "missing state file",
      { "--state", "@none.state", "@in.wav", "@out.wav" },
      3,
      "state file \"*/none.state\" does not exist" },
    { "state file holding something else",
      { "--state", "@text.wav", "@in.wav", "@out.wav" },
      3,
      "holds no Zelto state" },
    { "state nested until the reader's stack runs out",
      { "--state", "@deep.state", "@in.wav", "@out.wav" },
      3,
      "holds no Zelto state" },
    { "state announcing children it does not hold",
      { "--state", "@hollow.state", "@in.wav", "@out.wav" },
      3,
      "holds no Zelto state" },
    { "state to save exists",
      { "--save-state", "@existing.state", "@in.wav", "@out.wav" },
      4,
      "already exists; add --force" },
    { "state to save is the output",
      { "--force", "--save-state", "@existing.wav", "@in.wav", "@existing.wav" },
      4,
      "is also the INPUT or OUTPUT" },
};
/** A tree in juce::ValueTree's stream format: a type name, no properties, then each child. */
void writeTreeHeader(juce::OutputStream& out, const char* type, int childCount)
{
    out.writeString(type);
    out.writeCompressedInt(0);
    out.writeCompressedInt(childCount);
}

/** 200,000 trees, each inside the one before: reading it recursively overflows the stack. */
juce::MemoryBlock deeplyNestedState()
{
    juce::MemoryOutputStream out;
    writeTreeHeader(out, "PARAMETERS", 1);
    // The outer tree, 200,000 nested ones and a final leaf make 200,002 trees, and each header's
    // count of one child is honoured, so the stream is complete and only its depth defeats a
    // recursive reader.
    for (int depth = 0; depth < 200000; ++depth)
        writeTreeHeader(out, "T", 1);
    writeTreeHeader(out, "T", 0);
    return out.getMemoryBlock();
}

/** The right tree type, claiming 2^31 children and holding none. The count does not fit an int, so
    JUCE's reader takes it as negative, reads no child and would call the tree valid. */
juce::MemoryBlock hollowState()
{
    juce::MemoryOutputStream out;
    out.writeString("PARAMETERS");
    out.writeCompressedInt(0);
    const unsigned char twoToThe31[] = { 4, 0x00, 0x00, 0x00, 0x80 };
    // Written as raw bytes because writeCompressedInt takes an int, which cannot hold this count.
    out.write(twoToThe31, sizeof(twoToThe31));
    return out.getMemoryBlock();
}
} // namespace

class RenderErrorTest : public test::RenderToolTest
{
protected:
    void SetUp() override
    {
        RenderToolTest::SetUp();
        // Stereo noise of 4800 samples, 0.1 s at 48 kHz, used by the cases that need a valid
        // input.
        writeWav("in.wav", test::noiseBuffer(2, 4800, 1), 48000.0);
        writeWav("six.wav", test::noiseBuffer(6, 4800, 2), 48000.0);
        // The target of the cases about an output or a state file that already exists.
        writeWav("existing.wav", test::silentBuffer(1, 10), 48000.0);
        ASSERT_TRUE(file("folder.wav").createDirectory());
        // Text under a .wav name, so the tool must judge the file by its bytes, not its extension.
        ASSERT_TRUE(file("text.wav").replaceWithText("not audio at all, only words in a file named .wav"));
        // Zero bytes under a known extension must be refused like content of an unknown format.
        ASSERT_TRUE(file("empty.flac").create());
        // Its text "kept" lets the snapshot show whether a refused --save-state touched it.
        ASSERT_TRUE(file("existing.state").replaceWithText("kept"));
        ASSERT_TRUE(
            file("deep.state").replaceWithData(deeplyNestedState().getData(), deeplyNestedState().getSize()));
        ASSERT_TRUE(file("hollow.state").replaceWithData(hollowState().getData(), hollowState().getSize()));
        // link.wav points at in.wav, so seeing that the output is the input needs the tool to
        // follow the link.
        ASSERT_EQ(symlink(file("in.wav").getFullPathName().toRawUTF8(),
                          file("link.wav").getFullPathName().toRawUTF8()),
                  0);
    }
};

TEST_F(RenderErrorTest, EveryErrorExplainsItselfExitsNonZeroAndLeavesTheFolderAsItWas)
{
    for (const auto& c : errorCases)
    {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a file left behind is blamed on the case that made it, not
        // on a later one.
        const auto before = snapshot();

        const auto run = render(c.arguments);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // The message may come anywhere after "zelto-render: "; the match is case-sensitive, since
        // matchesWildcard's second argument is false.
        EXPECT_TRUE(juce::String(run.output)
                        .matchesWildcard(juce::String("*zelto-render: *") + c.message + "*", false))
            << "got: " << run.output;
        EXPECT_EQ(snapshot(), before) << "the run created, changed or removed a file";
    }
}

TEST_F(RenderErrorTest, UnreadableInputIsRefused)
{
    // Root reads every file, so as root the tool runs as nobody. That user needs the tool and the
    // folder within reach: a copy of the tool in the folder, and both open to everyone.
    juce::StringArray tool{ ZELTO_RENDER_PATH };
    if (geteuid() == 0)
    {
        const auto copy = file("zelto-render");
        ASSERT_TRUE(juce::File(ZELTO_RENDER_PATH).copyFileTo(copy));
        ASSERT_EQ(chmod(copy.getFullPathName().toRawUTF8(), 0755), 0);
        // Writable by everyone, so that the nobody user can also create its outputs in the folder.
        ASSERT_EQ(chmod(folder.getFullPathName().toRawUTF8(), 0777), 0);
        // setpriv sets the real and effective user and group ids and clears the supplementary
        // groups before running the copy.
        tool = { "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", copy.getFullPathName() };
    }

    // The same user renders a file it may read, so only the permission can stop the next run.
    const auto readable = run(tool, { "@in.wav", "@readable-out.wav" });
    ASSERT_EQ(readable.exitCode, 0) << readable.output;

    // Mode 0 takes read permission from the owner as well; only root could still read the file,
    // and under root the tool runs as nobody.
    ASSERT_EQ(chmod(file("in.wav").getFullPathName().toRawUTF8(), 0), 0);
    const auto refused = run(tool, { "@in.wav", "@out.wav" });
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.output.find("cannot be read"), std::string::npos) << refused.output;
    // The refused run must not create the output it was asked for.
    EXPECT_FALSE(file("out.wav").exists());
}

TEST_F(RenderErrorTest, InterruptedRenderLeavesNoOutputBehind)
{
    // A minute of audio in blocks of one sample takes the tool most of a second even on a fast
    // machine, so the signal lands mid-render.
    writeWav("long.wav", test::noiseBuffer(1, 48000 * 60, 4), 48000.0);
    const auto before = snapshot();

    // The signal goes once the partial output exists: by then the tool handles it.
    juce::ChildProcess shell;
    // $0 is the tool, $1 the input and $2 the folder. The loop also ends if the tool exits first,
    // so the script cannot wait forever; the exit status would then fail the check below.
    ASSERT_TRUE(shell.start(juce::StringArray{
        "/bin/sh", "-c",
        "\"$0\" --block 1 \"$1\" \"$2/out.wav\" & pid=$!\n"
        "until ls \"$2\"/.out.wav.*.part >/dev/null 2>&1 || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done\n"
        "kill -TERM $pid; wait $pid; echo \"exit=$?\"",
        ZELTO_RENDER_PATH, file("long.wav").getFullPathName(), folder.getFullPathName() }));
    const auto output = shell.readAllProcessOutput();

    // wait gives back the tool's own exit status; a tool ended by TERM without handling it would
    // report 143.
    EXPECT_TRUE(output.contains("exit=130")) << output;
    EXPECT_TRUE(output.contains("interrupted; no output written")) << output;
    // long.wav is already in the snapshot, so both out.wav and the .part file must be gone.
    EXPECT_EQ(snapshot(), before);
}
