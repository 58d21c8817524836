/*
 * Checks a button with several drawing styles, from the rules that choose its face up to the
 * painted pixels. The first tests call the plain functions for face, flat frame and layout with
 * fixed input. The others send mouse events to a real TPASpButton and look at the states passed to
 * its owner-draw handler, at grabbed pictures or at its flags. The last one only saves a picture
 * of the styles side by side.
 */
#include "controls/KXIconTheme.h"
#include "controls/PAButtonUnit.h"
#include "controls/SysImg.h"
#include "controls/XPImageList.h"

#include "Screenshot.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The event goes straight to the widget, so hovering can be tested without moving the real
// pointer.
void Enter(QWidget& widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&widget, &enter);
}

void Leave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
}

// A 16 x 16 image list of one opaque pure red square.
TXPImageList& RedSquare()
{
    // The list is filled on the first call only and lives until the program ends, so a button may
    // keep a pointer to it.
    static TXPImageList list(16, 16);
    if (list.Count() == 0) {
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        list.Add(red);
    }
    return list;
}

} // namespace

TEST(PAButtonUnit, FaceStatesOfEveryStyle)
{
    // The cases show the order of the state flags: enabled, pointer over it, held, marked, flat.
    // Being disabled wins over all the others. Being held counts on a flat tool button only while
    // the pointer is over it, but on a combo drop-down even without it.
    const struct {
        TPASpButtonDrawStyle Style;
        TPASpButtonState State;
        TPASpFaceState Face;
    } cases[] = {
        {psbToolButton, {true, false, false, false, false}, fsHot}, // not flat: always raised
        {psbToolButton, {true, false, false, false, true}, fsNormal},
        {psbToolButton, {true, true, false, false, true}, fsHot},
        {psbToolButton, {true, false, true, false, true}, fsNormal}, // held, but the pointer went away
        {psbToolButton, {true, true, true, false, true}, fsPressed},
        {psbToolButton, {true, false, false, true, true}, fsPressed}, // marked, no mouse
        {psbToolButton, {false, true, true, true, false}, fsDisabled},
        {psbButton, {true, false, false, false, false}, fsNormal},
        {psbButton, {true, false, false, true, false}, fsPressed},
        {psbComboDropDown, {true, false, true, false, false}, fsPressed},
        {psbComboDropDown, {true, true, false, false, false}, fsHot},
        {psbComboDropDown, {true, false, false, true, false}, fsNormal}, // a mark does not show here
    };
    // The distance from the start of the array puts the index of the failing case into the
    // message.
    for (const auto& entry : cases)
        EXPECT_EQ(FaceStateOf(entry.Style, entry.State), entry.Face) << &entry - cases;

    // With the last argument true, the frame appears on a flat button at rest, and goes once the
    // pointer is over it or it is marked.
    const TPASpButtonState flatAtRest{true, false, false, false, true};
    EXPECT_TRUE(NeedsFlatFrame(psbTransparent, flatAtRest, true));
    EXPECT_FALSE(NeedsFlatFrame(psbTransparent, flatAtRest, false));
    EXPECT_FALSE(NeedsFlatFrame(psbTransparent, {true, true, false, false, true}, true));
    EXPECT_FALSE(NeedsFlatFrame(psbTransparent, {true, false, false, true, true}, true));
}

TEST(PAButtonUnit, CaptionAndImagePlaces)
{
    const QRect client(0, 0, 100, 24);
    const QSize caption(40, 14);
    const QSize image(16, 16);
    // Image left: caption moved right by half the image, image centred in its strip beside it,
    // 1 pixel up while not pressed.
    TPASpButtonLayout place = PlaceCaptionAndImage(client, caption, image, blGlyphLeft, false);
    // Centred alone, the caption would start at (100 - 40) / 2 = 30. Half the image width moves it
    // to 38, and its top is (24 - 14) / 2 = 5. The image stands in a strip 22 wide, 16 plus 3 on
    // each side, so it starts at 19.
    EXPECT_EQ(place.Caption, QRect(38, 5, 40, 14));
    EXPECT_EQ(place.Image, QPoint(38 - 22 + 3, 4 - 1));
    place = PlaceCaptionAndImage(client, caption, image, blGlyphLeft, true);
    // Pressing moves caption and image together by one pixel right and down: the caption from 38,
    // 5 to 39, 6 and the image from 19, 3 to 20, 4.
    EXPECT_EQ(place.Caption, QRect(39, 6, 40, 14));
    EXPECT_EQ(place.Image, QPoint(39 - 22 + 3, 4));
    // Above: caption moved down, image 1 pixel left.
    place = PlaceCaptionAndImage(QRect(0, 0, 60, 60), caption, image, blGlyphTop, false);
    // The same rule turned upright: the caption's centred top of (60 - 14) / 2 = 23 moves down by
    // 8 to 31, and the image begins 22 - 3 = 19 pixels above that, at 12.
    EXPECT_EQ(place.Caption.topLeft(), QPoint(10, 31));
    EXPECT_EQ(place.Image, QPoint(22 - 1, 31 - 22 + 3));
    // No caption: centred, 1 pixel left and up.
    EXPECT_EQ(PlaceCaptionAndImage(client, QSize(), image, blGlyphLeft, false).Image, QPoint(41, 3));
}

