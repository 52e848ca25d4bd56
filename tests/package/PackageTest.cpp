// The Debian package, unpacked with dpkg -x into a temporary root as dpkg would lay it out under
// /: what it holds, what its control fields promise, and whether its plug-ins, programs and man
// pages work from there. Installing it into this machine's /usr is left to a throwaway root.

#include "HostedBundle.h"
#include "HostedValues.h"
#include "PluginProcessor.h"
#include "support/CommandRun.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace hosting;

namespace
{
const juce::File deb(ZELTO_DEB);

test::CommandRun run(const juce::StringArray& command)
{
    return test::runCommand(command);
}

/** The package's files in a temporary folder, removed again when the test ends. */
class UnpackedPackage
{
public:
    UnpackedPackage()
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("zelto-package-root", "", false);
        root.createDirectory();
        const auto unpacked = run({ "dpkg", "-x", deb.getFullPathName(), root.getFullPathName() });
        EXPECT_EQ(unpacked.exitCode, 0) << unpacked.output;
    }

    ~UnpackedPackage() { root.deleteRecursively(); }

    juce::File operator/(const juce::String& path) const { return root.getChildFile(path); }

    juce::File root;
};

/** The control fields of the package, by name. */
std::map<juce::String, juce::String> controlFields()
{
    std::map<juce::String, juce::String> fields;
    const auto shown = run({ "dpkg-deb", "--field", deb.getFullPathName() });
    for (const auto& line : juce::StringArray::fromLines(shown.output))
        if (line.containsChar(':') && !line.startsWithChar(' '))
            fields[line.upToFirstOccurrenceOf(":", false, false)] =
                line.fromFirstOccurrenceOf(":", false, false).trim();
    return fields;
}

/** The names of the packages a Depends field lists, alternatives included, without versions. */
juce::StringArray packagesNamedIn(const juce::String& depends)
{
    juce::StringArray names;
    for (auto entry : juce::StringArray::fromTokens(depends, ",|", ""))
        names.add(
            entry.upToFirstOccurrenceOf("(", false, false).upToFirstOccurrenceOf(":", false, false).trim());
    names.removeEmptyStrings();
    return names;
}

/** The libraries a binary names itself (not those they pull in), each with the file that the
    dynamic linker picks for it, or an empty path where it finds none. */
std::map<juce::String, juce::String> linkedLibraries(const juce::File& binary)
{
    std::map<juce::String, juce::String> linked;
    for (const auto& line :
         juce::StringArray::fromLines(run({ "objdump", "-p", binary.getFullPathName() }).output))
        if (line.trim().startsWith("NEEDED"))
            linked[line.fromFirstOccurrenceOf("NEEDED", false, false).trim()] = {};

    // "	libm.so.6 => /lib/x86_64-linux-gnu/libm.so.6 (0x00007f...)", and for the dynamic linker
    // itself "	/lib64/ld-linux-x86-64.so.2 (0x00007f...)"
    for (const auto& line : juce::StringArray::fromLines(run({ "ldd", binary.getFullPathName() }).output))
    {
        const auto path =
            line.fromFirstOccurrenceOf(" => ", false, false).upToFirstOccurrenceOf(" (", false, false);
        const auto name =
            path.isNotEmpty()
                ? line.upToFirstOccurrenceOf(" => ", false, false).trim()
                : juce::File(line.upToFirstOccurrenceOf(" (", false, false).trim()).getFileName();
        if (linked.count(name) != 0)
            linked[name] = path.isNotEmpty() ? path : line.upToFirstOccurrenceOf(" (", false, false).trim();
    }
    return linked;
}

/** The folder and name of a library file: dpkg may know /usr/lib/x/libm.so.6 as /lib/x/libm.so.6. */
juce::String lastTwoParts(const juce::String& path)
{
    const juce::File file(path);
    return file.getParentDirectory().getFileName() + "/" + file.getFileName();
}

