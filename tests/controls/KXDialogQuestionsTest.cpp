// The question service's dialogs, opened for real and answered by clicking as a user would.
#include "controls/KXDialogQuestions.h"
#include "platform/DriveTable.h"
#include "Screenshot.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the modal dialog as soon as one is up (the question's own event loop runs it).
void WhenModal(std::function<void(QWidget*)> act)
{
    // The question blocks its caller, so this is called before it and the timer fires inside the
    // dialog's event loop. When no modal widget is up yet, it arms itself again for another 10 ms.
    // Each call serves one dialog.
    QTimer::singleShot(10, [act = std::move(act)] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else
            WhenModal(act);
    });
}

// Compares the whole text. A missing button is recorded as a failure without stopping the test,
// and Click then skips the null result.
QPushButton* ButtonNamed(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void Click(QWidget* dialog, const QString& text)
{
    if (QPushButton* button = ButtonNamed(dialog, text))
        QTest::mouseClick(button, Qt::LeftButton);
}

QStringList ButtonTexts(QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    // The order of buttons in a message box depends on the platform's style, so the texts are
    // sorted; the expected lists are in that order, Latin before Cyrillic.
    texts.sort();
    return texts;
}

// The caption, the own button texts and the escape button stay unset, so the dialog has to use its
// defaults.
TKXMessage Message(TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    return TKXMessage{QStringLiteral("Заменить файл «Кино - Группа крови.mp3»?"), mtConfirmation, buttons,
                      defaultButton, QString(), {}, std::nullopt};
}

TEST(KXDialogQuestions, MessageAnswersTheClickedButton)
{
    // All eleven buttons are offered in each round, so the answer shows that the clicked one was
    // told apart from the rest.
    const TMsgDlgButtons all = mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll | mbNoToAll
                               | mbYesToAll | mbClose;
    const std::pair<QString, TModalResult> cases[] = {
        {"Да", mrYes},           {"Нет", mrNo},           {"OK", mrOk},
        {"Отмена", mrCancel},    {"Прервать", mrAbort},   {"Повторить", mrRetry},
        {"Пропустить", mrIgnore}, {"Все", mrAll},         {"Нет для всех", mrNoToAll},
        {"Да для всех", mrYesToAll}, {"Закрыть", mrClose},
    };
    TKXDialogQuestions questions;
    for (const auto& [text, result] : cases) {
        // A structured binding cannot be captured by name before C++20, hence text = text. A click
        // is armed for each round, as the earlier one is used up.
        WhenModal([text = text](QWidget* box) { Click(box, text); });
        EXPECT_EQ(questions.AskMessage(Message(all, mbYes)), result) << text.toStdString();
    }
}

TEST(KXDialogQuestions, MessageShowsItsCaptionDefaultAndEscape)
{
    // The box is built but not run, so its parts can be read directly. The title comes from the
    // message type, as the caption is empty.
    const auto box = TKXDialogQuestions::BuildMessageBox(Message(mbYes | mbNo | mbCancel, mbNo), nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Подтверждение"));
    EXPECT_EQ(ButtonTexts(*box), QStringList({"Да", "Нет", "Отмена"}));
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Нет"));
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);

    TKXMessage own = Message(mbOK | mbCancel | mbIgnore, mbOK);
    own.Caption = QStringLiteral("Вставка диска");
    // Only two of the three buttons get a text; the third keeps its usual one.
    own.ButtonTexts = {{mbOK, QStringLiteral("Ok")}, {mbCancel, QStringLiteral("Завершить")}};
    const auto named = TKXDialogQuestions::BuildMessageBox(own, nullptr);
    EXPECT_EQ(named->windowTitle(), QStringLiteral("Вставка диска"));
    EXPECT_EQ(ButtonTexts(*named), QStringList({"Ok", "Завершить", "Пропустить"}));
    // Escape does not depend on the button's text: the renamed Cancel still has it, until another
    // button is named for it below.
    EXPECT_EQ(named->escapeButton()->text(), QStringLiteral("Завершить"));
    own.EscapeButton = mbIgnore;
    EXPECT_EQ(TKXDialogQuestions::BuildMessageBox(own, nullptr)->escapeButton()->text(), QStringLiteral("Пропустить"));

    // Esc presses the escape button; with only Yes and No that is No.
    TKXDialogQuestions questions;
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(questions.AskMessage(Message(mbYes | mbNo, mbYes)), mrNo);
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    EXPECT_EQ(questions.AskMessage(Message(mbYes | mbNo, mbYes)), mrYes);
}

TEST(KXDialogQuestions, TextIsTypedOrCancelled)
{
    TKXDialogQuestions questions;
    WhenModal([](QWidget* dialog) {
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("Группа крови"));
        // Selecting first makes the insert replace the suggested name instead of adding to it.
        edit->selectAll();
        edit->insert(QStringLiteral("Звезда по имени Солнце")); // QTest types Latin keys only
        Click(dialog, QStringLiteral("OK"));
    });
    EXPECT_EQ(questions.AskText(QStringLiteral("Переименование"), QStringLiteral("Введите новое имя файла"),
                                QStringLiteral("Группа крови")),
              QStringLiteral("Звезда по имени Солнце"));
    // Cancelling gives nullopt and not the text of the line, which is empty here.
    WhenModal([](QWidget* dialog) { Click(dialog, QStringLiteral("Отмена")); });
    EXPECT_EQ(questions.AskText(QStringLiteral("Переименование"), QStringLiteral("Введите новое имя файла"), QString()),
              std::nullopt);
}

