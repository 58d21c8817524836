// The dialog that edits the tag settings, and the plug-in's settings entry that opens it.
#include "AudioFormats.h"
#include "PlugInBinding.h"
#include "platform/RegistryHive.h"
#include "Screenshot.h"
#include "TagOptionsDialog.h"
#include "TagSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Compares field by field. A setting added to TTagSettings has to be added here too, or the tests
// will not notice when it is lost or changed.
bool SameSettings(const TTagSettings& A, const TTagSettings& B)
{
    return A.TagToWrite == B.TagToWrite && A.PrefTagToRead == B.PrefTagToRead && A.NeedDelTag == B.NeedDelTag
        && A.SaveOriginalWriteTime == B.SaveOriginalWriteTime;
}

class TagOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentTagSettings(BuiltInTagSettings());
        Dialog.show();
        // A fatal failure in SetUp keeps the test body from running, so no test clicks in a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }

    // Widgets are found by object name, so renaming one in the dialog breaks the tests. A missing
    // name is recorded as a failure and null is returned.
    template <typename T>
    T* Find(const char* Name)
    {
        T* widget = Dialog.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }

    // The boxes are named "kind" plus the number of the kind. The temporary byte array lives until
    // the end of the full expression, so the pointer is good during the call.
    QCheckBox* Box(TTagKind Kind) { return Find<QCheckBox>(QStringLiteral("kind%1").arg(Kind).toLatin1()); }

    void Select(const QString& Format)
    {
        // The match has to be exact, because "MPEG" is also the beginning of "MPEGplus".
        const QList<QListWidgetItem*> items = Find<QListWidget>("formats")->findItems(Format, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        Find<QListWidget>("formats")->setCurrentItem(items.front());
    }

    // Triggers the action directly, without opening the menu. Reaching the end of the loop means
    // that no entry has this text, and the test fails.
    void ChoosePreferred(const QString& Kind)
    {
        for (QAction* action : Find<QToolButton>("preferred")->menu()->actions())
            if (action->text() == Kind)
                return action->trigger();
        ADD_FAILURE() << "no menu entry " << Kind.toStdString();
    }

    // The order of these members matters: the hive's file lies in Dir and the dialog is built on
    // the hive. They are destroyed in reverse, so the dialog goes first and the folder last.
    QTemporaryDir Dir;
    TRegistryHive Hive{Dir.filePath(QStringLiteral("registry.reg"))};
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
    // Enabled and checked are separate questions: MPEG can carry three kinds, but with the
    // built-in settings only ID3v2 is written.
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

TEST_F(TagOptionsDialogTest, Screenshot)
{
    // MPEG shows enabled and disabled boxes together.
    Select("MPEG");
    SaveScreenshot(Dialog, QStringLiteral("TagOptionsDialog"));
}

TEST_F(TagOptionsDialogTest, OkStoresEveryFormatsChangesAndSaves)
{
    Select("MPEG");
    // A click toggles: APE joins the ID3v2 that is already set, giving the two bits expected
    // below. The click on Vorbis turns off the only kind FLAC writes, which leaves 0.
    Box(tkAPE)->click();
    ChoosePreferred("ID3v1");
    Select("FLAC");
    Box(tkVorbis)->click();
    Select("MPEG"); // coming back shows the edit copy
    EXPECT_TRUE(Box(tkAPE)->isChecked());
    EXPECT_EQ(Find<QToolButton>("preferred")->text(), "ID3v1");
    Find<QCheckBox>("needDelTag")->setChecked(true);
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), BuiltInTagSettings())); // nothing applied yet

    // Return has to act as the OK button.
    QTest::keyClick(&Dialog, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    TTagSettings expected = BuiltInTagSettings();
    expected.TagToWrite[afMPEG] = KindBit(tkID3v2) | KindBit(tkAPE);
    expected.PrefTagToRead[afMPEG] = tkID3v1;
    expected.TagToWrite[afFLAC] = 0;
    expected.NeedDelTag = true;
    EXPECT_TRUE(SameSettings(CurrentTagSettings(), expected));
    // The current settings are put back first, so that the final comparison can only succeed with
    // values loaded from the hive.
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
    // The key itself must be absent, so cancelling may not leave even an empty one. The last
    // character of TagSettingsKey is cut off for the lookup.
    EXPECT_FALSE(Hive.KeyExists(QStringLiteral("HKEY_CURRENT_USER") + QString::fromLatin1(TagSettingsKey).chopped(1)));
}

TEST(TagOptionsEntry, OnlyTheSettingsTypeOpensTheDialog)
{
    InstallTagOptionsDialog();
    // Declared before the timer, whose handler refers to it, so that it is destroyed after the
    // timer.
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    // A modal dialog holds up PluginConfigure until it is closed. The timer keeps firing in the
    // dialog's event loop, notes the title and closes the window, which lets the call return.
    closer.start(20);
    for (const uint16_t type : {uint16_t(1), uint16_t(3)})
        PluginConfigure(0, type);
    // Had type 1 or 3 opened a dialog, the timer would have stored its title here.
    EXPECT_TRUE(shown.isEmpty());
    PluginConfigure(0, ctSettingsDialog);
    EXPECT_EQ(shown, QStringLiteral("Параметры работы с тегами"));
}

} // namespace
