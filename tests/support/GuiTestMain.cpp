// Entry point for the editor tests: JUCE's GUI side (message manager, desktop, fonts) is
// brought up once for the whole run, and only when tests actually run, so that listing the
// tests needs no display.
//
// The tests put editors in real windows on a bare X server, so X errors must not end the run
// (support/XErrors.h).
//
// The editor reads the user's own settings (its interface size) from the home folder. The run
// gets a fresh, empty home of its own, so that a developer's chosen size never shows in the
// tests and the tests never change the developer's settings.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/XErrors.h"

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
        test::letXErrorsPass();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        juce.reset();
        home.deleteRecursively();
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment);
    return RUN_ALL_TESTS();
}
