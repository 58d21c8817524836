// The questions about removable discs: naming a new disc, inserting a missing one (which a
// volume's arrival answers), and the multi-disc run with its prompt, on a fake machine.
#include "CurrentDriveTable.h"
#include "FakeMachine.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"
#include "UpdateUiTestSupport.h"

#include "catalogue/KXDataBase.h"
#include "discs/KXDriveManager.h"
#include "filework/ui/KXQueryDlg.h"
#include "filework/ui/MultiAddWaitForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

// Runs fn on the modal window of type T once it is up.
template <typename T>
void WhenShown(std::function<void(T&)> fn)
{
    // The timer fires only when an event loop runs, which is the modal window's own loop. So this
    // must be called before the call that opens the window and blocks; fn is copied because it
    // runs after this function has returned.
    QTimer::singleShot(0, [fn] {
        auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window) << "no window";
        fn(*window);
    });
}

// Each test starts with the stick mounted as drive D, and StickFile is the Windows path of a song
// on it. The file itself is not created here; the test that needs one copies it in.
class DiscQuestions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Machine.SetMounts({Machine.StickLine()});
        Table.Install(Machine.Environment, Machine.Hive);
        // The drive letter comes from the table, so the mounts and the table have to be in place
        // first.
        StickFile = Table->ToWindowsPath(Machine.Stick + QStringLiteral("/Музыка/Песня.mp3"));
        ASSERT_TRUE(StickFile.startsWith(QStringLiteral("D:\\"))) << StickFile.toStdString();
    }
    // The drive table's watcher sees the new mount table at once.
    void Remount(const QStringList& lines)
    {
        Machine.SetMounts(lines);
        TDriveNotification probe(*Table);
        probe.Check();
    }
    // Counts as an arrival only after Remount({}) has taken the stick away, since SetUp mounts it.
    void Arrive() { Remount({Machine.StickLine()}); }

    TFakeMachine Machine;
    TCurrentDriveTable Table;
    QString StickFile;
    TKXDataBase DataBase;
};

TEST_F(DiscQuestions, TheNameQuestionShowsTheDriveAndItsLabel)
{
    TKXMultiQueryParam answers;
    WhenShown<TKXQueryDlg>([](TKXQueryDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ввод имени диска"));
        EXPECT_TRUE(dialog.Promt().startsWith(QStringLiteral("Вы добавляете файл со съёмного диска D (MY STICK).\r\n")))
            << dialog.Promt().toStdString();
        EXPECT_EQ(dialog.Edit->text(), QStringLiteral("MY STICK"));
        dialog.Edit->setText(QStringLiteral("Моя флешка"));
        dialog.OkButton->click();
    });
    // The path goes in lower case, yet the prompt checked above must still show the drive as a
    // capital D.
    EXPECT_EQ(QueryDiskName(nullptr, StickFile.toLower(), answers, &DataBase), QStringLiteral("Моя флешка"));
    EXPECT_FALSE(answers.SkipCurrent || answers.SkipAll || answers.AbortAction);
    // No callback is queued for this call, so a dialog opened here would have nobody to close it.
    EXPECT_TRUE(QueryDiskName(nullptr, QString(), answers, &DataBase).isEmpty()); // no question at all
}

