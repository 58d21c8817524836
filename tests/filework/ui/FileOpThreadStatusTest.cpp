// The progress window of the file operator: real moves on a fixture folder, collisions and
// cancels answered through the question service; and the pending renames applied by the main
// window's command.
#include "FileWorkUiTestSupport.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include "controls/KXDialogQuestions.h"
#include "filework/ui/FileOpThreadStatus.h"
#include "filework/ui/KXPendingRenames.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Answers the run's questions by a handler, so a test can act in the middle of a run.
class THandlerQuestions final : public IKXQuestions
{
public:
    // The service that was in place is kept in FPrevious and put back by the destructor, so
    // handlers set up one inside another must end in the reverse order.
    THandlerQuestions() : FPrevious(SetQuestions(this)) {}
    ~THandlerQuestions() override { SetQuestions(FPrevious); }
    // Must be set before the first question arrives: calling an empty std::function throws.
    std::function<TModalResult(const TKXMessage&)> OnMessage;
    QStringList Asked;
    TModalResult AskMessage(const TKXMessage& message) override
    {
        // Logged before the handler runs, so a question raised from inside the handler is listed
        // after the one it interrupts.
        Asked << message.Text;
        return OnMessage(message);
    }
    std::optional<QString> AskText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> ChooseFolder(const QString&, const QString&, uint32_t) override { return std::nullopt; }
    QStringList ChooseFiles(const TKXFileQuery&) override { return {}; }

private:
    // Not owned; it has to outlive this object, because the destructor installs it again.
    IKXQuestions* FPrevious;
};

class FileOpThreadStatusTest : public ::testing::Test, public TCatalogueFolder
{
};

