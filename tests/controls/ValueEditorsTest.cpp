/*
 * Drives the two number editors, TPASpinEdit and TIntValueEditor, through their setters, typed or
 * set text and arrow clicks, then compares the stored value with the text shown. The value and the
 * text are separate: a factor, a limit or a refusing handler can make them differ.
 */
#include "controls/IntValueEditor.h"
#include "controls/PASpinEdit.h"
#include "controls/UpDown.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(PASpinEdit, ShowsTheValueByTheFactorAndReadsTypedNumbersBack)
{
    QWidget form;
    auto* edit = new TPASpinEdit(&form);
    edit->SetMax(1000);
    edit->SetCoof(10);
    // The text is the value divided by the factor: 15 / 10 shows as 1,5. Typed text goes the other
    // way, so 23 becomes 230 once the focus leaves.
    edit->SetValue(15);
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));

    form.show();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("23"));
    edit->clearFocus();
    EXPECT_EQ(edit->Value(), 230);

    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("23")); // only digits are typed

    edit->SetMin(7);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->clearFocus();
    EXPECT_EQ(edit->Value(), 7); // an emptied field takes Min
}

TEST(PASpinEdit, ClampsToMaxThenMinAndNeverDividesByZero)
{
    TPASpinEdit edit;
    edit.SetMin(10);
    edit.SetMax(20);
    edit.SetValue(25);
    EXPECT_EQ(edit.Value(), 20);
    edit.SetValue(-5);
    EXPECT_EQ(edit.Value(), 10);
    edit.SetMin(30); // Min above Max: Min wins
    // 25 is first cut to Max, 20, then raised to Min, 30. The opposite order would end at 20.
    edit.SetValue(25);
    EXPECT_EQ(edit.Value(), 30);

    edit.SetMin(0);
    edit.SetMax(100);
    edit.SetValue(42);
    // A factor of 0 shows the value undivided.
    edit.SetCoof(0);
    EXPECT_EQ(edit.text(), QStringLiteral("42"));
}

TEST(PASpinEdit, ArrowsStepTheStoredValueAndRestInTheMiddle)
{
    TPASpinEdit edit;
    edit.SetCoof(10);
    // No SetMax comes first, so the stop at 100 is the control's initial limit. An arrow moves the
    // stored value by 1, not by the factor.
    edit.SetValue(99);
    edit.UpDown()->ClickArrow(true);
    EXPECT_EQ(edit.Value(), 100);
    edit.UpDown()->ClickArrow(true);
    EXPECT_EQ(edit.Value(), 100); // clamped, never wrapped
    EXPECT_EQ(edit.text(), QStringLiteral("10"));
    edit.UpDown()->ClickArrow(false);
    EXPECT_EQ(edit.Value(), 99);
    // The arrows' own position is back at 50 after the clicks, so it says nothing about the edit's
    // value.
    EXPECT_EQ(edit.UpDown()->Position(), 50);
}

TEST(IntValueEditor, TypedDigitsChangeTheValueUnlessOnChangingRefuses)
{
    TIntValueEditor editor;
    editor.SetCaption(QStringLiteral("Ширина эскизов (пикселы)"));
    editor.SetMax(500);
    editor.SetValue(64);
    EXPECT_EQ(editor.Edit()->text(), QStringLiteral("64"));
    int changes = 0;
    editor.OnChange = [&](TIntValueEditor*) { ++changes; };

    editor.Edit()->setText(QStringLiteral("128"));
    EXPECT_EQ(editor.Value(), 128);
    EXPECT_EQ(changes, 1);

    editor.OnChanging = [](TIntValueEditor*, bool& allow) { allow = false; };
    // A refusal holds back the value but not the text, so the field shows 200 while Value stays
    // 128. Arrow clicks pass the same check.
    editor.Edit()->setText(QStringLiteral("200"));
    EXPECT_EQ(editor.Value(), 128);
    EXPECT_EQ(editor.Edit()->text(), QStringLiteral("200"));
    editor.UpDown()->ClickArrow(true);
    EXPECT_EQ(editor.Value(), 128);
}

TEST(IntValueEditor, ArrowsAndValuesStayInsideTheRange)
{
    TIntValueEditor editor;
    editor.SetMin(1);
    editor.SetMax(3);
    editor.SetValue(9);
    EXPECT_EQ(editor.Value(), 3);
    editor.UpDown()->ClickArrow(true);
    EXPECT_EQ(editor.Value(), 3);
    editor.UpDown()->ClickArrow(false);
    EXPECT_EQ(editor.Value(), 2);
    EXPECT_EQ(editor.Edit()->text(), QStringLiteral("2"));
    // 99999 is ignored rather than cut to Max, which would have given 3.
    editor.Edit()->setText(QStringLiteral("99999")); // not a 16-bit number: the value stays
    EXPECT_EQ(editor.Value(), 2);
}
