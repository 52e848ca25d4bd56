// An audio thread, a host thread and the message thread all working on one processor at once,
// as a DAW does. Run it under ThreadSanitizer (make test-tsan) to check for data races.
#include "PluginProcessor.h"
#include "lv2/RestoreWhileRunning.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Concurrency, AudioHostAndEditorThreadsShareTheProcessorSafely)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser; // this thread becomes the message thread
    ZeltoProcessor processor;
    processor.prepareToPlay(48000.0, 256);

    std::atomic<bool> stop{ false };
    std::atomic<int> blocksProcessed{ 0 };

    std::thread audio(
        [&]
        {
            auto buffer = test::noiseBuffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                processor.processBlock(buffer, midi);
                buffer.applyGain(0.5f); // keep the signal bounded whatever the settings
                blocksProcessed.fetch_add(1);
            }
        });

    juce::MemoryBlock lastSaved;
    std::atomic<bool> hostDone{ false };
    std::thread host(
        [&]
        {
            juce::Random random(42);
            for (int round = 0; round < 300; ++round)
            {
                test::setParam(processor.apvts, "bellGain", random.nextFloat() * 30.0f - 15.0f);
                test::setParam(processor.apvts, "hpFreq", 20.0f + random.nextFloat() * 480.0f);
                test::setParam(processor.apvts, "bypass", random.nextBool() ? 1.0f : 0.0f);
                processor.setCurrentProgram(random.nextInt(5));

                juce::MemoryBlock state;
                processor.getStateInformation(state);
                processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            }

            // The last word: values the test checks once everything has settled.
            test::setParam(processor.apvts, "bellGain", -7.5f);
            test::setParam(processor.apvts, "lsFreq", 250.0f);
            test::setParam(processor.apvts, "bypass", 1.0f);
            processor.getStateInformation(lastSaved);
            hostDone.store(true);
        });

    int editorsOpened = 0;
    for (bool hostRunning = true; hostRunning || editorsOpened < 10;)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        ++editorsOpened;

        for (int frame = 0; frame < 3; ++frame)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(40); // timers and async updates
            editor->createComponentSnapshot(editor->getLocalBounds());
        }
        editor.reset();

        hostRunning = !hostDone.load();
    }

    host.join();
    stop.store(true);
    audio.join();

    EXPECT_GT(blocksProcessed.load(), 0);
    EXPECT_EQ(test::getParam(processor.apvts, "bellGain"), -7.5f);
    EXPECT_EQ(test::getParam(processor.apvts, "lsFreq"), 250.0f);
    EXPECT_EQ(test::getParam(processor.apvts, "bypass"), 1.0f);

    ZeltoProcessor restored;
    restored.setStateInformation(lastSaved.getData(), static_cast<int>(lastSaved.getSize()));
    for (const char* id : { "bellGain", "lsFreq", "bypass", "hpFreq" })
        EXPECT_EQ(test::getParam(restored.apvts, id), test::getParam(processor.apvts, id)) << id;
}

// An LV2 host that restores (and saves) while its audio thread runs the instance: every block
// has the values of one state whole, or of none yet.
TEST(Concurrency, Lv2RestoreWhileTheInstanceRunsHandsOverWholeStates)
{
    struct Nothing
    {
    };
    const auto seen = test::restoreWhileRunning<Nothing>(300, [](const Nothing&) {});
    EXPECT_EQ(seen.tornBlocks, 0);
    EXPECT_GT(seen.blocksWithA, 0);
    EXPECT_GT(seen.blocksWithB, 0);
    EXPECT_TRUE(seen.endedOnB);
}