// Types the name into the file dialog's name line and presses its accept button.
void ChooseName(QWidget* dialog, const QString& name, const QString& accept)
{
    // This is the object name of the name line in Qt's own file dialog; a native dialog has no
    // such child widget.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    Click(dialog, accept);
}

TEST(KXDialogQuestions, FoldersAndFilesComeInTheProgramsPathForm)
{
    QTemporaryDir temp;
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("Музыка")));
    // An empty file is enough: the open dialog needs an existing name, not its content.
    QFile song(temp.filePath(QStringLiteral("Музыка/Кино.mp3")));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.close();
    const TDriveTable& drives = TDriveTable::Current();
    // Paths go in and come back in the Windows form, so the expected values pass through the same
    // drive table.
    const QString start = drives.ToWindowsPath(temp.path());
    TKXDialogQuestions questions;

    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбирите каталог"));
        ChooseName(dialog, QStringLiteral("Музыка"), QStringLiteral("Выбрать"));
    });
    EXPECT_EQ(questions.ChooseFolder(QStringLiteral("Выбирите каталог"), start, kxfoAllowCreate),
              drives.ToWindowsPath(temp.filePath(QStringLiteral("Музыка"))));
    WhenModal([](QWidget* dialog) { Click(dialog, QStringLiteral("Отмена")); });
    EXPECT_EQ(questions.ChooseFolder(QStringLiteral("Выбирите каталог"), start, 0), std::nullopt);

    // The start folder is the inner one, so a bare file name is enough to find the song. The first
    // of the three flags is what differs from the save query below.
    TKXFileQuery open{QStringLiteral("Открыть файл"), drives.ToWindowsPath(temp.filePath(QStringLiteral("Музыка"))),
                      QStringLiteral("Музыка (*.mp3);;Все файлы (*)"), false, false, true};
    WhenModal([](QWidget* dialog) { ChooseName(dialog, QStringLiteral("Кино.mp3"), QStringLiteral("Открыть")); });
    EXPECT_EQ(questions.ChooseFiles(open),
              QStringList({drives.ToWindowsPath(temp.filePath(QStringLiteral("Музыка/Кино.mp3")))}));

    TKXFileQuery save{QStringLiteral("Сохранить каталог"), start, QStringLiteral("Каталог (*.dkb)"), true, false, true};
    // No file of this name exists yet; the save dialog still takes it and returns one path.
    WhenModal([](QWidget* dialog) { ChooseName(dialog, QStringLiteral("Коллекция.dkb"), QStringLiteral("Сохранить")); });
    EXPECT_EQ(questions.ChooseFiles(save),
              QStringList({drives.ToWindowsPath(temp.filePath(QStringLiteral("Коллекция.dkb")))}));
}

TEST(KXDialogQuestions, Screenshot)
{
    // The text holds a CR LF break, so the picture shows how two lines are set.
    TKXMessage message{QStringLiteral("Не удается найти указанный файл.\r\nПовторить попытку?"), mtWarning,
                       mbYes | mbNo, mbYes, QStringLiteral("Korvex"), {}, std::nullopt};
    const auto box = TKXDialogQuestions::BuildMessageBox(message, nullptr);
    SaveScreenshot(*box, QStringLiteral("DialogQuestionsMessage"));
}

} // namespace
