// Entry point for the editor tests: JUCE's GUI side (message manager, desktop, fonts) is
// brought up once for the whole run, and only when tests actually run, so that listing the
// tests needs no display.
//
// The tests put editors in real windows on a bare X server, so X errors must not end the run
// (testkit/XErrors.h), and the atoms a window manager would have made must exist
// (support/XWindowState.h).
//
// The editor reads the user's own settings (its interface size) from the home folder. The run
// gets a fresh, empty home of its own, so that a developer's chosen size never shows in the
// tests and the tests never change the developer's settings.
//
// The tests that read text from the drawn pixels are worked out for the DejaVu faces; without
// them JUCE draws another face and those tests fail for no fault of the code, so the run stops
// first and names the package.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/XWindowState.h"
#include "testkit/XErrors.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::createTempFile("zelto-ui-home");
        home.createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        testkit::letXErrorsPass();
        test::internWindowManagerAtoms();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        requireFonts();
    }

    void TearDown() override
    {
        juce.reset();
        home.deleteRecursively();
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;

    // Ends the run at once: a failure here would show as skipped tests, which ctest counts as
    // skipped rather than failed, and JUCE's shutdown is not safe from inside std::exit.
    static void requireFonts()
    {
        const auto installed = juce::Font::findAllTypefaceNames();
        for (const char* face : { "DejaVu Sans", "DejaVu Sans Mono" })
            if (!installed.contains(face))
            {
                std::fflush(stdout);
                std::fprintf(stderr,
                             "The editor tests need the font \"%s\" from the package fonts-dejavu-core "
                             "(./scripts/install-deps.sh test installs it).\n",
                             face);
                std::_Exit(1);
            }
    }
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment);
    return RUN_ALL_TESTS();
}
