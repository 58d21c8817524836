/*
 * Tests a tree view that walks its selection backwards, highlights found text, shares a background
 * picture with other views and converts dropped or dragged files. Highlighting is judged from
 * pixels: the view is grabbed into an image and colours are looked for in the rectangle of a row
 * or cell. The background, the list of themed views and the drag source are common to the whole
 * process, so what one test leaves in them is there for the next.
 */
#include "views/list/FixVirtualStringTree.h"

#include "util/KXError.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QStandardItemModel>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FixTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* text : {"Кино и кино", "ДДТ", "Аквариум", "Ария"})
            model.appendRow(new QStandardItem(QString::fromUtf8(text)));
        tree.setModel(&model);
        tree.resize(300, 200);
    }

    QModelIndex Row(int row) { return model.index(row, 0); }
    // Adds the row to the selection without clearing it, so repeated calls build up several
    // selected rows.
    void Select(int row) { tree.selectionModel()->select(Row(row), QItemSelectionModel::Select | QItemSelectionModel::Rows); }

    // Declared before the tree, so the view is destroyed while its model still exists.
    QStandardItemModel model;
    TFixVirtualStringTree tree;
};

TEST_F(FixTreeTest, PreviousSelectedRow)
{
    EXPECT_FALSE(tree.GetPreviousSelected(QModelIndex()).isValid()) << "nothing selected";
    Select(1);
    EXPECT_EQ(tree.GetPreviousSelected(QModelIndex()), Row(1)) << "one selected row, asked for none";
    Select(3);
    EXPECT_EQ(tree.GetPreviousSelected(QModelIndex()), Row(3)) << "the last selected row";
    // Passing each answer back in walks the selection upwards: an invalid index gives row 3, row 3
    // gives row 1, and row 1 gives an invalid index, which ends the walk.
    EXPECT_EQ(tree.GetPreviousSelected(Row(3)), Row(1));
    EXPECT_FALSE(tree.GetPreviousSelected(Row(1)).isValid());
}

// The area must lie inside the image: a pixel outside it comes back as an invalid colour whose
// parts are all zero, and a test for black would count it.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    int count = 0;
    // The bottom and right of a QRect are its last row and column, hence the inclusive comparison.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

TEST_F(FixTreeTest, CurrentMatchIsBlackOnYellowAndTheOthersKeepTheMatchColours)
{
    tree.show();
    // Making a row current also selects it, so the selection has to be cleared after this call and
    // not before.
    tree.setCurrentIndex(Row(0));
    tree.clearSelection(); // an unselected row shows matches on the blend of selection and background
    TVTHighLightOptions& options = *tree.HighLightOptions();
    options.SetHighLightText("кино");
    options.SetNeedHighLight(true);
    // Positions count from one: in "Кино и кино" the second word starts at index 7, which is
    // position 8.
    options.SetHLFocusPos(8); // the second "кино"
    const QImage picture = tree.viewport()->grab().toImage();
    const QRect firstRow = tree.visualRect(Row(0));
    ASSERT_GT(options.InFocus(), 0);
    // Ends 20 pixels before InFocus, so nothing of the current match falls into it. The next
    // rectangle covers ten columns around InFocus.
    const QRect before(firstRow.left(), firstRow.top(), options.InFocus() - firstRow.left() - 20, firstRow.height());
    const QRect current(options.InFocus() - 5, firstRow.top(), 10, firstRow.height());
    // Limits and not exact colours, because smoothed letter edges blend the text with its
    // background.
    auto black = [](QColor c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; };
    auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; };
    EXPECT_GT(CountPixels(picture, current, black), 20);
    EXPECT_GT(CountPixels(picture, current, yellow), 3);
    EXPECT_EQ(CountPixels(picture, before, black), 0) << "the first match is not the current one";
    EXPECT_EQ(CountPixels(picture, tree.visualRect(Row(1)), yellow), 0) << "a row without the text shows none";
}

TEST(SharedBackgroundTest, AViewThatGoesLeavesThePictureToTheOthers)
{
    TFixVirtualStringTree stays;
    QPixmap picture(40, 30);
    picture.fill(Qt::darkCyan);
    {
        TFixVirtualStringTree goes;
        // Reaches the views that already exist, so both trees show the picture before one of them
        // is destroyed.
        SetSharedTreeBackground(picture);
        EXPECT_TRUE(goes.ShowsSharedBackground());
        EXPECT_TRUE(ThemedViews().contains(&goes));
    }
    EXPECT_TRUE(stays.ShowsSharedBackground());
    EXPECT_EQ(SharedTreeBackground().width(), 40);
    // Only the outer view is left, so a destroyed view must take itself off the list, or the list
    // would hold a dangling pointer.
    EXPECT_EQ(ThemedViews().size(), 1);
    UnsetSharedTreeBackground();
    EXPECT_FALSE(stays.ShowsSharedBackground());
    // The picture outlives the views, so it is replaced with an empty one for the tests that
    // follow.
    SetSharedTreeBackground(QPixmap());
}

