// A file operation's questions asked through the question service.
#include "FileOpTestSupport.h"
#include "ScriptedQuestions.h"

#include "filework/KXFileOpQuestions.h"

namespace {

// Checks how TKXFileOpQuestions turns a name collision or an error into a dialog and the pressed
// button back into an answer. TScriptedQuestions plays the user: its answers are queued before the
// call and used in order, and it records what was asked. It is not passed to the object under
// test, so it has to exist before the question is put.
const QString Existing = QStringLiteral("D:\\Музыка\\Кино - Группа крови.mp3");
const QString Source = QStringLiteral("E:\\Кино - Группа крови.mp3");

TEST(KXFileOpQuestions, CollisionAnswersFollowTheButtons)
{
    // The "to all" buttons differ from the plain ones only in the ToAll flag. mrNone, no button at
    // all, counts as a skip. Renaming is left out because it asks a second question.
    const std::pair<TModalResult, TColisionAnswer> cases[] = {
        {mrYes, {crReplace, QString(), false}},     {mrYesToAll, {crReplace, QString(), true}},
        {mrIgnore, {crSkip, QString(), false}},     {mrNoToAll, {crSkip, QString(), true}},
        {mrCancel, {crCancel, QString(), false}},   {mrNone, {crSkip, QString(), false}},
    };
    for (const auto& [pressed, expected] : cases) {
        TScriptedQuestions questions;
        questions.Answer(pressed);
        const TColisionAnswer answer = TKXFileOpQuestions().FileNameColision(Existing, Source);
        EXPECT_EQ(answer.Action, expected.Action) << pressed;
        EXPECT_EQ(answer.ToAll, expected.ToAll) << pressed;
        ASSERT_EQ(questions.Messages.size(), 1u);
        const TKXMessage& asked = questions.Messages.front();
        EXPECT_EQ(asked.Text, QStringLiteral("Заменить файл:\r\n%1\r\nНа:\r\n%2").arg(Existing, Source));
        EXPECT_EQ(asked.Caption, QStringLiteral("Korvex"));
        // mbIgnore is the skip button, so neither Enter nor Escape can replace a file by accident.
        EXPECT_EQ(asked.DefaultButton, mbIgnore);
        EXPECT_EQ(asked.EscapeButton, mbIgnore);
        EXPECT_EQ(asked.ButtonTexts.at(mbRetry), QStringLiteral("Переименовать"));
    }
}

TEST(KXFileOpQuestions, RenameKeepsFolderAndExtensionAndACancelAsksAgain)
{
    TScriptedQuestions questions;
    questions.Answer(mrRetry);
    questions.Answer(std::optional<QString>()); // the rename is cancelled: the collision again
    questions.Answer(mrRetry);
    questions.Answer(std::optional<QString>(QStringLiteral("Звезда по имени Солнце")));
    const TColisionAnswer answer = TKXFileOpQuestions().FileNameColision(Existing, Source);
    EXPECT_EQ(answer.Action, crRename);
    // The folder and ".mp3" come from the existing file; the user types only the bare name. The
    // source's folder on E: plays no part.
    EXPECT_EQ(answer.NewName, QStringLiteral("D:\\Музыка\\Звезда по имени Солнце.mp3"));
    // Once for the cancelled prompt and once for the answered one.
    EXPECT_EQ(questions.Asked.count(QStringLiteral("Введите новое имя файла")), 2);
}

TEST(KXFileOpQuestions, ErrorAsksWhetherToTryAgain)
{
    TScriptedQuestions questions;
    questions.Answer(mrYes);
    questions.Answer(mrNo);
    TKXFileOpQuestions asking;
    EXPECT_TRUE(asking.RetryAfterError(5, QStringLiteral("Отказано в доступе.")));
    EXPECT_FALSE(asking.RetryAfterError(5, QStringLiteral("Отказано в доступе.")));
    EXPECT_EQ(questions.Asked.constFirst(), QStringLiteral("Отказано в доступе.\r\nПовторить попытку?"));
    EXPECT_EQ(questions.Messages.front().Buttons, TMsgDlgButtons(mbYes | mbNo));
}

TEST(KXFileOpQuestions, ARunWithoutQuestionsOfItsOwnAsksTheService)
{
    TFileOpFolder f;
    f.Write(QStringLiteral("new/a.mp3"), "new");
    f.Write(QStringLiteral("old/a.mp3"), "old");
    TScriptedQuestions questions;
    questions.Answer(mrYes);
    int finishes = 0;
    TFileOperationRunEvents events;
    events.OnFinish = [&](TFileOperationThread*) { ++finishes; };
    // The last argument, null here, is the run's own question object; without one the collision
    // goes to the question service, where mrYes means replace.
    StartFileOperationRun(mfoCopy, FileEntries({f.Win(QStringLiteral("new/a.mp3"))}),
                          {f.Win(QStringLiteral("old/a.mp3"))}, nullptr, events, nullptr);
    // The finish handler writes to a local by reference, so the test must wait for it before it
    // reads results or returns.
    WaitForFinish(finishes);
    EXPECT_EQ(f.Read(QStringLiteral("old/a.mp3")), QByteArray("new"));
    EXPECT_EQ(questions.Messages.size(), 1u);
}

} // namespace
