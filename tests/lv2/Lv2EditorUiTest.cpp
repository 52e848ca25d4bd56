// The editor as the LV2 UI: knobs and control ports move each other through the host, and the
// spectrum shows the instance's output when the host shares the instance.

#include "lv2/Lv2EditorUi.h"
#include "editor/UserSettings.h"
#include "lv2/HostDrivenMessages.h"
#include "lv2/Lv2Harness.h"
#include "lv2/Lv2Ports.h"
#include "lv2/SpectrumPortsHost.h"
#include "ui/SpectrumAnalyzer.h"
#include "ui/Theme.h"

#include "support/EditorChildren.h"
#include "support/KnobSlider.h"
#include "support/PumpUntil.h"
#include "support/Render.h"
#include "support/XWindowState.h"
#include "testkit/AudioBuffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct HostWrites
{
    std::vector<std::pair<std::uint32_t, float>> writes;

    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t format, const void* buffer)
    {
        ASSERT_EQ(size, sizeof(float));
        ASSERT_EQ(format, 0u);
        static_cast<HostWrites*>(controller)->writes.emplace_back(port, *static_cast<const float*>(buffer));
    }
};

void portEvent(Lv2EditorUi& ui, std::uint32_t port, float value)
{
    ui.portEvent(port, sizeof value, 0, &value);
}
} // namespace

TEST(Lv2EditorUi, PortsMoveTheKnobsAndTheKnobsWriteThePorts)
{
    HostWrites host;
    Lv2EditorUi::HostFeatures features;
    features.write = HostWrites::write;
    features.controller = &host;
    Lv2EditorUi ui(features);
    test::Children children(ui.getEditor());
    ASSERT_EQ(children.knobs.size(), 9u);
    auto& midGain = test::sliderOf(*children.knobs[4]);

    // The host's value is shown and not echoed back; what is not a value is ignored.
    portEvent(ui, 4, 6.0f);
    EXPECT_EQ(midGain.getValue(), 6.0);
    portEvent(ui, 4, std::numeric_limits<float>::quiet_NaN());
    portEvent(ui, Lv2Ports::enabled, 0.0f);
    const double wrongSize = 3.0;
    ui.portEvent(4, sizeof wrongSize, 0, &wrongSize);
    EXPECT_EQ(midGain.getValue(), 6.0);
    EXPECT_TRUE(host.writes.empty());

    // A knob turned by the user writes its port, in the parameter's own units.
    auto& midFreq = test::sliderOf(*children.knobs[3]);
    midFreq.setValue(2500.0, juce::sendNotificationSync);
    ASSERT_FALSE(host.writes.empty());
    EXPECT_EQ(host.writes.back(), std::make_pair(3u, 2500.0f));

    // The bypass button writes the bypass port.
    host.writes.clear();
    children.bypass->triggerClick();
    ASSERT_TRUE(test::pumpUntil([&] { return !host.writes.empty(); }));
    EXPECT_EQ(host.writes.back(), std::make_pair(Lv2Ports::bypass, 1.0f));
}

TEST(Lv2EditorUi, TheSpectrumFollowsTheSharedInstance)
{
    test::Lv2Harness lv2(2);
    auto input = testkit::noiseBuffer(2, 1024);
    juce::AudioBuffer<float> output(2, 1024);
    for (std::uint32_t ch = 0; ch < 2; ++ch)
        lv2.connectAudio(2, ch, input.getReadPointer(static_cast<int>(ch)),
                         output.getWritePointer(static_cast<int>(ch)));

    // Before a UI looks, the instance has no reader and leaves its ring alone.
    lv2.instance.run(1024);
    ASSERT_EQ(lv2.instance.getAnalyzerRing().writeCount.load(), 0u);

    const auto shared = lv2.view();
    Lv2EditorUi::HostFeatures features;
    features.instance = &shared;
    Lv2EditorUi ui(features);

    lv2.instance.run(1024);
    ASSERT_TRUE(test::pumpUntil([&] { return ui.getAnalyzerRing().writeCount.load() == 1024u; }));

    std::vector<float> shown(1024);
    ui.getAnalyzerRing().copyNewest(shown.data(), 1024);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(shown[static_cast<std::size_t>(i)],
                  (output.getSample(0, i) + output.getSample(1, i)) * 0.5f)
            << i;
}