/** The installed package that owns each library file, e.g. libasound2 for libasound.so.2. */
std::map<juce::String, juce::String> owningPackages(const juce::StringArray& libraryFiles)
{
    juce::StringArray search{ "dpkg", "--search" };
    for (const auto& path : libraryFiles)
        search.add("*/" + lastTwoParts(path));

    // "libc6:amd64: /lib/x86_64-linux-gnu/libm.so.6"; Debian 13 also lists the diversions of a
    // file first ("diversion by libc6 from: /lib64/ld-linux-x86-64.so.2"), which name no owner.
    std::map<juce::String, juce::String> ownerByParts;
    for (const auto& line : juce::StringArray::fromLines(run(search).output))
        if (!line.startsWith("diversion by "))
            ownerByParts[lastTwoParts(line.fromLastOccurrenceOf(": ", false, false).trim())] =
                line.upToFirstOccurrenceOf(":", false, false);

    std::map<juce::String, juce::String> owners;
    for (const auto& path : libraryFiles)
        owners[path] = ownerByParts[lastTwoParts(path)];
    return owners;
}

juce::String firstLineOfGzip(const juce::File& file)
{
    juce::FileInputStream in(file);
    juce::GZIPDecompressorInputStream text(&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    return text.readNextLine();
}

/** Everything that may be installed: these files and, below the two bundle folders, anything. */
const juce::StringArray shippedFiles{ "/usr/bin/zelto",
                                      "/usr/bin/zelto-render",
                                      "/usr/share/applications/zelto.desktop",
                                      "/usr/share/icons/hicolor/scalable/apps/zelto.svg",
                                      "/usr/share/man/man1/zelto.1.gz",
                                      "/usr/share/man/man1/zelto-render.1.gz",
                                      "/usr/share/doc/zelto/copyright",
                                      "/usr/share/doc/zelto/changelog.gz" };
const juce::StringArray bundleFolders{ "/usr/lib/lv2/Zelto.lv2", "/usr/lib/vst3/Zelto.vst3" };
} // namespace

TEST(Package, HoldsTheBundlesProgramsAndPagesAndNothingElse)
{
    const auto listing = run({ "dpkg-deb", "--contents", deb.getFullPathName() });
    ASSERT_EQ(listing.exitCode, 0) << listing.output;

    juce::StringArray files, folders;
    for (const auto& line : juce::StringArray::fromLines(listing.output))
    {
        // drwxr-xr-x root/root 0 2026-12-13 01:50 ./usr/share/doc/zelto/
        auto entries = juce::StringArray::fromTokens(line, " ", "");
        entries.removeEmptyStrings();
        if (entries.size() < 6)
            continue;
        EXPECT_EQ(entries[1], "root/root") << line;
        const auto path = entries[5].fromFirstOccurrenceOf(".", false, false);
        (entries[0].startsWithChar('d') ? folders : files).add(path.trimCharactersAtEnd("/"));
    }

    const auto inBundle = [](const juce::String& path)
    {
        for (const auto& bundle : bundleFolders)
            if (path == bundle || path.startsWith(bundle + "/"))
                return true;
        return false;
    };
    for (const auto& file : files)
        EXPECT_TRUE(shippedFiles.contains(file) || inBundle(file)) << "unexpected file " << file;
    for (const auto& folder : folders)
    {
        const bool holdsShipped =
            std::any_of(shippedFiles.begin(), shippedFiles.end(),
                        [&](const juce::String& f) { return f.startsWith(folder + "/"); });
        const bool holdsBundle =
            std::any_of(bundleFolders.begin(), bundleFolders.end(),
                        [&](const juce::String& b) { return b.startsWith(folder + "/"); });
        EXPECT_TRUE(folder.isEmpty() || holdsShipped || holdsBundle || inBundle(folder))
            << "unexpected folder " << folder;
    }

    for (const auto& wanted : shippedFiles)
        EXPECT_TRUE(files.contains(wanted)) << "missing " << wanted;
    for (const auto& wanted :
         { "/usr/lib/lv2/Zelto.lv2/manifest.ttl", "/usr/lib/lv2/Zelto.lv2/dsp.ttl",
           "/usr/lib/lv2/Zelto.lv2/libZelto.so", "/usr/lib/lv2/Zelto.lv2/libZelto_ui.so" })
        EXPECT_TRUE(files.contains(wanted)) << "missing " << wanted;
    EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                            [](const juce::String& f) {
                                return f.startsWith("/usr/lib/vst3/Zelto.vst3/Contents/") &&
                                       f.endsWith("-linux/Zelto.so");
                            }))
        << "missing the VST3 bundle's library";
}

