// Sessions saved with the LV2 build that JUCE's wrapper made keep the settings in the LV2 state.

#include "lv2/LegacyLv2State.h"
#include "FakeLv2State.h"
#include "OldSessionState.h"
#include "PluginProcessor.h"
#include "Presets.h"
#include "lv2/Lv2Ports.h"
#include "support/ProcessorFixture.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// A state whose values() decodes itself through the legacy reader, keyed by port symbol for easy
// comparison.
struct SavedState : test::FakeLv2State
{
    std::map<std::string, float> values()
    {
        // The reader pulls properties back through retrieve with this object as the handle, as a
        // host would give them.
        return bySymbol(LegacyLv2State::retrieveValues(retrieve, this, map));
    }
};

// Keys of the legacy state are the plug-in's URI followed by ':' and a name.
const std::string prefix = std::string(ZELTO_LV2_URI) + ":";
} // namespace

TEST(LegacyLv2State, TheSavedBlockGivesEveryValueItHolds)
{
    const std::map<std::string, float> saved{ { "hpFreq", 90.0f },    { "lsFreq", 200.0f },
                                              { "lsGain", -4.5f },    { "bellFreq", 2500.0f },
                                              { "bellGain", 12.0f },  { "bellQ", 2.5f },
                                              { "hsFreq", 9000.0f },  { "hsGain", 1.5f },
                                              { "lpFreq", 16000.0f }, { "bypass", 1.0f } };
    SavedState state;
    test::storeOldSessionState(state, saved);
    // Map equality checks that every saved value comes back unchanged and that nothing extra
    // appears.
    EXPECT_EQ(state.values(), saved);
}

TEST(LegacyLv2State, AProgramNumberGivesThatPresetsValuesOnly)
{
    SavedState state;
    const std::int32_t program = 3;
    // Stored as atom:Int; the test expects exactly the values of factory preset 3 and no others.
    state.store(prefix + "Program", LV2_ATOM__Int, &program, sizeof program);

    std::map<std::string, float> expected;
    for (const auto& [id, value] : Presets::getFactoryPresets()[3].values)
        expected[id.toStdString()] = value;
    EXPECT_EQ(state.values(), expected);
}

TEST(LegacyLv2State, AnythingElseGivesNothing)
{
    const std::int32_t outOfRange = 9;
    const std::string notBase64 = "12.not base64 at all";
    const juce::String unreadableBlock = juce::MemoryBlock("garbage", 7).toBase64Encoding();

    SavedState none, badProgram, badType, badText, badBlock;
    badProgram.store(prefix + "Program", LV2_ATOM__Int, &outOfRange, sizeof outOfRange);
    badType.store(prefix + "StateString", LV2_ATOM__Int, &outOfRange, sizeof outOfRange);
    // Stored without a terminating zero, unlike storeText.
    badText.store(prefix + "StateString", LV2_ATOM__String, notBase64.data(), notBase64.size());
    badBlock.store(prefix + "StateString", LV2_ATOM__String, unreadableBlock.toRawUTF8(),
                   unreadableBlock.getNumBytesAsUTF8());
    // Every one of the five states, including one with nothing stored, must give an empty map, not
    // defaults.
    for (auto* state : { &none, &badProgram, &badType, &badText, &badBlock })
        EXPECT_TRUE(state->values().empty());
}