TEST_F(DiscQuestions, ANameInUseIsTakenOnlyAsTheProposedFreeName)
{
    TKXMultiQueryParam q;
    // Takes the name that the dialog will propose from the stick's label, so that accepting it
    // unchanged causes a clash.
    ASSERT_TRUE(DataBase.AddFile(QStringLiteral("[MY STICK]:\\Старое.mp3"), q));
    TScriptedQuestions questions;
    // The answers are used in order: the first click on OK meets No and leaves the dialog open,
    // the second meets Yes and ends it.
    questions.Answer(mrNo);
    questions.Answer(mrYes);
    TKXMultiQueryParam answers;
    WhenShown<TKXQueryDlg>([&questions](TKXQueryDlg& dialog) {
        dialog.OkButton->click(); // No: the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Edit->text(), QStringLiteral("MY STICK"));
        dialog.OkButton->click();
        ASSERT_EQ(questions.Messages.size(), 2u);
        EXPECT_EQ(questions.Messages[0].Caption, QStringLiteral("Совпадение имени диска."));
    });
    const QString name = QueryDiskName(nullptr, StickFile, answers, &DataBase);
    EXPECT_NE(name, QStringLiteral("MY STICK"));
    EXPECT_TRUE(DataBase.IsValidDiskName(name)) << name.toStdString();
    // Asked[0] is the question that was answered No. It already offered the name that the later
    // Yes accepted, so a refusal does not change the proposal.
    EXPECT_TRUE(questions.Asked[0].contains(QStringLiteral("Использовать имя \"%1\"?").arg(name)));
}

TEST_F(DiscQuestions, EachButtonAnswersInTheCallersParameters)
{
    // One way of leaving the dialog and the flags it must set. Each row sets exactly one flag, and
    // closing the window counts the same as Cancel.
    struct TCase
    {
        std::function<void(TKXQueryDlg&)> Press;
        bool Skip, SkipAll, Abort;
    };
    const TCase cases[] = {
        {[](TKXQueryDlg& d) { d.SkipButton->click(); }, true, false, false},
        {[](TKXQueryDlg& d) { d.SkipAllButton->click(); }, false, true, false},
        {[](TKXQueryDlg& d) { d.CancelButton->click(); }, false, false, true},
        {[](TKXQueryDlg& d) { d.close(); }, false, false, true},
    };
    for (const TCase& c : cases) {
        // Fresh for each case, so a flag set by one button cannot show up in the next check.
        TKXMultiQueryParam answers;
        WhenShown<TKXQueryDlg>(c.Press);
        QueryDiskName(nullptr, StickFile, answers, &DataBase);
        EXPECT_EQ(answers.SkipCurrent, c.Skip);
        EXPECT_EQ(answers.SkipAll, c.SkipAll);
        EXPECT_EQ(answers.AbortAction, c.Abort);
    }
}

TEST_F(DiscQuestions, InsertingTheDiscAnswersTheInsertQuestionAsOk)
{
    // The disc must be away before the question is asked, or mounting it again would be no
    // arrival.
    Remount({});
    TKXMultiQueryParam answers;
    // The path names the disc differently from the stick's label, MY STICK, while the serial
    // number is the one the fake stick's files get in the update run test.
    TDiskQueryData query{QStringLiteral("[Флешка]:\\Музыка\\Песня.mp3"), 0x1234ABCD, nullptr};
    WhenShown<TKXQueryDlg>([this](TKXQueryDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Вставка диска"));
        EXPECT_FALSE(dialog.Edit->isVisible());
        EXPECT_TRUE(dialog.Promt().contains(QStringLiteral("[Флешка]:\\Музыка\\Песня.mp3")));
        // No button is pressed: the arrival alone has to close the dialog, otherwise the call
        // below would not return.
        Arrive();
    });
    EXPECT_TRUE(AnswerDiscQuery(kxqInsertDisc, &query, answers, &DataBase, nullptr));
    EXPECT_FALSE(answers.SkipCurrent || answers.SkipAll || answers.AbortAction);
    EXPECT_EQ(query.DiskName, QStringLiteral("[Флешка]:\\Музыка\\Песня.mp3"));
    // A question that is not about discs is declined with false, which leaves it to the caller;
    // its data may be null here.
    EXPECT_FALSE(AnswerDiscQuery(kxqPlayListDuplicates, nullptr, answers, &DataBase, nullptr));
}