/** A field of /etc/os-release, e.g. VERSION_ID "13". */
juce::String osReleaseField(const juce::String& name)
{
    for (const auto& line : juce::StringArray::fromLines(juce::File("/etc/os-release").loadFileAsString()))
        if (line.startsWith(name + "="))
            return line.fromFirstOccurrenceOf("=", false, false).unquoted();
    return {};
}

TEST(Package, NamesItsVersionArchitectureAndEveryLibraryItsBinariesNeed)
{
    UnpackedPackage unpacked;
    auto fields = controlFields();
    ASSERT_EQ(osReleaseField("ID"), "debian");
    // The release the package was built on, as Debian writes it for the same version on two
    // releases: 1.0.0~deb12 on bookworm, 1.0.0~deb13 on trixie.
    const auto version = juce::String(ZELTO_VERSION) + "~deb" + osReleaseField("VERSION_ID");
    EXPECT_EQ(fields["Package"], "zelto");
    EXPECT_EQ(fields["Version"], version);
    EXPECT_TRUE(
        juce::String(ZELTO_DEB).endsWith("/zelto_" + version + "_" + fields["Architecture"] + ".deb"));
    EXPECT_EQ(fields["Architecture"], run({ "dpkg", "--print-architecture" }).output.trim());
    EXPECT_EQ(firstLineOfGzip(unpacked / "usr/share/doc/zelto/changelog.gz"),
              "zelto (" + version + ") unstable; urgency=medium")
        << "the changelog's newest entry is for this version";

    const auto depends = packagesNamedIn(fields["Depends"]);
    juce::Array<juce::File> binaries{ unpacked / "usr/bin/zelto", unpacked / "usr/bin/zelto-render",
                                      unpacked / "usr/lib/lv2/Zelto.lv2/libZelto.so",
                                      unpacked / "usr/lib/lv2/Zelto.lv2/libZelto_ui.so" };
    binaries.addArray(
        (unpacked / "usr/lib/vst3/Zelto.vst3").findChildFiles(juce::File::findFiles, true, "*.so"));
    ASSERT_EQ(binaries.size(), 5);

    std::map<juce::String, std::map<juce::String, juce::String>> linked; // binary -> library -> file
    juce::StringArray libraryFiles;
    for (const auto& binary : binaries)
    {
        linked[binary.getFileName()] = linkedLibraries(binary);
        EXPECT_EQ(linked[binary.getFileName()].count("libc.so.6"), 1u) << binary.getFullPathName();
        for (const auto& [library, file] : linked[binary.getFileName()])
        {
            EXPECT_TRUE(file.startsWithChar('/'))
                << binary.getFileName() << " needs " << library << ", not found";
            libraryFiles.addIfNotAlreadyThere(file);
        }
    }

    const auto owners = owningPackages(libraryFiles);
    for (const auto& [binary, libraries] : linked)
        for (const auto& [library, file] : libraries)
            EXPECT_TRUE(depends.contains(owners.at(file)))
                << binary << " needs " << library << " from package '" << owners.at(file)
                << "', not in Depends: " << fields["Depends"];

    // The LV2 plug-ins' library holds no GUI code and names no X11, freetype or fontconfig (the
    // host-level tests check what a headless host loads); the editor's library names freetype.
    for (const auto& [library, file] : linked["libZelto.so"])
        for (const auto* graphics : { "libX11", "libfreetype", "libfontconfig", "libpng" })
            EXPECT_FALSE(library.startsWith(graphics)) << "libZelto.so needs " << library;
    EXPECT_EQ(linked["libZelto_ui.so"].count("libfreetype.so.6"), 1u);

    // JACK too is opened at run time, when the app looks for a server: the app starts where no
    // JACK library is installed, and the package only recommends one.
    for (const auto& [binary, libraries] : linked)
        for (const auto& library : libraries)
            EXPECT_FALSE(library.first.startsWith("libjack")) << binary << " needs " << library.first;
    EXPECT_FALSE(depends.contains("libjack-jackd2-0")) << fields["Depends"];
    EXPECT_TRUE(packagesNamedIn(fields["Recommends"]).contains("libjack-jackd2-0")) << fields["Recommends"];

    // Opened at run time, so no binary names them: the X client libraries for any window, and
    // the fonts the editor draws with (DejaVu, or Liberation in their place).
    for (const auto* wanted : { "libx11-6", "libxext6", "fontconfig-config", "fonts-dejavu-core" })
        EXPECT_TRUE(depends.contains(wanted)) << wanted << " not in Depends: " << fields["Depends"];
}

