// The add dialog: its folder tree over the drive table, its settings page and what "Ok" starts.
#include "CurrentDriveTable.h"
#include "FakeMachine.h"
#include "Screenshot.h"
#include "UpdateUiTestSupport.h"

#include "browse/KXFilterList.h"
#include "filework/ui/AddFileCfg.h"
#include "filework/ui/KXDriveFolderModel.h"
#include "filework/ui/UpdateChoiseDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Adds a filter list to the test document, since the settings page looks up the remembered filter
// name in it.
class TDataSetWithFilters : public TTestDataSet
{
public:
    TFilterList* FilterList() const override { return &Filters; }
    // Mutable because the const FilterList hands out a pointer through which the list can be
    // changed.
    mutable TFilterList Filters;
};

class UpdateChoiseDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two songs in one folder and one in the other, so the catalogue count tells which folders
        // were added.
        Music.AddSong(QStringLiteral("Рок/Кино - Звезда по имени Солнце.mp3"));
        Music.AddSong(QStringLiteral("Рок/Сплин - Выхода нет.mp3"));
        Music.AddSong(QStringLiteral("Джаз/Бутман - Московская ночь.mp3"));
        SetUpdaterHidden(QStringLiteral("Добавление файлов в базу данных"), false);
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForRuns());
        UpdaterQue().Clear();
        // The settings page writes unchecked types into this list. It is emptied after the runs
        // have ended, so they finish with the list they started with and no type stays excluded.
        DataSet.PluginManager().FileSupport().ExtBlackList().Clear();
    }

    TMusicFolder Music;
    TDataSetWithFilters DataSet;
};

TEST_F(UpdateChoiseDlgTest, TheFolderTreeChecksWholeBranchesAndReportsTheTopmostOnes)
{
    TKXDriveFolderModel model;
    const QModelIndex root = model.IndexOfPath(Music.Win(QString()));
    ASSERT_TRUE(root.isValid());
    // Checking a folder covers everything below it, and CheckedFolders then gives that one folder
    // instead of each child.
    model.setData(root, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(model.CheckedFolders(), QStringList{WithTrailingBackslash(Music.Win(QString()))});
    const QModelIndex rock = model.IndexOfPath(Music.Win(QStringLiteral("Рок")));
    ASSERT_TRUE(rock.isValid());
    EXPECT_EQ(model.data(rock, Qt::CheckStateRole).toInt(), int(Qt::Checked)); // listed later, checked too
    // Taking one child out leaves the parent partially checked. The parent can no longer stand for
    // the branch, so the remaining checked child is reported in its place.
    model.setData(rock, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.data(root, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    EXPECT_EQ(model.CheckedFolders(), QStringList{Music.Win(QStringLiteral("Джаз")) + u'\\'});
    // A folder that does not exist gives an invalid index, which callers have to check before
    // using it.
    EXPECT_FALSE(model.IndexOfPath(Music.Win(QStringLiteral("Нет такой"))).isValid());
}

TEST_F(UpdateChoiseDlgTest, RemovableDiscsAreNamedByTheirLabel)
{
    TFakeMachine machine;
    TCurrentDriveTable table;
    // The fake drives are installed before the model and the dialog are created, so that both list
    // these and not the real ones.
    table.Install(machine.Environment, machine.Hive);
    TKXDriveFolderModel model;
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, 0), Qt::DisplayRole).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("MY STICK (D:)"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("AUDIO_CD (E:)"))) << names.join(u',').toStdString();

    TUpdateChoiseDlg dialog;
    QStringList drives;
    // The drive list holds the two removable discs, each with its root path as user data, so the
    // row number does not have to match a letter.
    for (int i = 0; i < dialog.DriveTree->count(); ++i)
        drives << dialog.DriveTree->item(i)->data(Qt::UserRole).toString();
    EXPECT_EQ(drives, (QStringList{QStringLiteral("D:\\"), QStringLiteral("E:\\")}));
    dialog.DriveTree->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.CheckedDrives(), QStringList{QStringLiteral("E:\\")});
    dialog.AutoDiskName->setChecked(false);
    EXPECT_TRUE(dialog.DiscNameTemplate().isEmpty()); // new discs are named by asking
    dialog.AutoDiskName->setChecked(true);
    EXPECT_EQ(dialog.DiscNameTemplate(), dialog.Pattern->text());
    EXPECT_TRUE(dialog.Legend->isEnabled());
}