TEST_F(DiscQuestions, TheMultiDiscPromptAnswersByButtonOrByAnArrivingDisc)
{
    // One form serves all three calls of Ask, so an earlier answer must not carry over into the
    // next.
    TMultiAddWaitForm form(QStringLiteral("E:\\"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Вставте диск в устройство E:\\"));
    WhenShown<TMultiAddWaitForm>([](TMultiAddWaitForm& f) { f.SkipButton->click(); });
    EXPECT_EQ(form.Ask(), mwSkip);
    WhenShown<TMultiAddWaitForm>([](TMultiAddWaitForm& f) { f.close(); });
    EXPECT_EQ(form.Ask(), mwAbort);
    Remount({});
    WhenShown<TMultiAddWaitForm>([this](TMultiAddWaitForm&) { Arrive(); });
    EXPECT_EQ(form.Ask(), mwOk);
}

TEST_F(DiscQuestions, Screenshots)
{
    TKXMultiQueryParam answers;
    // Built and filled directly instead of through QueryDiskName, so no answer has to be scripted.
    TKXQueryDlg name(answers, &DataBase, nullptr);
    name.setWindowTitle(QStringLiteral("Ввод имени диска"));
    name.Edit->setText(QStringLiteral("Сборник 2024"));
    name.SetPromt(QStringLiteral("Вы добавляете файл со съёмного диска D (MY STICK).\r\nДля нормальной работы программы требуется ввести "
                                 "имя диска. Данное имя будет идентифицировать добавленный диск в базе данных."));
    SaveScreenshot(name, QStringLiteral("KXQueryDlg"));
    TMultiAddWaitForm wait(QStringLiteral("E:\\"));
    SaveScreenshot(wait, QStringLiteral("MultiAddWaitForm"));
}

} // namespace

namespace {

// The multi-disc run through the program's host: each disc gets an add run in the add slot
// with its window, new discs are named by the template, and the prompt ends the run.
class TOneDiscHost final : public TKXMultiDiscAddHost
{
public:
    // Records the drive and refuses at once, which ends the run at its first prompt. The test
    // expects one prompt and one added file, so the disc already in the drive is added before
    // anything is asked.
    TMultiAddWaitAnswer PromptInsertDisc(const QString& driveRoot) override
    {
        Prompts << driveRoot;
        return mwAbort;
    }
    QStringList Prompts;
};

TEST_F(DiscQuestions, AMultiDiscRunAddsTheDiscUnderItsTemplateNameAndEndsAtThePrompt)
{
    QDir().mkpath(Machine.Stick + QStringLiteral("/Музыка"));
    QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/untagged.mp3"), Machine.Stick + QStringLiteral("/Музыка/Песня.mp3"));
    TTestDataSet dataSet;
    TRecordingPresenter presenter;
    TOneDiscHost host;
    // In the template, "%l" gives the label and "##" a number of two digits, so the first disc
    // becomes "MY STICK (01)".
    TCDAddThread* run = StartMultiDiscAdd(host, &dataSet, {QStringLiteral("D:\\")}, false, QStringLiteral("%l (##)"), QString());
    // Turns null when the run object is deleted, so the loop below can see the end without
    // touching a freed object.
    QPointer<TCDAddThread> alive(run);
    QElapsedTimer clock;
    clock.start();
    // The run needs the main thread's events to go on, so they are served here. The limit of 20
    // seconds turns a run that hangs into a failed assertion.
    while (alive && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(alive);
    EXPECT_EQ(host.Prompts, QStringList{QStringLiteral("D:\\")});
    EXPECT_EQ(presenter.Captions, QStringList{QStringLiteral("Добавление файлов в базу данных")});
    ASSERT_EQ(dataSet.DataBase().Count(), 1);
    EXPECT_EQ(dataSet.DataBase().FilePath(dataSet.DataBase().Items(0)), QStringLiteral("[MY STICK (01)]:\\Музыка\\Песня.mp3"));
    // The finished run must also have left the add slot empty.
    EXPECT_FALSE(AddSlot());
}

} // namespace
