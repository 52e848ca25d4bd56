// The built Standalone app, started as a user starts it, on an X display of its own: its window
// opens at the interface size remembered in the user's settings file, and a size chosen in its
// menu is there again when the app is started anew.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

namespace
{
constexpr int designWidth = 860, designHeight = 520;
// The Standalone's window is titled with the plug-in's name.
constexpr const char* windowTitle = "^KIV ZELTO$";

juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(10000);
    return output;
}

/** An X server of the test's own, large enough for the window at 200 %, on a free display. */
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        // -displayfd: the server picks a free display and writes its number when it is ready.
        if (!server.start({ "Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp" }))
            return;
        juce::String number;
        char c = 0;
        while (server.readProcessOutput(&c, 1) == 1 && c != '\n')
            number += juce::String::charToString(c);
        if (number.containsOnly("0123456789") && number.isNotEmpty())
            name = ":" + number;
    }

    ~VirtualDisplay()
    {
        // Asked to stop, the server removes its lock file and socket; killed, it would not. Its
        // lock file names its process.
        const auto lock = juce::File("/tmp/.X" + name.substring(1) + "-lock");
        const int pid = lock.loadFileAsString().trim().getIntValue();
        if (name.isNotEmpty() && pid > 0)
            ::kill(pid, SIGTERM);
        if (!server.waitForProcessToFinish(5000))
            server.kill();
    }

    juce::String name; // empty if the server did not start
private:
    juce::ChildProcess server;
};

struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;
};

class StandaloneWindowTest : public ::testing::Test
{
protected:
    VirtualDisplay display;
    juce::File home = juce::File::createTempFile("zelto-standalone-home");
    juce::File settings = home.getChildFile(".config/KIV/Zelto.settings");
    std::unique_ptr<juce::ChildProcess> app;

    void SetUp() override
    {
        ASSERT_TRUE(juce::File(ZELTO_STANDALONE_APP).existsAsFile()) << ZELTO_STANDALONE_APP;
        ASSERT_TRUE(display.name.isNotEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(home.createDirectory());
    }

    void TearDown() override
    {
        quit();
        home.deleteRecursively();
    }

    /** A command run on the test's display. */
    juce::String x(juce::StringArray command)
    {
        command.insert(0, "DISPLAY=" + display.name);
        command.insert(0, "env");
        return run(command);
    }

    void writeSettings(const juce::String& content)
    {
        ASSERT_TRUE(settings.getParentDirectory().createDirectory());
        ASSERT_TRUE(settings.replaceWithText(content));
    }

    /** Starts the app for a user whose home is `home`; the geometry of its window once shown. */
    std::optional<Geometry> start()
    {
        app = std::make_unique<juce::ChildProcess>();
        const juce::StringArray command{ "env", "HOME=" + home.getFullPathName(), "DISPLAY=" + display.name,
                                         ZELTO_STANDALONE_APP };
        if (!app->start(command, 0))
            return std::nullopt;
        for (int attempt = 0; attempt < 300; ++attempt)
        {
            const auto ids = juce::StringArray::fromLines(
                x({ "xdotool", "search", "--onlyvisible", "--name", windowTitle }).trim());
            if (ids.size() == 1 && ids[0].isNotEmpty())
            {
                window = ids[0];
                juce::Thread::sleep(500); // let it settle at its size
                return geometry(window);
            }
            juce::Thread::sleep(100);
        }
        return std::nullopt;
    }

    void quit()
    {
        if (app != nullptr)
            app->kill();
        app.reset();
    }

    std::optional<Geometry> geometry(const juce::String& id)
    {
        const auto lines = juce::StringArray::fromLines(x({ "xdotool", "getwindowgeometry", "--shell", id }));
        Geometry g;
        int found = 0;
        for (const auto& line : lines)
        {
            const auto key = line.upToFirstOccurrenceOf("=", false, false);
            const int value = line.fromFirstOccurrenceOf("=", false, false).getIntValue();
            if (key == "X")
                g.x = value, ++found;
            else if (key == "Y")
                g.y = value, ++found;
            else if (key == "WIDTH")
                g.width = value, ++found;
            else if (key == "HEIGHT")
                g.height = value, ++found;
        }
        return found == 4 ? std::optional<Geometry>(g) : std::nullopt;
    }

    juce::String window;
};

juce::String settingsXml(const juce::String& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"interfaceSize\" "
           "val=\"" +
           value + "\"/>\n</PROPERTIES>\n";
}
} // namespace

TEST_F(StandaloneWindowTest, OpensAtTheRememberedSizeAndRemembersTheMenusChoice)
{
    // Without settings: the design's size. What the window has beyond the editor (JUCE's title
    // bar and frame, its note about the muted input) is the same at every size.
    const auto plain = start();
    ASSERT_TRUE(plain.has_value());
    const int frameWidth = plain->width - designWidth, frameHeight = plain->height - designHeight;
    EXPECT_TRUE(frameWidth >= 0 && frameWidth < 20) << plain->width;
    EXPECT_TRUE(frameHeight >= 0 && frameHeight < 100) << plain->height;
    quit();

    const struct
    {
        const char* what;
        juce::String content;
        int percent;
    } cases[] = { { "150 %", settingsXml("150"), 150 },
                  { "125 %", settingsXml("125"), 125 },
                  { "garbage", "\x01garbage", 100 },
                  { "empty", "", 100 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeSettings(c.content);
        const auto g = start();
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(g->width, designWidth * c.percent / 100 + frameWidth);
        EXPECT_EQ(g->height, designHeight * c.percent / 100 + frameHeight);
        quit();
    }

    // Right-click on the empty band under the knobs (the design's y = 470, 50 px above the
    // editor's bottom), then the menu's last entry, "200 %".
    ASSERT_TRUE(settings.deleteFile());
    const auto g = start();
    ASSERT_TRUE(g.has_value());
    const int border = frameWidth / 2;
    x({ "xdotool", "mousemove", "--sync", juce::String(g->x + border + 430),
        juce::String(g->y + g->height - border - 50), "click", "3" });
    juce::String menu;
    for (int attempt = 0; attempt < 50 && menu.isEmpty(); ++attempt)
    {
        juce::Thread::sleep(100);
        menu = x({ "xdotool", "search", "--onlyvisible", "--name", "^menu$" }).trim();
    }
    ASSERT_TRUE(menu.isNotEmpty()) << "no menu opened";
    const auto m = geometry(menu);
    ASSERT_TRUE(m.has_value());
    juce::Thread::sleep(400); // a menu ignores clicks in its first 250 ms
    x({ "xdotool", "mousemove", "--sync", juce::String(m->x + m->width / 2),
        juce::String(m->y + m->height - 8) });
    juce::Thread::sleep(200);
    x({ "xdotool", "click", "1" });
    juce::Thread::sleep(800);

    const auto chosen = geometry(window);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->width, 1720 + frameWidth);
    EXPECT_EQ(chosen->height, 1040 + frameHeight);
    EXPECT_TRUE(settings.loadFileAsString().contains("val=\"200\"")) << settings.loadFileAsString();
    quit();

    // A new process: the window opens at 200 %.
    const auto again = start();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->width, 1720 + frameWidth);
    EXPECT_EQ(again->height, 1040 + frameHeight);
}