// Files 1 and 3 find their target taken, file 2 does not. Only one answer is queued, so the single
// recorded message shows that the choice made at file 1 was carried over to file 3 while file 2
// was still moved.
TEST_F(FileOpThreadStatusTest, SkipAllAtTheFirstCollisionSkipsEveryLaterOneWithoutAsking)
{
    // Add writes the file's own relative name as its content. Reading a destination later
    // therefore tells which source landed there, and "old" means the earlier file was left alone.
    const TDBFieldID a = Add(QStringLiteral("in/Кино - Группа крови.mp3"));
    const TDBFieldID b = Add(QStringLiteral("in/Кино - Звезда.mp3"));
    const TDBFieldID c = Add(QStringLiteral("in/Кино - Кукушка.mp3"));
    F.Write(QStringLiteral("out/Кино - Группа крови.mp3"), "old");
    F.Write(QStringLiteral("out/Кино - Кукушка.mp3"), "old");
    TScriptedQuestions questions;
    questions.Answer(mrNoToAll); // "Пропустить все"
    // Paired with the items by index: dests[1] is the target of b.
    const QStringList dests = {F.Win(QStringLiteral("out/Кино - Группа крови.mp3")),
                               F.Win(QStringLiteral("out/Кино - Звезда.mp3")),
                               F.Win(QStringLiteral("out/Кино - Кукушка.mp3"))};
    // A QPointer, because the window deletes itself after the run; a plain pointer would dangle by
    // the time the test checks that it is gone.
    QPointer<TFileOpThreadStatus> window = ProcessFilesWithProgress({a, b, c}, Db, dests, mfoMove, false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Перемещение"));
    // Also delivers the deferred deletes, without which the window could still exist at the next
    // check.
    WaitForRuns();
    EXPECT_TRUE(window.isNull()) << "the window closes and frees itself after the finish";
    // An ASSERT, since Messages[0] is read further down and must exist.
    ASSERT_EQ(questions.Messages.size(), 1u);
    EXPECT_EQ(questions.Messages[0].ButtonTexts.at(mbNoToAll), QStringLiteral("Пропустить все"));
    EXPECT_EQ(F.Read(QStringLiteral("out/Кино - Группа крови.mp3")), "old");
    EXPECT_EQ(F.Read(QStringLiteral("out/Кино - Кукушка.mp3")), "old");
    // A skipped file keeps its old path in the catalogue; only b, which really moved, gets the new
    // one.
    EXPECT_EQ(Db.FilePath(a), F.Win(QStringLiteral("in/Кино - Группа крови.mp3")));
    EXPECT_EQ(Db.FilePath(b), dests[1]);
    EXPECT_EQ(Db.FilePath(c), F.Win(QStringLiteral("in/Кино - Кукушка.mp3")));

    // The collision question as the program's question service shows it.
    std::unique_ptr<QMessageBox> box = TKXDialogQuestions::BuildMessageBox(questions.Messages[0], nullptr);
    SaveScreenshot(*box, QStringLiteral("FileNameColision"));
}

// The four answers are used in order: rename, "Ария 2", rename, "Ария 3". The first name is taken
// as well, so the collision question comes back, which makes two messages; the typed names are not
// counted among them. The names are typed without an extension, and the result still ends in .mp3.
TEST_F(FileOpThreadStatusTest, RenameAtACollisionToATakenNameAsksAgain)
{
    const TDBFieldID a = Add(QStringLiteral("in/Ария.mp3"));
    F.Write(QStringLiteral("out/Ария.mp3"), "old");
    F.Write(QStringLiteral("out/Ария 2.mp3"), "old too");
    TScriptedQuestions questions;
    questions.Answer(mrRetry); // "Переименовать"
    questions.Answer(std::optional<QString>(QStringLiteral("Ария 2")));
    questions.Answer(mrRetry);
    questions.Answer(std::optional<QString>(QStringLiteral("Ария 3")));
    ProcessFilesWithProgress({a}, Db, {F.Win(QStringLiteral("out/Ария.mp3"))}, mfoCopy, true);
    WaitForRuns();
    EXPECT_EQ(questions.Messages.size(), 2u);
    EXPECT_EQ(F.Read(QStringLiteral("out/Ария 3.mp3")), "in/Ария.mp3");
    EXPECT_EQ(F.Read(QStringLiteral("out/Ария.mp3")), "old");
    EXPECT_NE(Db.FindFile(F.Win(QStringLiteral("out/Ария 3.mp3"))), nullptr) << "the copy joins the catalogue";
}

// Tracks 1 and 2 collide, 3 and 4 do not. At track 1 Cancel is pressed and the abort question gets
// No, so the run continues; at track 2 it gets Yes, so tracks 3 and 4 stay where they were.
TEST_F(FileOpThreadStatusTest, CancelAnsweredNoGoesOnAndYesStopsWithTheCatalogueFollowingTheFiles)
{
    TDBFieldIDList items;
    QStringList dests;
    for (int i = 1; i <= 4; ++i) {
        const QString name = QStringLiteral("Трек %1.mp3").arg(i);
        items.push_back(Add(QStringLiteral("in/") + name));
        dests << F.Win(QStringLiteral("out/") + name);
    }
    F.Write(QStringLiteral("out/Трек 1.mp3"), "old");
    F.Write(QStringLiteral("out/Трек 2.mp3"), "old");
    THandlerQuestions questions;
    // Declared before the handler, which captures it by reference, and filled in by the call
    // below. The handler dereferences it, so the first question must not come until that call has
    // returned.
    QPointer<TFileOpThreadStatus> window;
    int collisions = 0;
    // Used up one per abort question. takeFirst needs a non-empty list, so a third abort question
    // would break the test.
    QList<TModalResult> abortAnswers = {mrNo, mrYes};
    questions.OnMessage = [&](const TKXMessage& message) {
        // The Cancel click below leads back into this same handler while the collision question is
        // still open. The text tells the two apart, and testing it first keeps abort questions out
        // of the collision count.
        if (message.Text == QStringLiteral("Прервать текущую операцию?"))
            return abortAnswers.takeFirst();
        // At each collision the user presses "Отмена" first: No at the first, Yes at the second.
        ++collisions;
        window->CancelButton()->click();
        EXPECT_TRUE(window->isVisible()) << "a running operation never closes its window";
        // Returned even at track 2, where the abort has just been confirmed, so that track may or
        // may not be replaced.
        return mrYes; // "Заменить"
    };
    window = ProcessFilesWithProgress(items, Db, dests, mfoMove, false);
    WaitForRuns();
    EXPECT_EQ(collisions, 2);
    EXPECT_TRUE(window.isNull());
    // Every file is at its old place or its new one, and its item says where.
    for (size_t i = 0; i < items.size(); ++i) {
        // The index starts at 0 and the names at 1: items[2] is "Трек 3.mp3".
        const QString name = QStringLiteral("Трек %1.mp3").arg(i + 1);
        // Judged by content, not by existence, since "out/Трек 1.mp3" and "out/Трек 2.mp3" exist
        // from the start with "old" in them.
        const bool moved = F.Read(QStringLiteral("out/") + name) == (QStringLiteral("in/") + name).toUtf8();
        // The two flags must differ: a moved file is gone from "in", an unmoved one is still
        // there. This catches both a lost file and one left in two places.
        EXPECT_NE(moved, F.Exists(QStringLiteral("in/") + name)) << name.toStdString();
        EXPECT_EQ(Db.FilePath(items[i]), moved ? dests[qsizetype(i)] : F.Win(QStringLiteral("in/") + name));
        // Index 1 has no fixed outcome, because the abort is confirmed while that track is being
        // handled; it only has to pass the consistency checks above.
        if (i == 0)
            EXPECT_TRUE(moved) << "No keeps the run going";
        if (i >= 2)
            EXPECT_FALSE(moved) << "Yes ends the run before the next file";
    }
}

// Each destination folder is blocked by a plain file of the same name. The first failure is cured
// during the question and answered Yes, so a arrives; the second is answered No, so b stays in
// place on disk and in the catalogue.
TEST_F(FileOpThreadStatusTest, AFailedFileIsTriedAgainOnYesAndLeftOnNo)
{
    const TDBFieldID a = Add(QStringLiteral("in/Сплин.mp3"));
    const TDBFieldID b = Add(QStringLiteral("in/Чайф.mp3"));
    F.Write(QStringLiteral("blocker"), "a file where a folder is needed");
    F.Write(QStringLiteral("blocker2"), "a file where a folder is needed");
    THandlerQuestions questions;
    int asked = 0;
    questions.OnMessage = [&](const TKXMessage& message) {
        EXPECT_TRUE(message.Text.endsWith(QStringLiteral("\r\nПовторить попытку?")));
        // The first question belongs to a, as the items run in order. The blocker has to be
        // removed before mkpath, which can't create a folder where a file has that name.
        if (++asked == 1) {
            // The user puts the missing folder in place of the file.
            QFile::remove(F.Host(QStringLiteral("blocker")));
            QDir().mkpath(F.Host(QStringLiteral("blocker")));
            return mrYes;
        }
        // blocker2 is still a plain file, so another try would meet the same obstacle.
        return mrNo;
    };
    ProcessFilesWithProgress({a, b}, Db,
                             {F.Win(QStringLiteral("blocker/Сплин.mp3")), F.Win(QStringLiteral("blocker2/Чайф.mp3"))},
                             mfoMove, false);
    WaitForRuns();
    // Two questions in all: the second try of a succeeded without asking, and b was not tried
    // again after No.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Db.FilePath(a), F.Win(QStringLiteral("blocker/Сплин.mp3")));
    EXPECT_EQ(Db.FilePath(b), F.Win(QStringLiteral("in/Чайф.mp3")));
    EXPECT_TRUE(F.Exists(QStringLiteral("in/Чайф.mp3")));
}

TEST(FileOpThreadStatus, PerFileBarFollowsLargeFilesSmoothly)
{
    // 5 GiB is 5368709120, above the 32-bit limit of 4294967296, so a narrowed byte count would
    // give a wrong position.
    constexpr int64_t big = 5LL * 1024 * 1024 * 1024; // beyond 32 bits
    // The bar runs from 0 to 1000: a quarter of the file gives 250. A total of 0 gives 0 instead
    // of a division by zero, and a count one byte past the total stays at 1000.
    const struct { int64_t done, total; int bar; } cases[] = {
        {0, big, 0}, {big / 4, big, 250}, {big / 2, big, 500}, {big, big, 1000}, {10, 0, 0}, {big + 1, big, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileOpThreadStatus::FileBarPosition(c.done, c.total), c.bar) << c.done;
}

TEST(FileOpThreadStatus, Screenshot)
{
    TFileOpThreadStatus window(mfoCopy);
    window.TotalBar()->setRange(0, 12);
    window.TotalBar()->setValue(5);
    // On the 0 to 1000 scale of FileBarPosition this is 62 percent.
    window.FileBar()->setValue(620);
    window.show();
    window.SourceLine()->setText(QStringLiteral("C:\\Музыка\\ДДТ\\Актриса весна\\07 - Что такое осень.flac"));
    window.DestLine()->setText(QStringLiteral("E:\\Копии\\ДДТ\\Актриса весна\\07 - Что такое осень.flac"));
    SaveScreenshot(window, QStringLiteral("FileOpThreadStatus"));
    window.Finished();
}

class PendingRenamesTest : public ::testing::Test, public TCatalogueFolder
{
};

// A new name is set without folder or extension; the planned path joins the file's own folder, the
// new name and the old extension. So track01.mp3 in "Аквариум" becomes "Аквариум - Город
// золотой.mp3" in the same folder.
TEST_F(PendingRenamesTest, RenamesEachFileInItsFolderAndTheCatalogueFollows)
{
    const TDBFieldID a = Add(QStringLiteral("Аквариум/track01.mp3"));
    const TDBFieldID b = Add(QStringLiteral("Пикник/track02.flac"));
    const TDBFieldID untouched = Add(QStringLiteral("Пикник/track03.flac"));
    Db.SetFileName(a, QStringLiteral("Аквариум - Город золотой"));
    Db.SetFileName(b, QStringLiteral("Пикник - Фиолетово-чёрный"));
    ASSERT_EQ(Db.FileNamesChangedCnt, 2);

    // Taken before the renames are applied, because afterwards nothing is pending and there would
    // be no list to compare with.
    const TPendingRenames renames = PendingRenames(Db);
    EXPECT_EQ(renames.NewPaths, (QStringList{F.Win(QStringLiteral("Аквариум/Аквариум - Город золотой.mp3")),
                                             F.Win(QStringLiteral("Пикник/Пикник - Фиолетово-чёрный.flac"))}));

    int finished = 0;
    TFileOperatorServices services;
    // The callback refers to the local counter, so the run must end before the test returns;
    // WaitForFinish sees to that.
    services.OnFinished = [&] { ++finished; };
    ASSERT_TRUE(ApplyPendingRenames(Db, services));
    WaitForFinish(finished);
    EXPECT_EQ(Db.FilePath(a), renames.NewPaths[0]);
    EXPECT_EQ(Db.FilePath(b), renames.NewPaths[1]);
    EXPECT_EQ(Db.FilePath(untouched), F.Win(QStringLiteral("Пикник/track03.flac")));
    // The content is still the old relative name, which shows that the original file was renamed.
    EXPECT_EQ(F.Read(QStringLiteral("Пикник/Пикник - Фиолетово-чёрный.flac")), "Пикник/track02.flac");
    EXPECT_EQ(Db.FileNamesChangedCnt, 0);
    EXPECT_FALSE(ApplyPendingRenames(Db, services)) << "nothing is left to rename";
}

} // namespace