// Without instance access (a UI in another process) the spectrum comes through the host: the UI's
// requests reach the instance's port, and the replies come back as port events. The rate travels
// with them: the peak is drawn at 1 kHz of a 44.1 kHz instance, not of the editor's 48 kHz.
TEST(Lv2EditorUi, WithoutTheInstanceTheSpectrumComesThroughThePorts)
{
    test::FakeLv2State urids;
    constexpr double rate = 44100.0;
    test::Lv2Harness lv2(2, 512, rate, &urids.map);
    test::SpectrumPortsHost ports(urids.map);
    ports.connect(lv2.instance, 2);

    Lv2EditorUi::HostFeatures features;
    features.controller = &ports;
    features.write = [](LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                        std::uint32_t format, const void* buffer)
    {
        auto& host = *static_cast<test::SpectrumPortsHost*>(controller);
        if (format == host.urids.eventTransfer && port == Lv2Ports::spectrumRequests(2))
            host.fromUi.emplace_back(static_cast<const std::uint8_t*>(buffer),
                                     static_cast<const std::uint8_t*>(buffer) + size);
    };
    features.map = &urids.map;
    features.channels = 2;
    Lv2EditorUi ui(features);
    ui.show(); // a window of its own: it asks only while shown
    test::Children children(ui.getEditor());
    auto& analyzer = dynamic_cast<kiv::ui::SpectrumAnalyzer&>(*children.display->getChildComponent(0));

    // A 1 kHz sine, one block of it per turn of the UI's loop, as a host's audio runs beside it.
    std::vector<float> sine(512);
    int played = 0;
    int requestsSeen = 0;
    auto playBlock = [&]
    {
        for (auto& sample : sine)
            sample = static_cast<float>(
                std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * played++ / rate));
        std::vector<float> left(sine), right(sine);
        lv2.connectAudio(2, 0, left.data(), left.data());
        lv2.connectAudio(2, 1, right.data(), right.data());
        requestsSeen += static_cast<int>(ports.fromUi.size());
        ports.prepareBlock();
        lv2.instance.run(512);
        ports.forEachReply([&](const LV2_Atom& atom, std::uint32_t size)
                           { ui.portEvent(Lv2Ports::spectrum(2), size, ports.urids.eventTransfer, &atom); });
    };
    const int peakBin = static_cast<int>(std::lround(1000.0 * 2048 / rate));
    ASSERT_TRUE(test::pumpUntil(
        [&]
        {
            playBlock();
            return analyzer.getLevels()[static_cast<std::size_t>(peakBin)] > 0.85f;
        }));
    EXPECT_GT(requestsSeen, 0);

    // The line's highest point is over 1 kHz on the editor's frequency axis.
    analyzer.setSize(824, 210);
    const auto image = test::render(analyzer);
    const auto lineColour = kiv::ui::mutableTheme().accentBright;
    int peakX = -1, peakY = image.getHeight();
    for (int x = 8; x < 816; ++x)
        for (int y = 8; y < peakY; ++y)
            if (test::colourDistance(image.getPixelAt(x, y), lineColour) < 60)
            {
                peakX = x;
                peakY = y;
                break;
            }
    // 20 Hz to 20 kHz over the 808 px of the plot, which starts at x = 8; the same peak read at
    // 48 kHz would lie 10 px to the right.
    const double expectedX = 8.0 + (std::log10(1000.0) - std::log10(20.0)) / 3.0 * 808.0;
    EXPECT_NEAR(peakX, expectedX, 4.0);
    EXPECT_LT(peakY, 40);
}

// The editor's size menu (100 to 200 %) sizes the host's window through ui:resize.
TEST(Lv2EditorUi, TheHostsWindowFollowsTheEditorsSize)
{
    struct Sizes
    {
        std::vector<std::pair<int, int>> asked;
    } sizes;
    LV2UI_Resize resize{ &sizes, [](LV2UI_Feature_Handle handle, int width, int height)
                         {
                             static_cast<Sizes*>(handle)->asked.emplace_back(width, height);
                             return 0;
                         } };
    Lv2EditorUi::HostFeatures features;
    features.resize = &resize;
    Lv2EditorUi ui(features);
    ASSERT_FALSE(sizes.asked.empty());
    EXPECT_EQ(sizes.asked.back(), std::make_pair(ui.getEditor().getWidth(), ui.getEditor().getHeight()));

    ui.getEditor().setInterfaceSize(150);
    ASSERT_EQ(ui.getEditor().getInterfaceSize(), 150) << "the test's screen is too small for 150 %";
    EXPECT_EQ(sizes.asked.back(), std::make_pair(1290, 780));
    // The widget the host embeds holds the whole editor, whether or not the host follows.
    EXPECT_TRUE(test::pumpUntil(
        [&]
        {
            const auto x = test::xWindowState(reinterpret_cast<unsigned long>(ui.getWidget()));
            return x.width == 1290 && x.height == 780;
        }));

    // A host that sizes the UI itself (its window fixed, or dragged by the user) gets the largest
    // size that fits, and is not asked back for another.
    const auto asked = sizes.asked.size();
    const struct
    {
        int width, height, percent;
    } hostSizes[] = { { 1100, 700, 125 }, { 1720, 1040, 200 }, { 900, 500, 100 }, { 1300, 1000, 150 } };
    for (const auto& h : hostSizes)
    {
        ui.hostResized(h.width, h.height);
        EXPECT_EQ(ui.getEditor().getInterfaceSize(), h.percent) << h.width << " x " << h.height;
    }
    EXPECT_EQ(sizes.asked.size(), asked);
}

