// The move/copy dialog: its plan (names, uniqueness, smart grouping, paths that stay under the
// destination), real copies and moves through the dialog on a fixture folder, the drop form,
// the stored recent folders, and the preview tree.
#include "CurrentDriveTable.h"
#include "FakeMachine.h"
#include "FileWorkUiTestSupport.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include "controls/IntValueEditor.h"
#include "discs/KXDriveManager.h"
#include "filework/ui/MoveCopyDlg.h"
#include "filework/ui/MoveCopyPrvDlg.h"
#include "filework/ui/RenameFrame.h"
#include "filework/ui/SampleStatus.h"
#include "filework/ui/ShellFolderTree.h"
#include "platform/DriveTable.h"
#include "util/KXStringProcessor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Sources usually lie under "in" and destinations under "out" of the same fixture folder. Planning
// tests go through Flat, tests of the window through Dialog.
class MoveCopyTest : public ::testing::Test, public TCatalogueFolder
{
protected:
    // Without a name this is the folder itself with its trailing separator; the tests cut a path
    // at Out().size() to get the part below the destination.
    QString Out(const QString& name = QString()) const { return F.Win(QStringLiteral("out/") + name); }
    // Grouping and renaming stay at the defaults of the options; a test switches on what it needs.
    TMoveCopyOptions Flat() const
    {
        TMoveCopyOptions options;
        options.Destination = Out();
        return options;
    }
    // A dialog whose options stand at their defaults, whatever an earlier test stored.
    std::unique_ptr<TMoveCopyDlg> Dialog(const TDBFieldIDList& items, TCopyMoveDialogMode mode, bool drop = false)
    {
        auto dialog = std::make_unique<TMoveCopyDlg>(Document(), items, mode, drop);
        // The unique_ptr owns the dialog. If closing deleted it as well, it would be freed twice.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->SortCheck()->setChecked(false);
        dialog->RenameCheck()->setChecked(false);
        dialog->AddCopyCheck()->setChecked(true);
        dialog->HideCheck()->setChecked(false);
        dialog->SetDestination(Out());
        return dialog;
    }
};

// Three names differ at most in case and so count as the same on one flat folder. They are
// numbered in item order and keep their own spelling: a stays plain, b gets _(2), c gets _(3). The
// paths are then sorted, which brings d to the front.
TEST_F(MoveCopyTest, FlatPlanMakesCoincidingNamesUniqueAndSortsThePaths)
{
    const TDBFieldID a = Add(QStringLiteral("a/Песня.mp3"));
    const TDBFieldID b = Add(QStringLiteral("b/песня.mp3"));
    const TDBFieldID c = Add(QStringLiteral("c/Песня.mp3"));
    const TDBFieldID d = Add(QStringLiteral("d/Альфа.mp3"));
    const TMoveCopyPlan plan = PlanMoveCopy(Db, {a, b, c, d}, Flat());
    EXPECT_TRUE(plan.Complete);
    EXPECT_EQ(plan.Paths, (QStringList{Out(QStringLiteral("Альфа.mp3")), Out(QStringLiteral("Песня.mp3")),
                                       Out(QStringLiteral("песня_(2).mp3")), Out(QStringLiteral("Песня_(3).mp3"))}));
    // Items is reordered together with Paths, so that index i still names the source of path i.
    EXPECT_EQ(plan.Items, (TDBFieldIDList{d, a, b, c}));
}

// The template gives "Ария - Беспечный ангел", and the processor then turns "ангел" into
// "ангел/../../x". The expected name has underscores for the slashes, so cleaning must come after
// the replacements; done earlier, it would let the separators through.
TEST_F(MoveCopyTest, RenamedNamesComeFromTheTemplateAndNeverLeaveTheDestination)
{
    const TDBFieldID named = Add(QStringLiteral("in/01.flac"), QStringLiteral("Ария"), QString(), QStringLiteral("Беспечный ангел"));
    // No artist and no title, so the template has nothing to fill in.
    const TDBFieldID empty = Add(QStringLiteral("in/02.flac"));
    // Here the separators and dots come from the tags themselves. Its exact name is not fixed; the
    // loop at the end only requires that it stays directly in the destination.
    const TDBFieldID hostile = Add(QStringLiteral("in/03.flac"), QStringLiteral("..\\..\\etc"), QString(), QStringLiteral(".."));
    TStringProcessor processor;
    processor.FRList().AddString(QStringLiteral("'ангел' = 'ангел/../../x'"));
    TMoveCopyOptions options = Flat();
    options.RenameFiles = true;
    options.Naming = TFileNamingRules{QStringLiteral(":%2 - :%1"), &processor};
    const TMoveCopyPlan plan = PlanMoveCopy(Db, {named, empty, hostile}, options);
    ASSERT_EQ(plan.Paths.size(), 3);
    EXPECT_EQ(plan.Paths[plan.Items[0] == empty ? 0 : plan.Paths.indexOf(Out(QStringLiteral("02.flac")))],
              Out(QStringLiteral("02.flac"))) << "a template that renders empty keeps the file name";
    EXPECT_TRUE(plan.Paths.contains(Out(QStringLiteral("Ария - Беспечный ангел_.._.._x.flac"))));
    for (const QString& path : plan.Paths) {
        EXPECT_TRUE(path.startsWith(Out())) << path.toStdString();
        // What follows the destination must be a bare file name: one more backslash would mean a
        // subfolder.
        EXPECT_FALSE(path.mid(Out().size()).contains(u'\\')) << path.toStdString();
    }
}

