#include "editor/UserSettings.h"

#include "support/SettingsFile.h"

#include <gtest/gtest.h>

// The UI test run has a home folder of its own (support/GuiTestMain.cpp), so these tests write
// the settings of nobody real.
class UserSettingsTest : public test::CleanSettings
{
};

TEST_F(UserSettingsTest, FileIsInTheUsersConfigFolder)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    EXPECT_EQ(UserSettings::file(), home.getChildFile(".config/KIV/Zelto.settings"));
}

TEST_F(UserSettingsTest, EverySizeIsReadBackAsSaved)
{
    EXPECT_FALSE(UserSettings::file().exists());
    for (const int percent : { 150, 200, 125, 100, 175 })
    {
        ASSERT_TRUE(UserSettings::saveInterfaceSize(percent));
        EXPECT_EQ(UserSettings::loadInterfaceSize(), percent);
    }
    // Plain XML, which another process (or the user) can read.
    EXPECT_TRUE(UserSettings::file().loadFileAsString().contains("name=\"interfaceSize\" val=\"175\""));
}

TEST_F(UserSettingsTest, AnythingButAValidSizeReadsAs100)
{
    const struct
    {
        const char* what;
        std::string content;
    } cases[] = {
        { "empty file", "" },
        { "garbage", "\x01\x02\xff\xfe not a settings file at all {" },
        { "binary header, nothing after", "PROP" },
        { "binary header, counts past the end", std::string("PROP\xff\xff\xff\x7f\x0dinterfaceSize", 22) },
        { "compressed header, garbage after", "CPRP\x1f\x8b not gzip" },
        { "other XML",
          "<?xml version=\"1.0\"?><SOMETHING><VALUE name=\"interfaceSize\" val=\"150\"/></SOMETHING>" },
        { "broken XML", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"interfaceSize\" val=\"150\"" },
        { "no size", test::settingsXml("somethingElse", "150") },
        { "size not offered", test::settingsXml("interfaceSize", "130") },
        { "size too large", test::settingsXml("interfaceSize", "400") },
        { "negative", test::settingsXml("interfaceSize", "-150") },
        { "trailing junk", test::settingsXml("interfaceSize", "150abc") },
        { "a word", test::settingsXml("interfaceSize", "large") },
        { "huge number", test::settingsXml("interfaceSize", "99999999999999999999150") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::writeSettings(c.content));
        EXPECT_EQ(UserSettings::loadInterfaceSize(), 100);
    }

    // A well-formed file is read, with spaces around the number.
    ASSERT_TRUE(test::writeSettings(test::settingsXml("interfaceSize", " 150 ")));
    EXPECT_EQ(UserSettings::loadInterfaceSize(), 150);
}

TEST_F(UserSettingsTest, UnreadableOrUnwritableFileIsNoError)
{
    // A folder where the file should be: nothing to read, nothing can be written.
    ASSERT_TRUE(UserSettings::file().createDirectory());
    EXPECT_EQ(UserSettings::loadInterfaceSize(), 100);
    EXPECT_FALSE(UserSettings::saveInterfaceSize(150));
    EXPECT_TRUE(UserSettings::file().isDirectory());
    ASSERT_TRUE(UserSettings::file().deleteRecursively());

    // A garbled file is replaced by a good one when a size is saved.
    ASSERT_TRUE(test::writeSettings("garbage"));
    ASSERT_TRUE(UserSettings::saveInterfaceSize(175));
    EXPECT_EQ(UserSettings::loadInterfaceSize(), 175);
}
