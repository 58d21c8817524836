/*
 * Checks the window and button helpers: placement saved to the registry and restored, dialog
 * buttons sized and lined up, and the search for the top window of a widget. The placement tests
 * write real values under the current user's key and read them back, both through LoadWindowPos
 * and as raw bytes.
 */
#include "controls/KXVCLTools.h"

#include "platform/Registry.h"
#include "util/KXError.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const QString Root = QStringLiteral("Software\\BROX\\Korvex");

QByteArray StoredPlacement(const QString& name)
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    EXPECT_TRUE(registry.OpenKeyReadOnly(Root + QStringLiteral("\\FormsPositions")));
    return registry.ReadBinaryData(name);
}

} // namespace

TEST(KXVCLTools, PlacementIsCentredFirstThenComesBackWhereItWasAndMaximised)
{
    QWidget fresh;
    fresh.resize(300, 200);
    // Nothing is stored under this name, so the window is centred by its own size: half of 300 by
    // 200 is taken from the middle of the screen.
    LoadWindowPos(&fresh, Root, QStringLiteral("FreshForm"));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(fresh.pos(), QPoint(screen.width() / 2 - 150, screen.height() / 2 - 100));

    QWidget form;
    form.setGeometry(40, 50, 320, 240);
    // The root ends in a backslash here but not in the reads below, so both spellings must lead to
    // the same key.
    SaveWindowPos(&form, Root + QLatin1Char('\\'), QStringLiteral("TestForm"));
    const QByteArray bytes = StoredPlacement(QStringLiteral("TestForm"));
    ASSERT_EQ(bytes.size(), 44);
    // The 44 bytes are read as eleven little-endian 32-bit integers, whatever the byte order of
    // the machine. The first repeats the size of the record.
    auto field = [&](int i) { return qFromLittleEndian<int32_t>(bytes.constData() + 4 * i); };
    EXPECT_EQ(field(0), 44);
    EXPECT_EQ(field(2), 1);
    // The stored right and bottom lie one past the last pixel, while the two-point QRect
    // constructor includes its corner, hence the minus one.
    EXPECT_EQ(QRect(QPoint(field(7), field(8)), QPoint(field(9) - 1, field(10) - 1)), QRect(40, 50, 320, 240));

    QWidget again;
    LoadWindowPos(&again, Root, QStringLiteral("TestForm"));
    EXPECT_EQ(again.geometry(), QRect(40, 50, 320, 240));

    form.setWindowState(Qt::WindowMaximized);
    SaveWindowPos(&form, Root, QStringLiteral("TestForm"));
    QWidget maximised;
    LoadWindowPos(&maximised, Root, QStringLiteral("TestForm"));
    EXPECT_TRUE(maximised.windowState() & Qt::WindowMaximized);
}

TEST(KXVCLTools, StoredValuesThatAreNoPlacement)
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(Root + QStringLiteral("\\FormsPositions"), true));
    // A value shorter than the 44-byte record counts as no placement and the window is centred. A
    // longer one, or one of another type, raises ERegistryException.
    registry.WriteBinaryData(QStringLiteral("Short"), QByteArray(20, '\1'));
    registry.WriteBinaryData(QStringLiteral("Long"), QByteArray(60, '\1'));
    registry.WriteString(QStringLiteral("Text"), QStringLiteral("x"));

    QWidget form;
    form.resize(100, 80);
    LoadWindowPos(&form, Root, QStringLiteral("Short"));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(form.pos(), QPoint(screen.width() / 2 - 50, screen.height() / 2 - 40));
    EXPECT_THROW(LoadWindowPos(&form, Root, QStringLiteral("Long")), ERegistryException);
    EXPECT_THROW(LoadWindowPos(&form, Root, QStringLiteral("Text")), ERegistryException);
}

TEST(KXVCLTools, ButtonsShareOneWidthAndStandFromTheRight)
{
    QWidget panel;
    panel.resize(400, 100);
    auto* ok = new QPushButton(QStringLiteral("Ok"), &panel);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), &panel);
    ok->resize(10, 25);
    cancel->resize(10, 25);
    PlaceButtons(&panel, {ok, cancel}, false, 6);
    // The first button in the list stands rightmost and the next goes to its left. Both asked for
    // 10 pixels but get the least width of 75.
    EXPECT_EQ(ok->geometry(), QRect(400 - 6 - 75, 100 - 6 - 25, 75, 25));
    EXPECT_EQ(cancel->geometry(), QRect(400 - 6 - 75 - 6 - 75, 100 - 6 - 25, 75, 25));
    PlaceButtons(&panel, {ok, cancel}, true, 6);
    // With the flag set the gap below the buttons is 12 and not 6, so the top moves from 69 to 63.
    EXPECT_EQ(ok->y(), 100 - 12 - 25);

    const QString longCaption = QStringLiteral("Очень длинная надпись на кнопке диалога");
    auto* wide = new QPushButton(longCaption, &panel);
    auto* tool = new QToolButton(&panel);
    tool->setText(longCaption);
    const int textWidth = wide->fontMetrics().horizontalAdvance(longCaption);
    // The expected widths come from the font in use. A caption narrower than 75 would meet the
    // least width and make the checks below meaningless.
    ASSERT_GT(textWidth, 75);
    // A tool button adds 10 pixels to its text, a push button 20.
    EXPECT_EQ(RequiredButtonWidth(tool), textWidth + 10);
    EqualizeButtonWidths({ok, wide});
    EXPECT_EQ(ok->width(), textWidth + 20);
    EXPECT_EQ(wide->width(), textWidth + 20);
    PlaceButtons(&panel, {}, false, 6); // nothing to place
}

TEST(KXVCLTools, ParentFormOfWalksUpToTheWindow)
{
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* button = new QPushButton(inner);
    EXPECT_EQ(ParentFormOf(button), &window);
    EXPECT_EQ(ParentFormOf(&window), &window);
    EXPECT_EQ(ParentFormOf(nullptr), nullptr);
}