// A host with no parent window to give (ui:parent is optional) shows the UI in a window of its
// own, through ui:showInterface; the user's close ends it, and idle() says so.
TEST(Lv2EditorUi, WithoutAParentTheUiOpensAWindowOfItsOwn)
{
    Lv2EditorUi ui(Lv2EditorUi::HostFeatures{});
    const auto window = reinterpret_cast<unsigned long>(ui.getWidget());
    auto x = test::xWindowState(window);
    ASSERT_TRUE(x.exists);
    EXPECT_FALSE(x.viewable) << "shown only when the host asks";

    ui.show();
    ASSERT_TRUE(test::pumpUntil([&] { return test::xWindowState(window).viewable; }));
    x = test::xWindowState(window);
    EXPECT_TRUE(x.topLevel);
    EXPECT_EQ(x.name, "KIV ZELTO");
    EXPECT_EQ(std::make_pair(x.width, x.height), std::make_pair(860, 520));
    EXPECT_FALSE(ui.closedByUser());

    test::askToClose(window);
    EXPECT_TRUE(test::pumpUntil([&] { return ui.closedByUser(); }));
    EXPECT_TRUE(test::pumpUntil([&] { return !test::xWindowState(window).viewable; }));

    ui.show();
    EXPECT_FALSE(ui.closedByUser());
}

// The desktop's scale that the host passes (ui:scaleFactor) picks the first size, until the user
// chooses one in the editor's menu.
TEST(Lv2EditorUi, TheHostsScaleFactorPicksTheSizeUntilTheUserChoosesOne)
{
    ASSERT_TRUE(UserSettings::file().deleteRecursively());
    Lv2EditorUi::HostFeatures features;
    features.scaleFactor = 2.0f;
    {
        Lv2EditorUi ui(features);
        EXPECT_EQ(ui.getEditor().getInterfaceSize(), 200);
    }
    features.scaleFactor = 1.5f;
    {
        Lv2EditorUi ui(features);
        EXPECT_EQ(ui.getEditor().getInterfaceSize(), 150);
    }

    ASSERT_TRUE(UserSettings::saveInterfaceSize(125));
    features.scaleFactor = 2.0f;
    {
        Lv2EditorUi ui(features);
        EXPECT_EQ(ui.getEditor().getInterfaceSize(), 125);
    }
    ASSERT_TRUE(UserSettings::file().deleteRecursively());
}

// The UI opens and closes while the host's audio thread runs the instance it reads from.
TEST(Lv2EditorUi, OpensAndClosesWhileTheAudioRuns)
{
    test::Lv2Harness lv2(2, 256);
    auto input = testkit::noiseBuffer(2, 256);
    juce::AudioBuffer<float> output(2, 256);
    for (std::uint32_t ch = 0; ch < 2; ++ch)
        lv2.connectAudio(2, ch, input.getReadPointer(static_cast<int>(ch)),
                         output.getWritePointer(static_cast<int>(ch)));

    std::atomic<bool> playing{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio(
        [&]
        {
            while (playing.load())
            {
                lv2.instance.run(256);
                ++blocks;
            }
        });

    const auto shared = lv2.view();
    for (int opened = 0; opened < 5; ++opened)
    {
        Lv2EditorUi::HostFeatures features;
        features.instance = &shared;
        Lv2EditorUi ui(features);
        const auto seen = ui.getAnalyzerRing().writeCount.load();
        EXPECT_TRUE(test::pumpUntil([&] { return ui.getAnalyzerRing().writeCount.load() != seen; }));
    }

    playing = false;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}

// Something that keeps JUCE's loop busy (a file descriptor that stays readable, as a flood of X
// events would): the host's idle call still comes back, after a bounded number of steps.
TEST(Lv2EditorUi, AnIdleCallReturnsHoweverBusyTheLoopIs)
{
    juce::SharedResourcePointer<HostDrivenMessages> messages;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1); // never read: readable for good
    int calls = 0;
    juce::LinuxEventLoop::registerFdCallback(pipeEnds[0], [&](int) { ++calls; });

    EXPECT_EQ(messages->dispatchPending(), HostDrivenMessages::maxMessagesPerIdle);
    EXPECT_GE(calls, HostDrivenMessages::maxMessagesPerIdle / 2);

    juce::LinuxEventLoop::unregisterFdCallback(pipeEnds[0]);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_TRUE(test::pumpUntil(
        [&] { return messages->dispatchPending() < HostDrivenMessages::maxMessagesPerIdle; }));
}