// JUCE's open-source licence is the GPL v3 up to JUCE 7 and the AGPL v3 from JUCE 8, and it covers
// the plug-ins and programs as a whole; the copyright file must name the one of this build, with
// its text where Debian's common licences do not hold it.
TEST(Package, CopyrightNamesTheLicenceOfTheJuceItWasBuiltWith)
{
    UnpackedPackage unpacked;
    const auto copyright = (unpacked / "usr/share/doc/zelto/copyright").loadFileAsString();
    const bool affero = JUCE_MAJOR_VERSION >= 8;
    const juce::String version = juce::String(JUCE_MAJOR_VERSION) + "." + juce::String(JUCE_MINOR_VERSION) +
                                 "." + juce::String(JUCE_BUILDNUMBER);

    EXPECT_TRUE(copyright.contains("built with JUCE " + version)) << copyright.substring(0, 600);
    EXPECT_TRUE(copyright.contains(
        "Files: JUCE/modules/*\nCopyright: " + juce::String(affero ? "2015-2025" : "2022") +
        ", Raw Material Software Limited\nLicense: " + (affero ? "AGPL-3" : "GPL-3")));
    EXPECT_EQ(copyright.contains("\nLicense: AGPL-3\n"), affero);
    if (affero)
    {
        EXPECT_TRUE(copyright.contains("GNU AFFERO GENERAL PUBLIC LICENSE") ||
                    copyright.contains("https://www.gnu.org/licenses/agpl-3.0.txt"));
    }
    EXPECT_FALSE(copyright.contains("@ZELTO_") || copyright.contains("@JUCE_"))
        << "a placeholder was left unfilled";
}

TEST(Package, Lv2lsFindsBothPluginsInTheUnpackedLv2Folder)
{
    UnpackedPackage unpacked;
    const auto lv2Folder = unpacked / "usr/lib/lv2";
    const auto listed = run({ "env", "LV2_PATH=" + lv2Folder.getFullPathName(), "lv2ls" });
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_EQ(juce::StringArray::fromLines(listed.output.trim()),
              juce::StringArray({ ZELTO_LV2_URI, ZELTO_LV2_MONO_URI }))
        << "the only plug-ins there, found by their URIs";
}

class PackagedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    UnpackedPackage unpacked;
    BundleLoader loader{ unpacked / "usr/lib/vst3/Zelto.vst3", unpacked / "usr/lib/lv2/Zelto.lv2" };
    Format format = GetParam();
};