// The eight songs of one album get an album folder inside the artist's. The two singles are too
// few for album folders but share the artist's folder, and the lone song of another artist goes to
// the common folder. The limits are not set here, so these counts depend on the defaults of
// TMoveCopyOptions and must be adjusted if those change.
TEST_F(MoveCopyTest, SmartGroupingPlansArtistAndAlbumFolders)
{
    TDBFieldIDList items;
    for (int i = 1; i <= 8; ++i)
        items.push_back(Add(QStringLiteral("in/k%1.mp3").arg(i), QStringLiteral("Кино"), QStringLiteral("Группа крови")));
    items.push_back(Add(QStringLiteral("in/s1.mp3"), QStringLiteral("Кино"), QStringLiteral("Сингл 1")));
    items.push_back(Add(QStringLiteral("in/s2.mp3"), QStringLiteral("Кино"), QStringLiteral("Сингл 2")));
    items.push_back(Add(QStringLiteral("in/z.mp3"), QStringLiteral("Земфира"), QStringLiteral("Прости меня")));
    TMoveCopyOptions options = Flat();
    options.SortFiles = true;
    options.ArtistPref = true;
    options.OtherFolder = QStringLiteral("Сборники");
    const TMoveCopyPlan plan = PlanMoveCopy(Db, items, options);
    ASSERT_TRUE(plan.Complete);
    EXPECT_TRUE(plan.Paths.contains(Out(QStringLiteral("Кино\\Группа крови\\k1.mp3"))));
    EXPECT_TRUE(plan.Paths.contains(Out(QStringLiteral("Кино\\s1.mp3"))));
    EXPECT_TRUE(plan.Paths.contains(Out(QStringLiteral("Сборники\\z.mp3"))));
}

