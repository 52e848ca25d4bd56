// Entry point for the editor tests: JUCE's GUI side (message manager, desktop, fonts) is
// brought up once for the whole run, and only when tests actually run, so that listing the
// tests needs no display.
//
// A JUCE application installs an X error handler that lets an error pass (JUCE asks for window
// properties that a bare X server without a window manager does not know); Xlib's own handler
// ends the process. The tests put editors in real windows, so they install one of their own.
//
// The editor reads the user's own settings (its interface size) from the home folder. The run
// gets a fresh, empty home of its own, so that a developer's chosen size never shows in the
// tests and the tests never change the developer's settings.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace
{
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::createTempFile("zelto-ui-home");
        home.createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        XSetErrorHandler(ignoreXError);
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
