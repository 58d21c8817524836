/*
 * Renders the flat button to an image and checks single pixels for its disabled, resting, default
 * and pressed looks, then counts clicks and saves a picture. A helper gives each drawing role its
 * own colour, so a pixel's colour tells which role painted it.
 */
#include "controls/HSFlatButton.h"

#include "Screenshot.h"

#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Pixels inside the frame that match the test.
template <typename Match>
int CountInside(const QImage& image, Match match)
{
    int count = 0;
    // The outermost pixel on each side is left out, so the frame is not counted: an image of 90 by
    // 26 has 88 by 24 pixels tested.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            count += match(QColor(image.pixel(x, y)));
    return count;
}

// Fixes the size too: column 89 is the last one and row 13 is mid height, which the pixel checks
// rely on. Returns the button it was given so that calls can be chained.
THSFlatButton& Coloured(THSFlatButton& button)
{
    button.resize(90, 26);
    button.SetColor(QColor(0xFF, 0xFF, 0xCC));
    button.SetDownColor(QColor(0x80, 0xC0, 0xFF));
    button.SetBorderColor(QColor(0x10, 0x20, 0x30));
    button.SetColorHighlight(QColor(0xFF, 0xFF, 0xFF));
    button.SetColorShadow(QColor(0x70, 0x70, 0x70));
    button.SetFocusRectColor(QColor(0xC0, 0x00, 0x00));
    return button;
}

} // namespace

TEST(HSFlatButton, DisabledShowsAnEmbossedCaptionInItsBorderFrame)
{
    THSFlatButton button(QStringLiteral("Отмена"));
    Coloured(button).setEnabled(false);
    // Green replaces the white set by the helper, so the highlight copy of the caption stands out
    // from the pale face.
    button.SetColorHighlight(QColor(0x00, 0xA0, 0x00));
    const QImage face = button.Face();
    EXPECT_EQ(button.DrawState(), hbsDisabledState);
    EXPECT_EQ(face.pixel(0, 13), QColor(0x10, 0x20, 0x30).rgb());
    EXPECT_EQ(face.pixel(89, 13), QColor(0x10, 0x20, 0x30).rgb());
    EXPECT_EQ(face.pixel(5, 5), QColor(0xFF, 0xFF, 0xCC).rgb());
    // Caption in the shadow colour over its highlight copy 1 pixel right and down.
    EXPECT_GT(CountInside(face, [](QColor c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; }), 5);
    // Counts the grey of the shadow: channels within 12 of each other, and red under 0xB0, which
    // leaves out the pale face.
    EXPECT_GT(CountInside(face, [](QColor c) {
                  return c.red() < 0xB0 && qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12;
              }),
              5);
}

TEST(HSFlatButton, RaisedAtRestDownColourWhilePressedFocusRectangleInside)
{
    THSFlatButton button(QStringLiteral("Да"));
    Coloured(button);
    QImage face = button.Face();
    EXPECT_EQ(face.pixel(0, 13), QColor(0xFF, 0xFF, 0xFF).rgb()); // highlight left
    EXPECT_EQ(face.pixel(89, 13), QColor(0x70, 0x70, 0x70).rgb()); // shadow right
    EXPECT_NE(face.pixel(3, 13), QColor(0xC0, 0x00, 0x00).rgb());

    // Being the default button is enough for the focus look; the button is not even shown here.
    button.setDefault(true);
    EXPECT_TRUE(button.IsFocused());
    EXPECT_EQ(button.Face().pixel(3, 13), QColor(0xC0, 0x00, 0x00).rgb());

    button.setDown(true);
    face = button.Face();
    EXPECT_EQ(face.pixel(5, 5), QColor(0x80, 0xC0, 0xFF).rgb());
    EXPECT_EQ(face.pixel(0, 13), QColor(0x10, 0x20, 0x30).rgb());
}

TEST(HSFlatButton, DoubleClickCountsAsTwoPresses)
{
    THSFlatButton button(QStringLiteral("Повторить"));
    Coloured(button).show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // A push button reports a click on release, so the second press counts only after this.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 2);
}

TEST(HSFlatButton, Screenshot)
{
    QWidget panel;
    QPalette colors = panel.palette();
    colors.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xCC));
    panel.setPalette(colors);
    panel.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&panel);
    const struct {
        const char* Caption;
        THSButtonShape Shape;
        bool Enabled;
        bool Default;
    } buttons[] = {{"Да", hbsRoundRect, true, true}, {"Нет для всех", hbsRoundRect, true, false},
                   {"Пропустить", hbsRect, true, false}, {"Отмена", hbsRect, false, false}};
    for (const auto& entry : buttons) {
        auto* button = new THSFlatButton(QString::fromUtf8(entry.Caption), &panel);
        Coloured(*button);
        button->SetShape(entry.Shape);
        button->setEnabled(entry.Enabled);
        button->setDefault(entry.Default);
        // The layout overrides the helper's resize, so the size is set again as a minimum.
        button->setMinimumSize(100, 26);
        row->addWidget(button);
    }
    SaveScreenshot(panel, QStringLiteral("THSFlatButton"));
}
