// The tag settings: built-in values, the registry form, and the dialog that edits them.
#include "AudioFormats.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "TagOptionsDialog.h"
#include "TagSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class TagSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentTagSettings(BuiltInTagSettings()); }

    TRegistry Key()
    {
        TRegistry reg(Hive);
        EXPECT_TRUE(reg.OpenKey(QString::fromLatin1(TagSettingsKey), true));
        return reg;
    }

    QTemporaryDir Dir;
    TRegistryHive Hive{Dir.filePath(QStringLiteral("registry.reg"))};
};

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
    EXPECT_EQ(toWrite.mid(2 * afMPEG, 2), QByteArray("\x1A\x00", 2));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("PrefTagToRead")).size(), 17);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("NeedDelTag")), TRegDataType::rdInteger);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("NeedDelTag")), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SaveOriginalWriteTime")), 0);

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
    reg.WriteBinaryData(QStringLiteral("TagToWrite"), QByteArray("\x02\x00\x10", 3));
    reg.WriteBinaryData(QStringLiteral("PrefTagToRead"), QByteArray("\x01", 1));
    reg.WriteString(QStringLiteral("NeedDelTag"), QStringLiteral("1"));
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

class TagOptionsDialogTest : public TagSettingsTest {
protected:
    void SetUp() override
    {
        TagSettingsTest::SetUp();
        Dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }

    template <typename T>
    T* Find(const char* Name)
    {
        T* widget = Dialog.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }

    QCheckBox* Box(TTagKind Kind) { return Find<QCheckBox>(QStringLiteral("kind%1").arg(Kind).toLatin1()); }

    void Select(const QString& Format)
    {
        const QList<QListWidgetItem*> items = Find<QListWidget>("formats")->findItems(Format, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        Find<QListWidget>("formats")->setCurrentItem(items.front());
    }

    void ChoosePreferred(const QString& Kind)
    {
        for (QAction* action : Find<QToolButton>("preferred")->menu()->actions())
            if (action->text() == Kind)
                return action->trigger();
        ADD_FAILURE() << "no menu entry " << Kind.toStdString();
    }

    TTagOptionsDialog Dialog{Hive};
};

TEST_F(TagOptionsDialogTest, ListsTheFormatsWithTagsAndShowsTheSelectedOne)
{
    QStringList names;
    auto* formats = Find<QListWidget>("formats");
    for (int row = 0; row < formats->count(); ++row)
        names << formats->item(row)->text();
    EXPECT_EQ(names, QStringList({"WAVPack", "Monkey", "OGG", "AAC", "TTA", "WMA", "OptimFrog", "FLAC", "TwinVQ",
                                  "MPEG", "MPEGplus", "MP4"}));
    EXPECT_EQ(formats->currentRow(), 0);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Параметры работы с тегами"));

    Select("MPEG");
    EXPECT_EQ(Find<QLabel>("extensions")->text(), ".mp3;.mp2");
    EXPECT_EQ(Find<QToolButton>("preferred")->text(), "ID3v2");
    for (int kind = tkID3v1; kind < TagSlotCount; ++kind) {
        const bool carried = kind == tkID3v1 || kind == tkID3v2 || kind == tkAPE;
        EXPECT_EQ(Box(TTagKind(kind))->isEnabled(), carried) << kind;
        EXPECT_EQ(Box(TTagKind(kind))->isChecked(), kind == tkID3v2) << kind;
    }
    QStringList entries;
    for (QAction* action : Find<QToolButton>("preferred")->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({"ID3v1", "ID3v2", "APE"}));
    // "ID3v1 Lyrics" is never a kind of its own to write.
    for (int row = 0; row < formats->count(); ++row) {
        formats->setCurrentRow(row);
        EXPECT_FALSE(Box(tkLyrics3)->isEnabled()) << row;
    }
}

TEST_F(TagOptionsDialogTest, OkStoresEveryFormatsChangesAndSaves)
{
    Select("MPEG");
    Box(tkAPE)->click();
    ChoosePreferred("ID3v1");
    Select("FLAC");
    Box(tkVorbis)->click();
    Select("MPEG"); // coming back shows the edit copy
    EXPECT_TRUE(Box(tkAPE)->isChecked());
    EXPECT_EQ(Find<QToolButton>("preferred")->text(), "ID3v1");
    Find<QCheckBox>("needDelTag")->setChecked(true);
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), BuiltInTagSettings())); // nothing applied yet

    QTest::keyClick(&Dialog, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    TTagSettings expected = BuiltInTagSettings();
    expected.TagToWrite[afMPEG] = KindBit(tkID3v2) | KindBit(tkAPE);
    expected.PrefTagToRead[afMPEG] = tkID3v1;
    expected.TagToWrite[afFLAC] = 0;
    expected.NeedDelTag = true;
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), expected));
    SetCurrentTagSettings(BuiltInTagSettings());
    LoadTagSettings(Hive);
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), expected));
}

TEST_F(TagOptionsDialogTest, CancelLeavesSettingsAndRegistryAlone)
{
    Select("OGG");
    Box(tkID3v2)->click();
    EXPECT_TRUE(Box(tkID3v2)->isChecked());
    Select("WMA");
    ChoosePreferred("WMA");
    Find<QCheckBox>("saveOriginalWriteTime")->setChecked(false);
    QTest::mouseClick(Find<QPushButton>("cancel"), Qt::LeftButton);
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), BuiltInTagSettings()));
    EXPECT_FALSE(Hive.KeyExists(QStringLiteral("HKEY_CURRENT_USER") + QString::fromLatin1(TagSettingsKey).chopped(1)));
}

} // namespace
