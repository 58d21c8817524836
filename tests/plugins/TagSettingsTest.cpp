// The tag settings: built-in values and the registry form.
#include "AudioFormats.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "TagSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The current settings belong to the process and not to this object, so a change made in one test
// would carry over to the next; SetUp puts the built-in values back before each one. The hive
// needs no such reset, because every test gets a new fixture with its own folder.
class TagSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentTagSettings(BuiltInTagSettings()); }

    // Gives the raw stored values, past LoadTagSettings and SaveTagSettings. The open has to
    // succeed in an empty hive too: the partial-values test calls this before anything has been
    // saved.
    TRegistry Key()
    {
        TRegistry reg(Hive);
        EXPECT_TRUE(reg.OpenKey(QString::fromLatin1(TagSettingsKey), true));
        return reg;
    }

    // Must stay above Hive: members are built in order of declaration, and Hive takes its path
    // from Dir.
    QTemporaryDir Dir;
    TRegistryHive Hive{Dir.filePath(QStringLiteral("registry.reg"))};
};

// A setting added to TTagSettings has to be compared here as well, or the load and save tests will
// not notice when it is lost.
bool SameSettings(const TTagSettings& A, const TTagSettings& B)
{
    return A.TagToWrite == B.TagToWrite && A.PrefTagToRead == B.PrefTagToRead && A.NeedDelTag == B.NeedDelTag
        && A.SaveOriginalWriteTime == B.SaveOriginalWriteTime;
}

TEST_F(TagSettingsTest, BuiltInValuesWriteEachFormatsNativeKindAndRemoveNothing)
{
    const TTagSettings settings = BuiltInTagSettings();
    const std::pair<TAudioFormat, TTagKind> natives[] = {
        {afWav, tkNone},       {afWAVPack, tkAPE},     {afMonkey, tkID3v2}, {afOGG, tkVorbis},
        {afAC3, tkNone},       {afAAC, tkID3v2},       {afDTS, tkNone},     {afTTA, tkID3v2},
        {afWMA, tkExWMA},      {afOptimFrog, tkID3v2}, {afFLAC, tkVorbis},  {afTwinVQ, tkTwinVQ},
        {afCDATrack, tkNone},  {afMPEG, tkID3v2},      {afMPEGplus, tkID3v2}, {afMP4, tkMp4},
        {afUnknown, tkNone},
    };
    for (const auto& [format, kind] : natives) {
        // TagToWrite holds a set of kinds as bits, PrefTagToRead one plain kind. tkNone has no bit
        // in the set, so it is expected as 0.
        EXPECT_EQ(settings.TagToWrite[format], kind ? KindBit(kind) : 0) << FormatName(format).toStdString();
        EXPECT_EQ(settings.PrefTagToRead[format], kind) << FormatName(format).toStdString();
    }
    EXPECT_FALSE(settings.NeedDelTag);
    EXPECT_TRUE(settings.SaveOriginalWriteTime);
    // No registry key: the built-in values stay.
    LoadTagSettings(Hive);
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), settings));
}

TEST_F(TagSettingsTest, SavedValuesLoadBackInTheirStoredForm)
{
    TTagSettings settings = BuiltInTagSettings();
    settings.TagToWrite[afMPEG] = KindBit(tkID3v1) | KindBit(tkID3v2) | KindBit(tkAPE);
    settings.PrefTagToRead[afMPEG] = tkAPE;
    settings.TagToWrite[afFLAC] = 0;
    settings.NeedDelTag = true;
    settings.SaveOriginalWriteTime = false;
    SetCurrentTagSettings(settings);
    ASSERT_TRUE(SaveTagSettings(Hive));

    TRegistry reg = Key();
    const QByteArray toWrite = reg.ReadBinaryData(QStringLiteral("TagToWrite"));
    ASSERT_EQ(toWrite.size(), 34);
    // Two bytes for each of 17 formats make 34, low byte first. ID3v1 is 0x02, and the other two
    // kinds make up 0x08 and 0x10: together 0x1A.
    EXPECT_EQ(toWrite.mid(2 * afMPEG, 2), QByteArray("\x1A\x00", 2));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("PrefTagToRead")).size(), 17);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("NeedDelTag")), TRegDataType::rdInteger);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("NeedDelTag")), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SaveOriginalWriteTime")), 0);

    // Without this reset the comparison below would pass even if the load did nothing.
    SetCurrentTagSettings(BuiltInTagSettings());
    LoadTagSettings(Hive);
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), settings));
}

TEST_F(TagSettingsTest, PartialValuesChangeOnlyWhatTheyHold)
{
    // The key as a first-run import leaves it: other values only. The sets keep their
    // built-in values, the two switches read as off.
    TRegistry reg = Key();
    reg.WriteInteger(QStringLiteral("SomethingElse"), 7);
    // NeedDelTag starts as on, so that finding it off afterwards proves the load cleared it.
    TTagSettings changed = BuiltInTagSettings();
    changed.NeedDelTag = true;
    SetCurrentTagSettings(changed);
    LoadTagSettings(Hive);
    TTagSettings expected = BuiltInTagSettings();
    expected.NeedDelTag = false;
    expected.SaveOriginalWriteTime = false;
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), expected));

    // A short "TagToWrite" changes its first entries; switches stored as text count as off.
    SetCurrentTagSettings(BuiltInTagSettings());
    // Three bytes are one whole entry, 0x0002 for afWav, and half of another; afWAVPack and
    // afMonkey are expected to hold their built-in kinds.
    reg.WriteBinaryData(QStringLiteral("TagToWrite"), QByteArray("\x02\x00\x10", 3));
    reg.WriteBinaryData(QStringLiteral("PrefTagToRead"), QByteArray("\x01", 1));
    reg.WriteString(QStringLiteral("NeedDelTag"), QStringLiteral("1"));
    // The same 1 stored as an integer counts as on: the type of the value decides, not its digit.
    reg.WriteInteger(QStringLiteral("SaveOriginalWriteTime"), 1);
    LoadTagSettings(Hive);
    const TTagSettings loaded = CurrentTagSettings();
    EXPECT_EQ(loaded.TagToWrite[afWav], KindBit(tkID3v1));
    EXPECT_EQ(loaded.TagToWrite[afWAVPack], KindBit(tkAPE));
    EXPECT_EQ(loaded.TagToWrite[afMonkey], KindBit(tkID3v2));
    EXPECT_EQ(loaded.PrefTagToRead[afWav], tkID3v1);
    EXPECT_EQ(loaded.PrefTagToRead[afWAVPack], tkAPE);
    EXPECT_FALSE(loaded.NeedDelTag);
    EXPECT_TRUE(loaded.SaveOriginalWriteTime);
}

} // namespace
