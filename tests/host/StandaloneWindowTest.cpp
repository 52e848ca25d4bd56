// The built Standalone app, started as a user starts it, on an X display of its own: its window
// opens at the interface size remembered in the user's settings file, stays whole on a screen
// too small for that size, and a size chosen in its menu is there again when the app is started
// anew. Without a display it says so; --help and --version answer without one.
#include "StandaloneAppRun.h"
#include "support/CommandRun.h"
#include "support/PollUntil.h"
#include "support/SettingsXml.h"
#include "support/VirtualDisplay.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
constexpr int designWidth = 860, designHeight = 520;

test::CommandRun run(const juce::StringArray& command)
{
    return test::runCommand(command, 20000);
}

using test::VirtualDisplay;

struct Frame
{
    int width = 0, height = 0;
};

struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;

    bool operator==(const Geometry& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << g.width << " x " << g.height << " at " << g.x << ", " << g.y;
}

class StandaloneWindowTest : public test::StandaloneAppTest
{
protected:
    explicit StandaloneWindowTest(const char* screen = "1920x1200x24")
        : StandaloneAppTest(screen)
    {
    }

    juce::File settings = home.getChildFile(".config/KIV/Zelto.settings");

    juce::String x(const juce::StringArray& command) { return app.onDisplay(command); }

    void writeSettings(const juce::String& content)
    {
        ASSERT_TRUE(settings.getParentDirectory().createDirectory());
        ASSERT_TRUE(settings.replaceWithText(content));
    }

    ::testing::AssertionResult start() { return app.start(); }
    bool quit() { return app.quit(); }

    /** The window's geometry once `wanted` holds for it; the last one seen if it never does. */
    std::optional<Geometry> geometryOnce(const std::function<bool(const Geometry&)>& wanted)
    {
        std::optional<Geometry> last;
        test::pollUntil(
            [&]
            {
                last = geometry(app.window);
                return last.has_value() && wanted(*last);
            });
        return last;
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

    /** What the window has beyond the editor (JUCE's title bar and border, its note about the
        muted input), measured at the design's size: the same at every size. */
    std::optional<Frame> measureFrame()
    {
        if (const auto started = start(); !started)
        {
            ADD_FAILURE() << started.message();
            return std::nullopt;
        }
        // JUCE sizes the window before it shows it: once shown at the editor's size or more, what
        // is beyond the editor is the frame.
        const auto plain = geometryOnce([](const Geometry& g)
                                        { return g.width >= designWidth && g.height >= designHeight; });
        quit();
        if (!plain.has_value())
        {
            ADD_FAILURE() << "the window's geometry cannot be read";
            return std::nullopt;
        }
        return Frame{ plain->width - designWidth, plain->height - designHeight };
    }
};

juce::String settingsXml(const char* percent)
{
    return test::settingsXml("interfaceSize", percent);
}

auto sizeIs(int percent, Frame frame)
{
    return [=](const Geometry& g)
    {
        return g.width == designWidth * percent / 100 + frame.width &&
               g.height == designHeight * percent / 100 + frame.height;
    };
}
} // namespace