TEST(PAButtonUnit, OwnerDrawSeesNormalHotAndPressed)
{
    TPASpButton button;
    button.resize(60, 24);
    button.SetOwnerDraw(true);
    std::vector<TPASpButtonDrawState> seen;
    bool paintDefault = false;
    // Leaving defaultDraw false tells the button that the handler has done the painting.
    button.OnDrawButton = [&](TPASpButton*, QPainter&, TPASpButtonDrawState state, bool& defaultDraw) {
        seen.push_back(state);
        defaultDraw = paintDefault;
    };
    // Grabbing the button forces a paint at once, so the handler records the current state. A
    // result of -1 means that it was not called.
    auto stateNow = [&] {
        seen.clear();
        button.grab();
        return seen.empty() ? -1 : int(seen.back());
    };
    EXPECT_EQ(stateNow(), bsNormal);
    Enter(button);
    EXPECT_EQ(stateNow(), bsHot);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button.PushFlag());
    EXPECT_EQ(stateNow(), bsPressed);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.PushFlag());
    EXPECT_EQ(clicks, 1);
    Leave(button);
    EXPECT_EQ(stateNow(), bsNormal);

    // A handler that throws leaves the default painting.
    button.OnDrawButton = [&](TPASpButton*, QPainter&, TPASpButtonDrawState, bool&) { throw 1; };
    // The exception has to be caught within the painting code. If it escaped, it would end the
    // test here.
    EXPECT_FALSE(button.grab().isNull());
}

TEST(PAButtonUnit, MarkedToolButtonLooksPressedWithoutTheMouse)
{
    TPASpButton button;
    button.setText(QStringLiteral("Обзор"));
    button.resize(80, 24);
    // A tool button that is not flat looks raised even at rest, so the flat form is used to
    // compare the marked face with a plain one.
    button.SetAbsFlat(true);
    const QImage atRest = button.grab().toImage();
    button.SetMark(true);
    const QImage marked = button.grab().toImage();
    EXPECT_NE(marked, atRest);
    button.SetMark(false);
    // A flat button shows the pressed face only while the pointer is over it, so it must be
    // entered before the press.
    Enter(button);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // One pixel near the left edge is compared, because this is about the face and not the
    // caption.
    EXPECT_EQ(button.grab().toImage().pixel(2, 12), marked.pixel(2, 12)); // the same sunken face
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
}

TEST(PAButtonUnit, TransparentButtonFadesItsImageUntilThePointerIsOverIt)
{
    TPASpButton button;
    button.resize(24, 24);
    button.SetDrawStyle(psbTransparent);
    button.SetColor(Qt::white);
    button.SetImages(&RedSquare());
    button.SetImageIndex(0);
    const QRgb away = button.grab().toImage().pixel(12, 12);
    // Red over white at alpha 210 leaves 255 - 210 = 45 of the green, where an opaque image would
    // leave none. Pixel 12, 12 lies inside the 16-pixel image centred in the button.
    EXPECT_NEAR(qGreen(away), 255 - 210, 2); // alpha 210 over white
    Enter(button);
    EXPECT_EQ(button.grab().toImage().pixel(12, 12), qRgb(255, 0, 0));
}

TEST(PAButtonUnit, DropDownMenuOpensBelowAndLeavesTheButtonReleased)
{
    QWidget panel;
    panel.resize(200, 100);
    TPASpButton button(&panel);
    button.setGeometry(20, 10, 80, 24);
    QMenu menu;
    menu.addAction(QStringLiteral("Исполнитель"));
    menu.addAction(QStringLiteral("Альбом"));
    button.SetDropDownMenu(&menu);
    panel.show();
    QPoint shownAt;
    // The timer must be set before the press, because the press returns only after the menu has
    // closed. Without it the test would hang in the open menu.
    QTimer::singleShot(50, &menu, [&] {
        shownAt = menu.pos();
        menu.close();
    });
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(shownAt, button.mapToGlobal(QPoint(0, button.height())));
    // Opening the menu takes the place of a click, so the button must come back released and
    // without a clicked signal, though the test sends no release.
    EXPECT_FALSE(button.PushFlag());
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(clicks, 0);
}

TEST(PAButtonUnit, Screenshot)
{
    // The theme is chosen before the list looks up its icons by name.
    UseProgramIconTheme();
    QWidget panel;
    auto* row = new QHBoxLayout(&panel);
    TXPImageList images(16, 16);
    images.AddThemeIcons({QStringLiteral("media-playback-start"), QStringLiteral("document-open"),
                          QStringLiteral("edit-find")});
    auto add = [&](const QString& caption, TPASpButtonDrawStyle style, int image, auto setup) {
        auto* button = new TPASpButton(&panel);
        button->setText(caption);
        button->SetDrawStyle(style);
        button->SetImages(&images);
        button->SetImageIndex(image);
        setup(*button);
        // The size hint is taken after setup, so that it reflects the style, image and layout
        // chosen there.
        button->setMinimumSize(button->sizeHint());
        row->addWidget(button);
    };
    add(QStringLiteral("Играть"), psbToolButton, 0, [](TPASpButton&) {});
    add(QStringLiteral("Открыть"), psbToolButton, 1, [](TPASpButton& b) { b.SetAbsFlat(true); b.SetMark(true); });
    add(QStringLiteral("Найти"), psbButton, 2, [](TPASpButton& b) { b.SetLayout(blGlyphRight); });
    add(QString(), psbComboDropDown, -1, [](TPASpButton& b) { b.setFixedWidth(20); });
    add(QStringLiteral("Обзор"), psbTransparent, 1, [](TPASpButton& b) { b.SetAbsFlat(true); });
    add(QStringLiteral("Недоступна"), psbButton, 2, [](TPASpButton& b) { b.setEnabled(false); });
    SaveScreenshot(panel, QStringLiteral("TPASpButton"));
}
