// The editor as the LV2 UI: knobs and control ports move each other through the host, and the
// spectrum shows the instance's output when the host shares the instance.

#include "lv2/Lv2EditorUi.h"
#include "lv2/Lv2Harness.h"
#include "lv2/Lv2Ports.h"

#include "support/EditorChildren.h"
#include "support/KnobSlider.h"
#include "support/PumpUntil.h"
#include "testkit/AudioBuffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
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

    Lv2EditorUi::HostFeatures features;
    features.instance = &lv2.instance;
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

    for (int opened = 0; opened < 5; ++opened)
    {
        Lv2EditorUi::HostFeatures features;
        features.instance = &lv2.instance;
        Lv2EditorUi ui(features);
        const auto seen = ui.getAnalyzerRing().writeCount.load();
        EXPECT_TRUE(test::pumpUntil([&] { return ui.getAnalyzerRing().writeCount.load() != seen; }));
    }

    playing = false;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}