TEST_F(StandaloneWindowTest, OpensAtTheRememberedSizeAndRemembersTheMenusChoice)
{
    // Without settings: the design's size.
    const auto frame = measureFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->width >= 0 && frame->width < 20) << frame->width;
    EXPECT_TRUE(frame->height >= 0 && frame->height < 100) << frame->height;

    const struct
    {
        const char* what;
        juce::String content;
        int percent;
    } cases[] = { { "150 %", settingsXml("150"), 150 }, { "125 %", settingsXml("125"), 125 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeSettings(c.content);
        ASSERT_TRUE(start());
        const auto g = geometryOnce(sizeIs(c.percent, *frame));
        ASSERT_TRUE(g.has_value());
        EXPECT_PRED1(sizeIs(c.percent, *frame), *g) << *g;
        quit();
    }

    // Right-click on the empty band under the knobs (the design's y = 470, 50 px above the
    // editor's bottom), then the menu's last entry, "200 %".
    ASSERT_TRUE(settings.deleteFile());
    ASSERT_TRUE(start());
    const auto g = geometryOnce(sizeIs(100, *frame));
    ASSERT_TRUE(g.has_value());
    const int border = frame->width / 2;
    x({ "xdotool", "mousemove", "--sync", juce::String(g->x + border + 430),
        juce::String(g->y + g->height - border - 50), "click", "3" });
    // The menu, found by its title; JUCE may show thin shadow windows beside it, so the largest.
    std::optional<Geometry> m;
    ASSERT_TRUE(test::pollUntil(
        [&]
        {
            m.reset();
            for (const auto& id : juce::StringArray::fromLines(
                     x({ "xdotool", "search", "--onlyvisible", "--name", "^menu$" }).trim()))
                if (const auto candidate = geometry(id))
                    if (!m || candidate->width * candidate->height > m->width * m->height)
                        m = candidate;
            return m.has_value() && m->height > 100;
        }))
        << "no menu opened";
    // A menu ignores clicks in its first moments: click until it closes.
    EXPECT_TRUE(test::pollUntil(
        [&]
        {
            x({ "xdotool", "mousemove", "--sync", juce::String(m->x + m->width / 2),
                juce::String(m->y + m->height - 8), "click", "1" });
            return x({ "xdotool", "search", "--onlyvisible", "--name", "^menu$" }).trim().isEmpty();
        },
        20000, 200));

    const auto chosen = geometryOnce(sizeIs(200, *frame));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_PRED1(sizeIs(200, *frame), *chosen) << *chosen;
    EXPECT_TRUE(test::pollUntil([&] { return settings.loadFileAsString().contains("val=\"200\""); }))
        << settings.loadFileAsString();
    ASSERT_TRUE(quit());

    // The app's own settings (its audio devices, where its window was) are JUCE's file, named
    // after the plug-in; the interface size is in a file of its own that every host shares.
    EXPECT_TRUE(appSettings.loadFileAsString().contains("windowX")) << appSettings.getFullPathName();
    EXPECT_FALSE(appSettings.loadFileAsString().contains("interfaceSize"));
    EXPECT_FALSE(settings.loadFileAsString().contains("windowX"));

    // A new process: the window opens at 200 %.
    ASSERT_TRUE(start());
    const auto again = geometryOnce(sizeIs(200, *frame));
    ASSERT_TRUE(again.has_value());
    EXPECT_PRED1(sizeIs(200, *frame), *again) << *again;
}

/** The common laptop screen, too small for 200 % with the window's title bar and note. */
class StandaloneOn1080LineScreen : public StandaloneWindowTest
{
protected:
    StandaloneOn1080LineScreen()
        : StandaloneWindowTest("1920x1080x24")
    {
    }
};

TEST_F(StandaloneOn1080LineScreen, At200PercentTheWholeWindowStaysOnTheScreen)
{
    const auto frame = measureFrame();
    ASSERT_TRUE(frame.has_value());
    ASSERT_GT(1040 + frame->height, 1080) << "the frame is too small for this screen to matter";

    writeSettings(settingsXml("200"));
    ASSERT_TRUE(start());
    const auto onScreen = [](const Geometry& g)
    { return g.x >= 0 && g.y >= 0 && g.x + g.width <= 1920 && g.y + g.height <= 1080; };
    const auto g =
        geometryOnce([&](const Geometry& now) { return sizeIs(175, *frame)(now) && onScreen(now); });
    ASSERT_TRUE(g.has_value());
    EXPECT_PRED1(sizeIs(175, *frame), *g) << *g;
    EXPECT_PRED1(onScreen, *g) << *g;
}

TEST(StandaloneCommandLine, AnswersOptionsAndNamesAMissingDisplay)
{
    // A display number that no server holds.
    int unused = 90;
    while (juce::File("/tmp/.X11-unix/X" + juce::String(unused)).exists() ||
           juce::File("/tmp/.X" + juce::String(unused) + "-lock").exists())
        ++unused;
    const auto noServer = ":" + juce::String(unused);

    const struct
    {
        const char* what;
        juce::StringArray command;
        int exitCode;
        juce::String says;
    } cases[] = {
        { "--help",
          { "env", "-u", "DISPLAY", ZELTO_STANDALONE_APP, "--help" },
          0,
          "Usage: zelto [--help | --version]" },
        { "--version",
          { "env", "-u", "DISPLAY", ZELTO_STANDALONE_APP, "--version" },
          0,
          "zelto " ZELTO_VERSION },
        { "no DISPLAY", { "env", "-u", "DISPLAY", ZELTO_STANDALONE_APP }, 1, "zelto: DISPLAY is not set" },
        { "no server",
          { "env", "DISPLAY=" + noServer, ZELTO_STANDALONE_APP },
          1,
          "zelto: cannot open display \"" + noServer + "\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto output = run(c.command);
        EXPECT_EQ(output.exitCode, c.exitCode) << output.output;
        EXPECT_TRUE(output.output.startsWith(c.says)) << output.output;
        if (c.exitCode != 0)
        {
            EXPECT_EQ(juce::StringArray::fromLines(output.output.trim()).size(), 1) << output.output;
        }
    }
}