TEST_F(UpdateChoiseDlgTest, TheSettingsPageBlackListsUncheckedTypesAndForgetsLostFilters)
{
    // Written before the frame is created, because the frame takes the remembered name at
    // construction.
    TRegIniFile(QStringLiteral("Software\\BROX\\Korvex")).WriteString(QStringLiteral("TAddFileCfg"), QStringLiteral("FilterName"),
                                                                      QStringLiteral("Удалённый фильтр"));
    DataSet.Filters.Add(QStringLiteral("Только рок"));
    TAddFileCfg frame;
    EXPECT_EQ(frame.FilterName(), QStringLiteral("Удалённый фильтр"));
    // Only with a document can the name be looked up. Its single filter has another name, so the
    // remembered one falls back to the no-filter name.
    frame.SetDataSet(&DataSet);
    EXPECT_EQ(frame.FilterName(), NoFilterName());
    ASSERT_GT(frame.TypeList->count(), 5);
    EXPECT_EQ(frame.PlugInList->count(), DataSet.PluginManager().FileSupport().Count());
    EXPECT_TRUE(frame.AboutLink->isEnabled());
    // MatchFixedString compares the whole text without regard to case, so a longer type name
    // containing "mp3" would not match.
    const QList<QListWidgetItem*> mp3 = frame.TypeList->findItems(QStringLiteral("mp3"), Qt::MatchFixedString);
    ASSERT_EQ(mp3.size(), 1);
    mp3[0]->setCheckState(Qt::Unchecked);
    frame.CheckPlayLists(false);
    // The check boxes take effect here: UpdateData carries them over to the black list and stores
    // the filter name.
    frame.UpdateData();
    // A reference to the live list, so the count at the end sees the second UpdateData as well.
    const TKXExtList& blackList = DataSet.PluginManager().FileSupport().ExtBlackList();
    EXPECT_TRUE(blackList.Contains(QStringLiteral("mp3")));
    EXPECT_TRUE(blackList.Contains(QStringLiteral("m3u")));
    EXPECT_FALSE(blackList.Contains(QStringLiteral("flac")));
    EXPECT_EQ(TRegIniFile(QStringLiteral("Software\\BROX\\Korvex")).ReadString(QStringLiteral("TAddFileCfg"), QStringLiteral("FilterName"), QString()),
              NoFilterName());
    // With every type checked the list becomes empty, so UpdateData also takes types out and does
    // not just add them.
    frame.CheckAll(true);
    frame.UpdateData();
    EXPECT_EQ(blackList.Count(), 0);
}