TEST(DroppedFilesTest, FilesInTheOrderOfTheDropAndNoFilesIsAnError)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/музыка/б.mp3"), QUrl("https://example.org/a.mp3"), QUrl::fromLocalFile("/музыка/а.mp3")});
    QStringList files{"уже было"};
    ReadDroppedFileNames(&data, files);
    // New names are appended after those already in the list and keep the order of the drop,
    // unsorted. The web address is skipped, and a path from the root is written as one on drive Z.
    EXPECT_EQ(files, (QStringList{"уже было", "Z:\\музыка\\б.mp3", "Z:\\музыка\\а.mp3"}));
    QMimeData text;
    text.setText("не файлы");
    EXPECT_THROW(ReadDroppedFileNames(&text, files), EKXError);
}

TEST(DragSourceTest, SharedFileSourceMakesFileUrls)
{
    SharedDropFileSource().Files = {"Z:\\музыка\\а.mp3"};
    // The caller owns the returned data. The drive Z path is turned back into a path from the
    // root, the reverse of reading a drop.
    std::unique_ptr<QMimeData> data(SharedDropFileSource().MakeMimeData());
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().front().toLocalFile(), "/музыка/а.mp3");
}

} // namespace

namespace {

// Columns of the cell where the highlight's brush shows (the default match colour over white).
std::vector<int> HighLightedColumns(TFixVirtualStringTree& tree, const QModelIndex& index)
{
    const QImage image = tree.viewport()->grab().toImage();
    const QRect cell = tree.visualRect(index);
    // The integer division truncates, giving red 200, green 218 and blue 238. Pixels are compared
    // with this exactly, so a change in how the view blends must be repeated here.
    const QColor brush((70 * 0x3D + 185 * 0xFF) / 256, (70 * 0x7E + 185 * 0xFF) / 256, (70 * 0xC6 + 185 * 0xFF) / 256);
    std::vector<int> columns;
    // Scans the full width of the image and not just the cell, or a highlight running past the
    // cell would go unseen. Columns come out in rising order, so the last one is the rightmost.
    for (int x = 0; x < image.width(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (QColor(image.pixel(x, y)) == brush) {
                columns.push_back(x);
                break;
            }
    return columns;
}

// A found text cut by the ellipsis is highlighted only on its shown letters: never on the
// ellipsis, never past the cell.
TEST(FixTreeHighLightTest, AMatchCutByTheEllipsisStopsBeforeIt)
{
    const QString text = QStringLiteral("Осень — что такое осень, это небо плачущее под ногами");
    QStandardItemModel model;
    model.appendRow({new QStandardItem(text), new QStandardItem(QStringLiteral("Кино"))});
    TFixVirtualStringTree tree;
    tree.setModel(&model);
    tree.setTextElideMode(Qt::ElideRight);
    tree.resize(600, 100);
    // Narrower than the text needs, which forces the ellipsis the test depends on.
    tree.header()->resizeSection(0, 200);
    tree.show();
    const QModelIndex cell = model.index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    const QFontMetrics metrics(tree.font());
    // The text shown before the ellipsis; the match straddles its end.
    const int width = tree.visualRect(cell).width() - 2 * margin;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    ASSERT_LT(shown.size(), text.size());
    // The last character shown is the ellipsis, so it is not counted as a letter of the text.
    const int visible = int(shown.size()) - 1;
    // Five characters starting two before the cut. If 19 letters are visible, the match covers
    // indexes 17 to 21, and only 17 and 18 can be highlighted.
    tree.HighLightOptions()->SetHighLightText(text.mid(visible - 2, 5));
    tree.HighLightOptions()->SetNeedHighLight(true);

    const std::vector<int> columns = HighLightedColumns(tree, cell);
    // Stops the test here when nothing was highlighted, since asking an empty vector for its last
    // element is undefined.
    ASSERT_FALSE(columns.empty());
    const int textLeft = tree.visualRect(cell).left() + margin;
    const int ellipsisLeft = textLeft + metrics.horizontalAdvance(text.left(visible));
    EXPECT_LE(columns.back(), ellipsisLeft + 1);
    EXPECT_LT(columns.back(), tree.visualRect(cell).right());
}

} // namespace
