// What the LV2 keeps beside the host's port values: the values of an older session that no port
// holds survive the host's next save, and this build's own state counts over an older build's.

#include "lv2/Lv2SavedState.h"
#include "FakeLv2State.h"
#include "Lv2Harness.h"
#include "OldSessionState.h"
#include "support/SameSamples.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
const std::string stateString = std::string(ZELTO_LV2_URI) + ":StateString";
const std::string heldValues = std::string(ZELTO_LV2_URI) + ":HeldValues";

std::map<std::string, float> inUse(const test::Lv2Harness& lv2)
{
    std::map<std::string, float> values;
    for (std::uint32_t port = 0; port < Lv2Ports::numParameters; ++port)
        values[Lv2Ports::controls()[port].symbol.toStdString()] = lv2.instance.valueInUse(port);
    return values;
}

/** A block of noise through the instance. */
juce::AudioBuffer<float> render(test::Lv2Harness& lv2)
{
    auto audio = testkit::noiseBuffer(2, 1024, 5);
    for (std::uint32_t ch = 0; ch < 2; ++ch)
        lv2.connectAudio(2, ch, audio.getReadPointer(static_cast<int>(ch)),
                         audio.getWritePointer(static_cast<int>(ch)));
    lv2.instance.run(1024);
    return audio;
}

const std::map<std::string, float> oldSession{ { "hpFreq", 90.0f },    { "lsFreq", 200.0f },
                                               { "lsGain", -4.5f },    { "bellFreq", 2500.0f },
                                               { "bellGain", 6.0f },   { "bellQ", 2.5f },
                                               { "hsFreq", 9000.0f },  { "hsGain", -3.0f },
                                               { "lpFreq", 16000.0f }, { "bypass", 0.0f } };
} // namespace

TEST(Lv2SavedState, TheTextReadsBackAndSkipsWhatItCannotRead)
{
    const auto port = [](const char* symbol) { return Lv2Ports::indexOf(symbol); };
    const Lv2SavedState::Values values{ { port("hpFreq"), 90.0f },
                                        { port("lsGain"), -4.5f },
                                        { port("bellQ"), 1.23f } };
    EXPECT_EQ(Lv2SavedState::format(values), "hpFreq=90 lsGain=-4.5 bellQ=1.23");
    EXPECT_EQ(Lv2SavedState::parse(Lv2SavedState::format(values)), values);
    EXPECT_TRUE(Lv2SavedState::format({}).empty());

    const struct
    {
        const char* text;
        std::map<std::string, float> expected;
    } cases[] = {
        { "", {} },
        { "  bellGain=6   lsGain=-1 ", { { "bellGain", 6.0f }, { "lsGain", -1.0f } } },
        { "nosuch=3 bellGain=6", { { "bellGain", 6.0f } } },
        { "enabled=0", {} },
        { "bellGain= bellGain=abc bellGain=6x bellGain bellGain=inf bellGain=nan", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::FakeLv2State::bySymbol(Lv2SavedState::parse(c.text)), c.expected) << c.text;
}

// A host that saves with lilv keeps its port values and what save() stores: an older session's
// values, which no port holds, must be among the latter. Saved before the first block or after.
TEST(Lv2SavedState, AnOldSessionsValuesSurviveTheHostsNextSave)
{
    for (const bool runFirst : { true, false })
    {
        SCOPED_TRACE(runFirst ? "saved after a block" : "saved before any block");
        test::FakeLv2State state;
        test::storeOldSessionState(state, oldSession);
        test::Lv2Harness restored(2, 4096, 48000.0, &state.map);
        ASSERT_EQ(restored.restore(state), LV2_STATE_SUCCESS);
        if (runFirst)
            render(restored);

        ASSERT_EQ(restored.save(state), LV2_STATE_SUCCESS);
        EXPECT_FALSE(state.holds(stateString));
        auto held = test::FakeLv2State::bySymbol(Lv2SavedState::parse(state.text(heldValues)));
        held.erase("bypass"); // its port holds the session's value: it may or may not be stored
        auto filterValues = oldSession;
        filterValues.erase("bypass");
        EXPECT_EQ(held, filterValues) << state.text(heldValues);

        test::Lv2Harness reopened(2, 4096, 48000.0, &state.map);
        ASSERT_EQ(reopened.restore(state), LV2_STATE_SUCCESS);
        const auto again = render(reopened);
        EXPECT_EQ(inUse(reopened), oldSession);
        if (!runFirst)
        {
            EXPECT_TRUE(test::identical(again, render(restored)));
        }
    }
}

// Carla hands back every key it ever restored: an older build's text stays in the state beside
// this build's. The ports, and the values this build stored, count; the old text does not.
TEST(Lv2SavedState, ThisBuildsStateCountsOverAnOlderBuildsText)
{
    const struct
    {
        const char* held;
        float bellGainInUse;
    } cases[] = { { "", 2.0f }, { "bellGain=-3", -3.0f } };
    for (const auto& c : cases)
    {
        test::FakeLv2State state;
        test::storeOldSessionState(state, { { "bellGain", 12.0f } });
        state.storeText(heldValues, c.held);
        test::Lv2Harness lv2(2, 4096, 48000.0, &state.map);
        lv2.control("bellGain") = 2.0f;
        lv2.restore(state);
        render(lv2);
        EXPECT_EQ(lv2.inUse("bellGain"), c.bellGainInUse) << "held: " << c.held;
    }
}

// A held value ends when the host writes its port; a state that leaves a value out gives the
// port its say again.
TEST(Lv2SavedState, AHeldValueEndsWhenTheHostWritesItsPortOrARestoreLeavesItOut)
{
    test::FakeLv2State state;
    state.storeText(heldValues, "bellGain=6 lsGain=3");
    test::Lv2Harness lv2(2, 4096, 48000.0, &state.map);
    lv2.restore(state);
    render(lv2);
    EXPECT_EQ(lv2.inUse("bellGain"), 6.0f);

    lv2.control("bellGain") = 2.0f;
    render(lv2);
    EXPECT_EQ(lv2.inUse("bellGain"), 2.0f);
    lv2.save(state);
    EXPECT_EQ(state.text(heldValues), "lsGain=3");

    state.storeText(heldValues, "");
    lv2.restore(state);
    render(lv2);
    EXPECT_EQ(lv2.inUse("lsGain"), 0.0f);
    EXPECT_EQ(lv2.inUse("bellGain"), 2.0f);
    lv2.save(state);
    EXPECT_EQ(state.text(heldValues), "");
    EXPECT_TRUE(state.holds(heldValues)) << "stored also when empty: it marks this build's state";
}
