// The move/copy dialog's grouping by the structure of a tree page: the folders the page makes,
// names kept unique in each, a real copy through the dialog, and the question when the page
// leaves items out.
#include "CurrentDriveTable.h"
#include "FakeMachine.h"
#include "FileWorkUiTestSupport.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "browse/KXTreePages.h"
#include "filework/ui/KXTreePageLeaves.h"
#include "filework/ui/MoveCopyDlg.h"
#include "views/document/KXDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Checks how the last nodes of a tree page become destination folders, using small files in a
// temporary folder and a page with artist above album. The first test calls the planning functions
// directly: TreePageLeaves turns the page and items into leaves, and PlanByLeaves turns the leaves
// into paths. The other tests drive the dialog until files appear on disk, so they wait for the
// run to end before looking there. Catalogue, page list and dialog all work on the one data set of
// the fixture.
class MoveCopyTreePage : public ::testing::Test
{
protected:
    MoveCopyTreePage()
    {
        TKXTreePagePropertys page;
        page.Name = QStringLiteral("Исполнитель / Альбом");
        page.ImageIndex = 12;
        // The order of the fields is the order of the folders: artist outside, album inside, which
        // gives paths such as Кино\Группа крови\Звезда.mp3.
        for (const TFields field : {fkxArtist, fkxAlbum})
            page.Levels.push_back(MakeTreeLevel(field, 0, true, false, fkxNull, 1, -1, 0));
        PageIndex = Pages().Add(page);
    }
    TKXTreePagesList& Pages() { return Doc.TreePagesList(); }
    TKXDataBase& Db() { return Doc.DataBase(); }
    // The file's content is its own relative name, not audio, so the artist and album that the
    // page groups by come from the values set in the catalogue here.
    TDBFieldID Add(const QString& name, const QString& artist, const QString& album)
    {
        F.Write(name, name.toUtf8());
        const TDBFieldID id = Db().AddFile(F.Win(name), Q);
        Db().SetArtist(id, artist);
        Db().SetAlbum(id, album);
        return id;
    }
    // Without a name this is the destination folder itself, ending in a separator; with one it is
    // a path below it.
    QString Out(const QString& name = QString()) const { return F.Win(QStringLiteral("out/") + name); }
    // A copy dialog (freed when it closes) that groups by the tree page, without renaming.
    TMoveCopyDlg* TreePageDialog(const TDBFieldIDList& items, int page)
    {
        auto* dialog = new TMoveCopyDlg(Document, items, kxCopyDlg, false);
        dialog->SetDestination(Out());
        // These options are set explicitly because a new dialog can come up with choices kept from
        // an earlier one, and the outcome would then depend on the order of the tests.
        dialog->SortCheck()->setChecked(true);
        dialog->RenameCheck()->setChecked(false);
        dialog->AddCopyCheck()->setChecked(false);
        dialog->TreePageRadio()->setChecked(true);
        dialog->SetTreePageIndex(page);
        return dialog;
    }

    // Declared before Doc, which is built on this path; members are destroyed in reverse, so the
    // data set goes before its folder is removed.
    QTemporaryDir Guard;
    TKXDataSet Doc{Guard.path()};
    TFileOpFolder F;
    TKXMultiQueryParam Q;
    int PageIndex = -1;
    // Holds addresses inside Doc, so it has to stay below Doc in the class.
    const TKXFileWorkDocument Document{&Db(), nullptr, nullptr, &Doc};
};

TEST_F(MoveCopyTreePage, EachLastNodeIsAFolderOfItsTitlesAndNamesStayUniqueInIt)
{
    const TDBFieldID a = Add(QStringLiteral("1/Звезда.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"));
    // Same name, artist and album as the first file but another source folder, so the two clash
    // only once they are grouped.
    const TDBFieldID b = Add(QStringLiteral("2/Звезда.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"));
    const TDBFieldID c = Add(QStringLiteral("3/Осень.mp3"), QStringLiteral("ДДТ"), QStringLiteral("Это всё..."));
    const TDBFieldIDList items{a, b, c};
    const std::vector<TMoveCopyLeaf> leaves = TreePageLeaves(Doc, PageIndex, items);
    ASSERT_EQ(leaves.size(), 2u);

    TMoveCopyOptions options;
    options.Destination = Out();
    // The paths come in the order of the leaves, not of the items: ДДТ first, then the two Кино
    // files, where the second Звезда becomes Звезда_(2).
    const TMoveCopyPlan plan = PlanByLeaves(Db(), items, leaves, options);
    EXPECT_TRUE(plan.Complete);
    EXPECT_EQ(plan.Paths, (QStringList{Out(QStringLiteral("ДДТ\\Это всё\\Осень.mp3")),
                                       Out(QStringLiteral("Кино\\Группа крови\\Звезда.mp3")),
                                       Out(QStringLiteral("Кино\\Группа крови\\Звезда_(2).mp3"))}))
        << "a title's trailing dots go, so no folder is \"..\"";

    // A page that shows only some of the items plans only those, and says it is incomplete.
    const TMoveCopyPlan part = PlanByLeaves(Db(), items, {leaves.front()}, options);
    // Going by the paths above, the first leaf is ДДТ with one file, so one of three items is
    // planned.
    EXPECT_FALSE(part.Complete);
    EXPECT_LT(part.Items.size(), items.size());
}