TEST_F(MoveCopyTest, CopyThroughTheDialogAddsTheCopiesToTheCatalogue)
{
    const TDBFieldID a = Add(QStringLiteral("in/Мельница - Дорога сна.mp3"), QStringLiteral("Мельница"));
    const TDBFieldID b = Add(QStringLiteral("in/Пикник - Там на самом краю.mp3"), QStringLiteral("Пикник"));
    auto dialog = Dialog({a, b}, kxCopyMove);
    // The dialog has not been shown, so isVisible would be false for both buttons; isVisibleTo
    // tells whether they would appear along with it.
    EXPECT_TRUE(dialog->CopyButton()->isVisibleTo(dialog.get()) && dialog->MoveButton()->isVisibleTo(dialog.get()));
    // F5 starts the copy as the button does; the move test uses F6.
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    WaitForRuns();
    EXPECT_EQ(F.Read(QStringLiteral("out/Мельница - Дорога сна.mp3")), "in/Мельница - Дорога сна.mp3");
    // The copy gets an item of its own that carries over the artist, while the original item keeps
    // its path.
    const TDBFieldID copy = Db.FindFile(Out(QStringLiteral("Пикник - Там на самом краю.mp3")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Db.Artist(copy), QStringLiteral("Пикник"));
    EXPECT_EQ(Db.FilePath(a), F.Win(QStringLiteral("in/Мельница - Дорога сна.mp3")));
    // value(0) yields an empty string for an empty list, so a missing entry fails the comparison
    // and does not crash.
    EXPECT_EQ(dialog->RecentFolders().value(0), Out()) << "the destination heads the recent folders";
}

// Only b meets an existing file, so one answer is enough; a second question would find none
// prepared. After the replacement both sources are gone and both items point to the destination.
TEST_F(MoveCopyTest, MoveThroughTheDialogAsksAtACollisionAndTheCatalogueFollows)
{
    const TDBFieldID a = Add(QStringLiteral("in/Сектор Газа - Лирика.mp3"));
    const TDBFieldID b = Add(QStringLiteral("in/Чиж - Фантом.mp3"));
    F.Write(QStringLiteral("out/Чиж - Фантом.mp3"), "old");
    TScriptedQuestions questions;
    questions.Answer(mrYes); // "Заменить"
    auto dialog = Dialog({a, b}, kxMoveDlg);
    EXPECT_FALSE(dialog->CopyButton()->isVisibleTo(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_F6);
    WaitForRuns();
    EXPECT_EQ(questions.Messages.size(), 1u);
    EXPECT_EQ(F.Read(QStringLiteral("out/Чиж - Фантом.mp3")), "in/Чиж - Фантом.mp3");
    EXPECT_EQ(Db.FilePath(a), Out(QStringLiteral("Сектор Газа - Лирика.mp3")));
    EXPECT_EQ(Db.FilePath(b), Out(QStringLiteral("Чиж - Фантом.mp3")));
    EXPECT_TRUE(F.Entries(QStringLiteral("in")).isEmpty());
}

TEST_F(MoveCopyTest, ADropWithTheDialogHiddenRunsAtOnceByTheMode)
{
    const TDBFieldID a = Add(QStringLiteral("in/ДДТ - Осень.mp3"));
    const TDBFieldID b = Add(QStringLiteral("in/ДДТ - Родина.mp3"));
    {
        // The option to hide the dialog is stored by pressing OK in the settings form. The inner
        // block ends that dialog before the drops read the setting.
        auto settings = Dialog({}, kxConfig, true);
        EXPECT_TRUE(settings->OkButton()->isVisibleTo(settings.get()));
        EXPECT_FALSE(settings->PreviewButton()->isVisibleTo(settings.get()));
        settings->HideCheck()->setChecked(true);
        settings->OkButton()->click();
    }
    // A null result means that no dialog was opened and the run began straight away. The two runs
    // may overlap; WaitForRuns returns when none is left.
    EXPECT_EQ(ShowMoveCopyDropDialog(Document(), {a}, Out(), false, kxCopyDlg), nullptr);
    EXPECT_EQ(ShowMoveCopyDropDialog(Document(), {b}, Out(), false, kxMoveDlg), nullptr); // Shift held
    WaitForRuns();
    EXPECT_TRUE(F.Exists(QStringLiteral("in/ДДТ - Осень.mp3")) && F.Exists(QStringLiteral("out/ДДТ - Осень.mp3")));
    EXPECT_FALSE(F.Exists(QStringLiteral("in/ДДТ - Родина.mp3")));
    EXPECT_EQ(Db.FilePath(b), Out(QStringLiteral("ДДТ - Родина.mp3")));
    // The stored setting outlives this test. Unchecking the box changes only this dialog, so OK is
    // needed to write it back for the tests that follow.
    auto settings = Dialog({}, kxConfig, true);
    settings->HideCheck()->setChecked(false);
    settings->OkButton()->click();
}

TEST_F(MoveCopyTest, DestinationStatesAndRecentFolders)
{
    const TDBFieldID a = Add(QStringLiteral("in/a.mp3"));
    {
        auto dialog = Dialog({a}, kxCopyMove);
        dialog->SetDestination(QString());
        // With no destination all four buttons are disabled, including those that this mode does
        // not show.
        for (QPushButton* button : {dialog->CopyButton(), dialog->MoveButton(), dialog->PreviewButton(), dialog->OkButton()})
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        // Recent folders of 100 characters read back whole; more than ten are cut to ten.
        dialog->Destination()->clear();
        // "C:\" and 97 letters make 100 characters. The letter moves on with i, so the twelve
        // entries differ: the first is all "а", the tenth all "й".
        for (int i = 0; i < 12; ++i)
            dialog->Destination()->addItem(QStringLiteral("C:\\") + QString(97, QChar(u'а' + i)));
        dialog->SetDestination(Out());
        EXPECT_TRUE(dialog->CopyButton()->isEnabled());
        // Called directly, because no run is started here that could store the list.
        dialog->WriteSettings();
    }
    // A second dialog has to read the list from the settings, which proves the round trip and not
    // just the state of the first one.
    auto dialog = Dialog({a}, kxCopyMove);
    const QStringList recent = dialog->RecentFolders();
    ASSERT_EQ(recent.size(), 10);
    // The ten kept are the first ten in their old order. Setting a destination alone does not put
    // it into the list; otherwise Out() would come first.
    EXPECT_EQ(recent.first(), QStringLiteral("C:\\") + QString(97, u'а'));
    EXPECT_EQ(recent.last().size(), 100);
}

TEST_F(MoveCopyTest, ADiscDestinationThatNoDriveHoldsKeepsTheDialogOpen)
{
    const TDBFieldID a = Add(QStringLiteral("in/a.mp3"));
    auto dialog = Dialog({a}, kxCopyDlg);
    // Shown first, so that the later check can tell a dialog that stayed open from one that was
    // never visible.
    dialog->show();
    dialog->SetDestination(QStringLiteral("[Диск МП3]:\\Музыка\\"));
    TScriptedQuestions questions;
    questions.Answer(mrOk);
    dialog->CopyButton()->click();
    EXPECT_EQ(questions.Asked, QStringList{QStringLiteral("Диск [Диск МП3] не найден")});
    EXPECT_TRUE(dialog->isVisible());
    // No event loop runs between the click and this check, so a run started by mistake would still
    // be counted.
    EXPECT_EQ(TKXDBFileOperator::RunningCount(), 0);
}

// In three stages: the stick is mounted and one of its files is catalogued, which teaches the
// catalogue the disc's name; the stick is removed; then a copy to that name makes the catalogue
// ask for the disc, and the answer mounts it again.
TEST_F(MoveCopyTest, ADiscDestinationGoesToTheDriveThatHoldsTheDiscOnceItIsInserted)
{
    TFakeMachine machine;
    TCurrentDriveTable table;
    machine.SetMounts({machine.StickLine()});
    table.Install(machine.Environment, machine.Hive);
    // The mount list is changed first, then Check makes the notifier look at it at once, so the
    // new state is known when the lambda returns.
    const auto mount = [&](bool stick) {
        machine.SetMounts(stick ? QStringList{machine.StickLine()} : QStringList{});
        TDriveListsNotificaor::Instance().DriveNotification()->Check();
    };
    // Opening for writing creates an empty file; the temporary closes it at the end of the
    // statement.
    QFile(machine.Stick + QStringLiteral("/старое.mp3")).open(QIODevice::WriteOnly);
    const auto drive = Db.DriveList().ItemOfSN(0x1234ABCD);
    ASSERT_TRUE(drive);
    // The data pointer is untyped and its real type depends on the query. This handler fits the
    // question for a disc's name; the one set further down fits the request to insert a disc, and
    // neither checks the cast.
    Db.OnDataQuery = [](TKXDataBase*, uint32_t, TKXMultiQueryParam&, void* data) {
        static_cast<TDiskNameQueryData*>(data)->DiskName = QStringLiteral("Флешка");
    };
    TKXMultiQueryParam q;
    Db.AddFile(QString(drive->DriveChar) + QStringLiteral(":\\старое.mp3"), q);
    const TDBFieldID song = Add(QStringLiteral("in/Кино - Пачка сигарет.mp3"));
    // From here on the disc is known to the catalogue but held by no drive.
    mount(false);
    QStringList asked;
    Db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam&, void* data) {
        asked << QStringLiteral("%1 %2").arg(reason).arg(static_cast<TDiskQueryData*>(data)->DiskName);
        // The stick is mounted while the query is still open, so the search that follows it can
        // find the disc.
        mount(true);
    };
    auto dialog = Dialog({song}, kxCopyDlg);
    dialog->SetDestination(QStringLiteral("[Флешка]:\\Копии\\"));
    dialog->CopyButton()->click();
    WaitForRuns();
    // One query in all, with the name still in its brackets as the destination had it.
    EXPECT_EQ(asked, QStringList{QStringLiteral("2 [Флешка]")});
    // The bracketed name has been replaced by the letter of the drive that holds the disc; the
    // folder after it is unchanged.
    EXPECT_EQ(dialog->Destination()->currentText(), QString(drive->DriveChar) + QStringLiteral(":\\Копии\\"));
    // Read through the stick's host folder, so the check does not depend on the drive table.
    QFile copy(machine.Stick + QStringLiteral("/Копии/Кино - Пачка сигарет.mp3"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "in/Кино - Пачка сигарет.mp3");
    // The handler refers to locals of this test, while Db belongs to the fixture and lives longer;
    // a later query would use dead references.
    Db.OnDataQuery = nullptr;
}

TEST_F(MoveCopyTest, PreviewTreeShowsThePlannedFoldersAndFiles)
{
    const TDBFieldID a = Add(QStringLiteral("in/01.mp3"), QStringLiteral("Наутилус Помпилиус"), QStringLiteral("Титаник"));
    const TDBFieldID b = Add(QStringLiteral("in/02.mp3"), QStringLiteral("Наутилус Помпилиус"), QStringLiteral("Титаник"));
    // The first two paths differ in the case of "E:\Музыка" and must still share one branch: E,
    // then "Музыка", which holds the artist and "Сборники". The files are shown without their
    // extension.
    TMoveCopyPrvDlg preview(
        {QStringLiteral("E:\\Музыка\\Наутилус Помпилиус\\Титаник\\01 - Титаник.mp3"),
         QStringLiteral("e:\\музыка\\Наутилус Помпилиус\\Титаник\\02 - Тутанхамон.mp3"),
         QStringLiteral("E:\\Музыка\\Сборники\\Зверь.mp3")},
        3);
    QTreeWidget* tree = preview.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1) << "roots and folders match without case";
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("E"));
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* music = root->child(0);
    ASSERT_EQ(music->childCount(), 2);
    EXPECT_EQ(music->child(0)->child(0)->childCount(), 2);
    EXPECT_EQ(music->child(0)->child(0)->child(1)->text(0), QStringLiteral("02 - Тутанхамон"));
    tree->expandAll();
    SaveScreenshot(preview, QStringLiteral("MoveCopyPrvDlg"));

    auto dialog = Dialog({a, b}, kxCopyMove);
    dialog->SortCheck()->setChecked(true);
    dialog->ArtistPrefCheck()->setChecked(true);
    // With both limits at 0, two songs are enough to earn an artist and an album folder.
    dialog->AlbumLimitEditor()->SetValue(0);
    dialog->ArtistLimitEditor()->SetValue(0);
    TMoveCopyPrvDlg* shown = dialog->Preview();
    ASSERT_NE(shown, nullptr);
    shown->Tree()->expandAll();
    // The flag gives an exact match at all depths, so only a node named exactly "01" is found.
    const auto leaves = shown->Tree()->findItems(QStringLiteral("01"), Qt::MatchRecursive);
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves[0]->parent()->text(0), QStringLiteral("Титаник"));
    EXPECT_EQ(leaves[0]->parent()->parent()->text(0), QStringLiteral("Наутилус Помпилиус"));
    // The test frees the preview itself, while the dialog it came from still exists.
    delete shown;
}

