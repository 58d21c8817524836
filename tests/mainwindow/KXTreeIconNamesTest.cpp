#include "mainwindow/KXTreeIconNames.h"

#include "Screenshot.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXPlayLists.h"
#include "controls/KXIconTheme.h"
#include "controls/XPImageList.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXQuickFind.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr int IconSize = 16;

bool DrawsSomething(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 0)
                return true;
    return false;
}

// Every image index the program draws from the tree image list: fields and tree codes, the
// built-in and default tree pages with their levels, and the fixed pictures of lists, tabs,
// tree nodes and the HTML panes.
std::set<int> UsedImageIndexes()
{
    std::set<int> used;
    for (int code = -1; code <= 255; ++code)
        if (FieldImageIndex(code) >= 0)
            used.insert(FieldImageIndex(code));
    TKXTreePagesList pages;
    EXPECT_TRUE(LoadDefaultTreePages(pages));
    for (int i = 0; i < pages.Count(); ++i) {
        used.insert(pages.GetItem(i)->ImageIndex);
        for (const TKXTreeLevelPropertys& level : pages.GetItem(i)->Levels)
            if (level.ImageIndex >= 0)
                used.insert(level.ImageIndex);
    }
    used.insert(TCustomDBPlayList::DefaultImageIndex);
    used.insert(TKXQuickFind::FoundImageIndex);
    // Drive kinds and folder nodes of the folder tree, an edited list and the play history,
    // a new tab, the tab of the playing list, the filter nodes, and the "im1\<n>" pictures
    // of the HTML panes.
    for (int index : {39, 40, 41, 42, 43, 44, 96, 105, 144, 1, 2, 3, 4, 7, 15, 17, 21, 28, 64, 91, 112})
        used.insert(index);
    return used;
}

TEST(KXTreeIconNamesTest, EveryNameDrawsAPictureOfTheThemeAtSixteenPixels)
{
    UseProgramIconTheme();
    QStringList missing;
    for (const QString& name : TreeIconNames()) {
        const QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull() || !DrawsSomething(icon.pixmap(IconSize, IconSize).toImage()))
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}

TEST(KXTreeIconNamesTest, EveryIndexInUseHasAPictureOfItsOwn)
{
    const QStringList& names = TreeIconNames();
    for (int index : UsedImageIndexes()) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, names.size()) << index;
        EXPECT_NE(names[index], UnusedTreeIconName()) << index;
    }
}

TEST(KXTreeIconNamesTest, NeighboursOfDifferentMeaningLookDifferent)
{
    const QStringList& names = TreeIconNames();
    for (int index = 1; index < names.size(); ++index) {
        if (names[index] != UnusedTreeIconName()) {
            EXPECT_NE(names[index], names[index - 1]) << index;
        }
    }
}

TEST(KXTreeIconNamesTest, TheMainDataLoadsThePicturesOfTheProgramTheme)
{
    // Made before anything else has chosen the icon theme, as at the start of the program.
    const TXPImageList& loaded = TKXMainData::Instance().TreeImages();
    UseProgramIconTheme();
    TXPImageList expected(IconSize, IconSize);
    expected.AddThemeIcons(TreeIconNames());
    EXPECT_EQ(loaded.Count(), TreeIconNames().size());
    EXPECT_TRUE(loaded.Images() == expected.Images());
}

// All pictures in rows of ten, each with its index, as the tree image list draws them.
class TTreeIconPalette : public QWidget
{
public:
    static constexpr int Columns = 10;
    static constexpr int CellWidth = 48;
    static constexpr int CellHeight = 26;

    TTreeIconPalette() : FImages(IconSize, IconSize)
    {
        FImages.AddThemeIcons(TreeIconNames());
        const int rows = (FImages.Count() + Columns - 1) / Columns;
        setFixedSize(Columns * CellWidth, rows * CellHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        for (int index = 0; index < FImages.Count(); ++index) {
            const QRect cell((index % Columns) * CellWidth, (index / Columns) * CellHeight, CellWidth, CellHeight);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            FImages.Draw(painter, index, cell.left() + 3, cell.top() + (CellHeight - IconSize) / 2, 0, true);
            painter.drawText(cell.adjusted(IconSize + 5, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                QString::number(index));
        }
    }

private:
    TXPImageList FImages;
};

TEST(KXTreeIconNamesTest, PaletteScreenshot)
{
    UseProgramIconTheme();
    TTreeIconPalette palette;
    SaveScreenshot(palette, QStringLiteral("TreeIconPalette"));
}

} // namespace