TEST_F(MoveCopyTreePage, TheDialogCopiesIntoThePagesFoldersAndKeepsTheChoice)
{
    const TDBFieldID a = Add(QStringLiteral("in/Звезда.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"));
    const TDBFieldID b = Add(QStringLiteral("in/Осень.mp3"), QStringLiteral("ДДТ"), QStringLiteral("Осень"));
    {
        auto* dialog = TreePageDialog({a, b}, 0);
        EXPECT_TRUE(dialog->TreePageLink()->isEnabled());
        EXPECT_FALSE(dialog->ArtistPrefCheck()->isEnabled()) << "the smart grouping's options rest";
        // The texts are collected and searched by name, so the check doesn't depend on the order
        // of the menu or on what other pages it offers.
        QStringList offered;
        for (QAction* action : dialog->TreePageLink()->menu()->actions())
            offered << action->text();
        EXPECT_TRUE(offered.contains(QStringLiteral("Исполнитель / Альбом")));
        EXPECT_FALSE(offered.contains(QStringLiteral("Списки воспроизведения")));
        dialog->SetTreePageIndex(PageIndex);
        EXPECT_EQ(dialog->TreePageLink()->text(), QStringLiteral("Исполнитель / Альбом"));
        // This is the dialog's own tab widget, not the fixture's list of tree pages; the tab is
        // switched for the picture.
        dialog->Pages()->setCurrentIndex(1);
        dialog->show();
        SaveScreenshot(*dialog, QStringLiteral("MoveCopyDlgTreePage"));
        // The dialog frees itself, so its pointer must not be used after this, and the files can
        // be checked only once the run has ended.
        dialog->Run(mfoCopy);
        WaitForRuns();
    }
    EXPECT_TRUE(QFileInfo::exists(F.Host(QStringLiteral("out/Кино/Группа крови/Звезда.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(F.Host(QStringLiteral("out/ДДТ/Осень/Осень.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(F.Host(QStringLiteral("in/Звезда.mp3")))) << "a copy leaves the file";

    TMoveCopyDlg again(Document, {a}, kxCopyDlg, false);
    // This dialog lives on the stack, so it must not delete itself when closed.
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(again.TreePageRadio()->isChecked());
    EXPECT_EQ(again.TreePageIndex(), PageIndex);
    again.SetTreePageIndex(Pages().Count() + 5);
    EXPECT_EQ(again.TreePageIndex(), 0) << "an index outside the pages becomes 0";
}

TEST_F(MoveCopyTreePage, APageThatLeavesItemsOutIsAskedAboutAndNoStopsEverything)
{
    const TDBFieldID kino = Add(QStringLiteral("in/Звезда.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"));
    const TDBFieldID ddt = Add(QStringLiteral("in/Осень.mp3"), QStringLiteral("ДДТ"), QStringLiteral("Осень"));
    Doc.FilterList()->Add(QStringLiteral("Только Кино"))->AddFrame(fkxArtist, QStringLiteral("Кино"), 0, 0, 0, 0, fmoEquals, false, false);
    // A copy of the fixture's page that differs in name and filter and is added as a second page;
    // the first stays as it was.
    TKXTreePagePropertys filtered = *Pages().GetItem(PageIndex);
    filtered.Name = QStringLiteral("Кино по альбомам");
    filtered.FilterName = QStringLiteral("Только Кино");
    const int page = Pages().Add(filtered);
    // Shared by both passes, so the list of questions grows and the newest is read with last().
    TScriptedQuestions questions;
    // No has to come first: after Yes the copied file exists, and a later No could not be told
    // from a run that copied.
    for (const TModalResult answer : {mrNo, mrYes}) {
        TMoveCopyDlg* dialog = TreePageDialog({kino, ddt}, page);
        questions.Answer(answer);
        dialog->Run(mfoCopy);
        WaitForRuns();
        ASSERT_FALSE(questions.Asked.isEmpty());
        EXPECT_TRUE(questions.Asked.last().startsWith(QStringLiteral("Возможно по причине применения фильтров")));
        const bool copied = QFileInfo::exists(F.Host(QStringLiteral("out/Кино/Группа крови/Звезда.mp3")));
        EXPECT_EQ(copied, answer == mrYes);
    }
    // Even after Yes, the item without a leaf gets no folder, not even an ungrouped copy under
    // ДДТ.
    EXPECT_FALSE(QFileInfo::exists(F.Host(QStringLiteral("out/ДДТ")))) << "what the page leaves out stays";
}

} // namespace