TEST_P(PackagedPlugin, LoadsFromTheUnpackedBundleAndFiltersAsTheProcessorDoes)
{
    const auto found = loader.scan(format);
    ASSERT_EQ(found.size(), 1);
    if (format == Format::vst3)
    {
        EXPECT_TRUE(found[0]->fileOrIdentifier.startsWith(unpacked.root.getFullPathName()))
            << found[0]->fileOrIdentifier;
    }

    const int blockSize = 512;
    auto instance = loader.load(format, 48000, blockSize);
    ASSERT_NE(instance, nullptr) << nameOf(format) << ": " << loader.lastError;
    EXPECT_EQ(instance->getName(), "KIV ZELTO");
    instance->prepareToPlay(48000, blockSize);

    ZeltoProcessor direct;
    direct.prepareToPlay(48000, blockSize);
    for (const auto& [id, value] :
         Values{ { "hpFreq", 150 }, { "bellFreq", 2500 }, { "bellGain", 9 }, { "lpFreq", 6000 } })
    {
        setThroughHost(format, *instance, id, value);
        test::setParam(direct.apvts, id, value);
    }

    const auto input = test::noiseBuffer(2, blockSize * 4, 3);
    juce::AudioBuffer<float> hosted(input), directOut(input);
    test::processInBlocks(*instance, hosted, blockSize);
    test::processInBlocks(direct, directOut, blockSize);
    instance->releaseResources();

    float filtered = 0, apart = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            filtered = std::max(filtered, std::abs(directOut.getSample(ch, i) - input.getSample(ch, i)));
            apart = std::max(apart, std::abs(hosted.getSample(ch, i) - directOut.getSample(ch, i)));
        }
    EXPECT_GT(filtered, 0.1f) << "the settings audibly filter";
    EXPECT_LE(apart, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P(Formats, PackagedPlugin, ::testing::Values(Format::vst3, Format::lv2),
                         [](const auto& testInfo) { return std::string(nameOf(testInfo.param)); });

TEST(Package, ZeltoRenderRunsFromTheUnpackedRoot)
{
    UnpackedPackage unpacked;
    const auto program = (unpacked / "usr/bin/zelto-render").getFullPathName();

    const auto help = run({ program, "--help" });
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_TRUE(help.output.startsWith("Usage: zelto-render")) << help.output;

    const auto list = run({ program, "--list" });
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_TRUE(list.output.contains("Vocal Air")) << list.output;
}

TEST(Package, ManRendersEachPageWithoutWarnings)
{
    UnpackedPackage unpacked;
    struct Page
    {
        const char* file;
        const char* nameLine;
        juce::StringArray mentions;
    };
    const std::vector<Page> pages{
        { "zelto-render.1.gz",
          "zelto-render - run the Zelto equalizer over audio files",
          { "--preset", "--set", "--save-state", "--force", "zelto(1)" } },
        { "zelto.1.gz",
          "zelto - five-stage parametric equalizer",
          { "/usr/lib/lv2/Zelto.lv2", "zelto-render(1)" } },
    };
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.file);
        const auto path = (unpacked / "usr/share/man/man1").getChildFile(page.file).getFullPathName();
        const auto shown =
            run({ "env", "LC_ALL=C", "MANWIDTH=80", "man", "--warnings", "-P", "cat", "-l", path });
        EXPECT_EQ(shown.exitCode, 0) << shown.output;
        EXPECT_FALSE(shown.output.containsIgnoreCase("warning")) << shown.output;
        EXPECT_TRUE(shown.output.contains(page.nameLine)) << shown.output;
        for (const auto& text : page.mentions)
            EXPECT_TRUE(shown.output.contains(text)) << text << "\n" << shown.output;
    }
}

TEST(Package, DesktopEntryStartsTheShippedAppWithTheShippedIcon)
{
    UnpackedPackage unpacked;
    juce::StringPairArray entry;
    for (const auto& line :
         juce::StringArray::fromLines((unpacked / "usr/share/applications/zelto.desktop").loadFileAsString()))
        if (line.containsChar('='))
            entry.set(line.upToFirstOccurrenceOf("=", false, false),
                      line.fromFirstOccurrenceOf("=", false, false));

    const auto program = entry["Exec"].upToFirstOccurrenceOf(" ", false, false);
    EXPECT_EQ(program, "zelto");
    EXPECT_EQ(run({ "test", "-f", (unpacked / "usr/bin").getChildFile(program).getFullPathName(), "-a", "-x",
                    (unpacked / "usr/bin").getChildFile(program).getFullPathName() })
                  .exitCode,
              0)
        << "no program usr/bin/" << program;

    const auto icons =
        (unpacked / "usr/share/icons/hicolor")
            .findChildFiles(juce::File::findFiles, true, entry["Icon"] + ".svg;" + entry["Icon"] + ".png");
    EXPECT_FALSE(icons.isEmpty()) << "no hicolor icon named " << entry["Icon"];
    EXPECT_TRUE(juce::StringArray::fromTokens(entry["Categories"], ";", "").contains("Audio"))
        << entry["Categories"];
}
