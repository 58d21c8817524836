/*
 * Checks the message dialog that points at an editor: one test asks through a scripted question
 * service and reads what reached it, the others build the dialog themselves and look at its
 * buttons, place and mask. The rectangle passed in is the editor, and the last two numbers place
 * the pointer's tip, right of the editor's left edge and clear of its top or bottom.
 */
#include "controls/HSDialogs.h"
#include "controls/HSFlatButton.h"
#include "controls/KXMarkup.h"

#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString ReplaceQuestion = QStringLiteral("<b>Заменить</b> - «Группа крови»\n<b>на</b> - «Звезда по имени Солнце»");

// Joins object name and caption, as in Yes=Да, so one comparison covers identity, text and order.
QStringList NamesOf(const QList<THSFlatButton*>& buttons)
{
    QStringList names;
    for (const THSFlatButton* button : buttons)
        names << button->objectName() + QLatin1Char('=') + button->text();
    return names;
}

} // namespace

TEST(HSDialogs, TheQuestionGoesThroughTheServiceWithTheEditorItIsAbout)
{
    TScriptedQuestions questions;
    questions.Answer(mrYesToAll);
    const QRect editor(400, 500, 180, 22);
    EXPECT_EQ(RgnMessageDlg(ReplaceQuestion, mtConfirmation, mbYes | mbNo | mbCancel | mbYesToAll, -1, editor, 20, 2),
              mrYesToAll);
    // An assertion, as reading the front of an empty list is undefined.
    ASSERT_EQ(questions.Messages.size(), 1u);
    const TKXMessage& asked = questions.Messages.front();
    EXPECT_EQ(asked.Text, ReplaceQuestion);
    EXPECT_EQ(asked.Type, mtConfirmation);
    EXPECT_EQ(asked.DefaultButton, mbYes);
    EXPECT_EQ(asked.PointAt, editor);
    EXPECT_EQ(asked.PointOffset, QPoint(20, 2));
}

TEST(HSDialogs, ButtonsAnswerAndEscapeGivesTheCancelResult)
{
    const QRect editor(300, 600, 200, 22);
    auto dialog = CreateRgnMessageDialog(ReplaceQuestion, mtConfirmation, mbYes | mbNo | mbCancel, editor, 20, 2);
    EXPECT_EQ(NamesOf(dialog->Buttons()), QStringList({"Yes=Да", "No=Нет", "Cancel=Отмена"}));
    EXPECT_TRUE(dialog->Buttons().at(0)->isDefault());
    // The buttons stand in one row, centred, below the message.
    const THSFlatButton* yes = dialog->Buttons().first();
    const THSFlatButton* cancel = dialog->Buttons().last();
    EXPECT_EQ(yes->y(), cancel->y());
    EXPECT_GT(yes->y(), dialog->MessageLabel()->geometry().bottom());
    // Left margin against right margin: geometry().right() is the last pixel inside the button,
    // hence the extra 1. The tolerance of 1 allows for an odd remainder.
    EXPECT_NEAR(yes->x(), dialog->width() - cancel->geometry().right() - 1, 1);

    // exec blocks until the dialog closes, so the click is queued first and runs in the dialog's
    // own event loop.
    QTimer::singleShot(0, dialog.get(), [&] { QTest::mouseClick(dialog->Buttons().at(1), Qt::LeftButton); });
    EXPECT_EQ(dialog->exec(), mrNo);
    QTimer::singleShot(0, dialog.get(), [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); });
    EXPECT_EQ(dialog->exec(), mrCancel);
}

TEST(HSDialogs, BalloonPointsAtTheEditorFromAboveOrBelow)
{
    const QRect low(300, 600, 200, 22);
    auto above = CreateRgnMessageDialog(QStringLiteral("Копировать текущее значение во все редактируемые файлы?"),
                                        mtConfirmation, mbYes | mbNo, low, 20, 2);
    EXPECT_EQ(above->TrianglePosition(), tpBottomLeft);
    // The editor's top is 600 and the gap 2, so the last row is 598. The tip is 40 from the
    // balloon's left edge and must meet 300 + 20, which puts the window at x 280.
    EXPECT_EQ(above->geometry().bottom(), 600 - 2);
    EXPECT_EQ(above->x() + 40, 320);
    // The window is cut to the balloon: the pointer's tip belongs to it, the corner beside it not.
    EXPECT_TRUE(above->mask().contains(QPoint(40, above->height() - 2)));
    EXPECT_FALSE(above->mask().contains(QPoint(above->width() - 2, above->height() - 2)));

    const QRect high(300, 40, 200, 22);
    // The title is escaped, so its tags appear as text, while the b tags around it stay markup.
    auto below = CreateRgnMessageDialog(QStringLiteral("Заменить это вхождение <b>") +
                                            EscapeMarkup(QStringLiteral("<i>Кукушка</i>")) + QStringLiteral("</b>?"),
                                        mtConfirmation, mbYes | mbNo | mbCancel | mbYesToAll, high, 20, 2);
    EXPECT_EQ(below->TrianglePosition(), tpTopLeft);
    // The first row under the editor is 62; the gap of 2 less 1 gives y 63.
    EXPECT_EQ(below->y(), 40 + 22 + 2 - 1);
    EXPECT_GE(below->MessageLabel()->y(), 20); // the children moved down for the pointer
    EXPECT_TRUE(below->MessageLabel()->text().contains(QStringLiteral("&lt;i&gt;Кукушка")));
}

TEST(HSDialogs, Screenshot)
{
    auto balloon = CreateRgnMessageDialog(ReplaceQuestion, mtConfirmation, mbYes | mbNo | mbCancel | mbYesToAll,
                                          QRect(300, 600, 200, 22), 20, 2);
    balloon->setMask(QRegion()); // the grab shows the window's whole rectangle with its outline
    SaveScreenshot(*balloon, QStringLiteral("TfRgnDialog"));
    auto below = CreateRgnMessageDialog(QStringLiteral("Заменить это вхождение <b>«Кукушка»</b>?"), mtConfirmation,
                                        mbYes | mbNo | mbCancel, QRect(300, 40, 200, 22), 20, 2);
    below->setMask(QRegion());
    SaveScreenshot(*below, QStringLiteral("TfRgnDialogBelow"));
}