TEST_F(UpdateChoiseDlgTest, OkAddsTheCheckedFoldersWithoutTheBlackListedTypes)
{
    TFakeResultsHost host;
    TRecordingPresenter presenter;
    TUpdateChoiseDlg* dialog = ShowUpdateChoiceDlg(&DataSet);
    EXPECT_EQ(ShowUpdateChoiceDlg(&DataSet), dialog); // one dialog at a time
    // No folder is checked yet. Pressing the button from the settings page must lead to the folder
    // page and keep the dialog open instead of starting a run.
    dialog->PageControl->setCurrentIndex(TUpdateChoiseDlg::pgSettings);
    dialog->OkButton->click();
    EXPECT_EQ(dialog->PageControl->currentIndex(), TUpdateChoiseDlg::pgFolders);
    EXPECT_TRUE(dialog->isVisible());

    dialog->FolderModel->setData(dialog->FolderModel->IndexOfPath(Music.Win(QStringLiteral("Рок"))), Qt::Checked, Qt::CheckStateRole);
    dialog->AddToFavourites->setChecked(true);
    // The favourites are filled as soon as the click returns, while the added files are counted
    // after the run has ended.
    dialog->OkButton->click();
    EXPECT_EQ(host.Favourites, QStringList{Music.Win(QStringLiteral("Рок")) + u'\\'});
    ASSERT_TRUE(WaitForRuns());
    EXPECT_EQ(DataSet.DataBase().Count(), 2);
    // Objects given to deleteLater are normally destroyed by a running event loop. Sending these
    // events by hand removes the closed dialog, so the next opening builds a new one from the
    // stored settings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next opening remembers the checked folder; unchecking mp3 keeps every file out.
    dialog = ShowUpdateChoiceDlg(&DataSet);
    EXPECT_EQ(dialog->FolderModel->CheckedFolders(), QStringList{Music.Win(QStringLiteral("Рок")) + u'\\'});
    // The second folder is checked in addition to the remembered one. Its one song would raise the
    // count to 3 if mp3 were still allowed.
    dialog->FolderModel->setData(dialog->FolderModel->IndexOfPath(Music.Win(QStringLiteral("Джаз"))), Qt::Checked, Qt::CheckStateRole);
    dialog->AddFileCfg->TypeList->findItems(QStringLiteral("mp3"), Qt::MatchFixedString)[0]->setCheckState(Qt::Unchecked);
    dialog->OkButton->click();
    ASSERT_TRUE(WaitForRuns());
    EXPECT_EQ(DataSet.DataBase().Count(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(UpdateChoiseDlgTest, Screenshots)
{
    TFakeMachine machine;
    // The folders are made on the fake stick, which appears as D:, so the tree has something to
    // show.
    for (const QString& folder : {QStringLiteral("Музыка/Кино/1988 - Группа крови"), QStringLiteral("Музыка/Кино/1989 - Звезда по имени Солнце"),
                                  QStringLiteral("Музыка/ДДТ"), QStringLiteral("Музыка/Аквариум"), QStringLiteral("Аудиокниги")})
        QDir().mkpath(machine.Stick + u'/' + folder);
    TCurrentDriveTable table;
    table.Install(machine.Environment, machine.Hive);
    TUpdateChoiseDlg dialog;
    dialog.SetDataSet(&DataSet);
    dialog.PageControl->setCurrentIndex(TUpdateChoiseDlg::pgFolders);
    dialog.show();
    const QModelIndex kino = dialog.FolderModel->IndexOfPath(QStringLiteral("D:\\Музыка\\Кино"));
    ASSERT_TRUE(kino.isValid());
    dialog.FolderModel->setData(kino, Qt::Checked, Qt::CheckStateRole);
    // Walks from the folder up to the drive; the parent of a top-level row is invalid and ends the
    // loop. A folder stays out of sight as long as one of its ancestors is collapsed.
    for (QModelIndex at = kino; at.isValid(); at = at.parent())
        dialog.FolderTree->expand(at);
    dialog.FolderTree->scrollTo(kino);
    SaveScreenshot(dialog, QStringLiteral("UpdateChoiseDlg"));
    dialog.PageControl->setCurrentIndex(TUpdateChoiseDlg::pgSettings);
    SaveScreenshot(dialog, QStringLiteral("UpdateChoiseDlg_Settings"));
    dialog.PageControl->setCurrentIndex(TUpdateChoiseDlg::pgDiscs);
    dialog.AutoDiskName->setChecked(true);
    dialog.DriveTree->item(0)->setCheckState(Qt::Checked);
    SaveScreenshot(dialog, QStringLiteral("UpdateChoiseDlg_Discs"));
    dialog.hide();
}

} // namespace
