#pragma once

#include "SettingsXml.h"
#include "editor/UserSettings.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>

namespace test
{
/** Puts these bytes in the user's settings file, as another process or an editor would have. */
inline bool writeSettings(const std::string& bytes)
{
    const auto file = UserSettings::file();
    return file.getParentDirectory().createDirectory() && file.replaceWithData(bytes.data(), bytes.size());
}

/** Starts and ends each test without a settings file, so no test sees another's choice. */
class CleanSettings : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(UserSettings::file().deleteRecursively()); }
    void TearDown() override { UserSettings::file().deleteRecursively(); }
};
} // namespace test