TEST_F(MoveCopyTest, Screenshots)
{
    const TDBFieldID a = Add(QStringLiteral("in/01.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"));
    // The fixture file holds only a few bytes, so the catalogue is given the size of a real song.
    Db.SetFileSize(a, 9'100'000);
    const QString music = QStringLiteral("C:\\Музыка\\Русский рок\\");
    // The folder must exist on the host before the destination is set, or the tree would have no
    // node to open down to.
    QDir().mkpath(TDriveTable::Current().ToHostPath(music));
    auto dialog = Dialog({a}, kxCopyMove);
    dialog->resize(900, 600);
    dialog->show();
    dialog->SetDestination(music);
    // The folder tree opens down to the destination; choosing a folder there sets it.
    auto* tree = dialog->findChild<TShellFolderTree*>();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(TShellFolderTree::NodePath(tree->currentItem()), music);
    // Going up one level must pass the parent's path back to the destination box; the full path is
    // then set again for the screenshots.
    tree->setCurrentItem(tree->currentItem()->parent());
    EXPECT_EQ(dialog->Destination()->currentText(), QStringLiteral("C:\\Музыка\\"));
    dialog->SetDestination(music);
    SaveScreenshot(*dialog, QStringLiteral("MoveCopyDlg"));
    dialog->Pages()->setCurrentIndex(1);
    dialog->SortCheck()->setChecked(true);
    dialog->RenameCheck()->setChecked(true);
    dialog->OtherFolderEdit()->setText(QStringLiteral("Сборники"));
    SaveScreenshot(*dialog, QStringLiteral("MoveCopyDlgOptions"));
    auto drop = Dialog({a}, kxCopyDlg, true);
    drop->SetDestination(QStringLiteral("C:\\Музыка\\Русский рок\\"));
    SaveScreenshot(*drop, QStringLiteral("MoveCopyDropDlg"));
    // The dialog is its parent, but this object lives on the stack. It is declared later and so
    // destroyed first, before the dialog could try to delete it as a child.
    TSampleStatus status(dialog.get());
    status.SetStatus(QStringLiteral("Формирование путей"),
                     QStringLiteral("C:\\Музыка\\Русский рок\\Наутилус Помпилиус\\Разлука\\"));
    SaveScreenshot(status, QStringLiteral("SampleStatus"));
}

} // namespace
