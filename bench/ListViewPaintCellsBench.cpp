// Painting the catalogue list as the user sees it: 60 visible rows of a list of a million
// items with every kind of cell (texts, a rating strip hot under the pointer, user flags, the
// Hiden and NL boxes, the now-playing row, a record whose file is missing, selected rows, the
// odd-group tint of a sorted list and the found text highlighted). Target: under 5 ms a frame.
// The peer is a plain QTreeView painting the same 60 rows' texts from a QStandardItemModel
// that holds them, in the same columns, on the same thread.
#include "views/list/KXList.h"

#include "ListViewBenchDocument.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXListCellControls.h"
#include "views/list/KXListImages.h"
#include "views/models/KXListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <memory>

namespace {

constexpr int ItemCount = 1000000;
constexpr int VisibleRowCount = 60;
const TKXListColumns CellKinds{{fkxArtist, 170}, {fkxTitle, 230}, {fkxAlbum, 190}, {fkxTime, 70},
                               {fkxRate, 110},   {fkxUserFlag, 50}, {fkxHiden, 60}, {fkxNL, 50}};

TGeneratedDocument& Collection()
{
    static TGeneratedDocument* collection = MakeGeneratedDocument(ItemCount, [](TKXDataBase& db) {
        int i = 0;
        for (TDBFieldID id : db.AllItem()) {
            db.SetUserFlag(id, i % 3 == 0);
            db.SetHiden(id, i % 7 == 1);
            ++i;
        }
    }).release();
    return *collection;
}

TKXDataBase& Catalogue() { return Collection().Document->DataBase(); }

int HeightForRows(QTreeView& view, int rows)
{
    const int row = view.sizeHintForRow(0) > 0 ? view.sizeHintForRow(0) : view.fontMetrics().height() + 4;
    return view.height() - view.viewport()->height() + row * rows;
}

int VisibleRows(QTreeView& view)
{
    const QModelIndex top = view.indexAt(QPoint(1, 1));
    const QModelIndex bottom = view.indexAt(QPoint(1, view.viewport()->height() - 2));
    return top.isValid() && bottom.isValid() ? bottom.row() - top.row() + 1 : 0;
}

// heldToTarget: the program's own list, which must paint a frame in under 5 ms; the peer is
// timed for comparison only.
void TimeFrames(benchmark::State& state, QTreeView& view, const char* what, bool heldToTarget)
{
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.viewport()->repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        frames.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    const int rows = VisibleRows(view);
    double total = 0;
    for (double ms : frames)
        total += ms;
    const double average = frames.empty() ? 0 : total / double(frames.size());
    std::sort(frames.begin(), frames.end());
    const double median = frames.empty() ? 0 : frames[frames.size() / 2];
    const double worst = frames.empty() ? 0 : frames.back();
    state.counters["rows"] = rows;
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    std::printf("%s: %d rows, %.2f ms a frame on average, median %.2f ms, worst %.2f ms%s\n", what, rows, average,
                median, worst,
                !heldToTarget ? "" : average < 5 ? " (target under 5 ms)" : " (target under 5 ms) -- MISSED");
}

void BM_PaintSixtyRowsOfEveryCellKind(benchmark::State& state)
{
    TKXDataBase& db = Catalogue();
    const TDBFieldIDList all = db.AllItem();
    TCustomDBPlayList playList(&db, idumSetToNull, nullptr, {});
    TKXList list(Collection().Document.get());
    list.SetColumnSet(CellKinds);
    list.resize(1130, 800);
    list.show();
    QCoreApplication::processEvents();
    list.SetItems(all, kxlkAll, nullptr, QStringLiteral("Полное содержимое базы данных"));
    list.HeaderClick(2); // sorted by album: group tints
    while (list.FillPending() || list.GroupMarksPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const int middle = ItemCount / 2;
    list.NowPlayingIndex = [middle] { return middle + 3; };
    list.PlayerPlayList = [&list] { return list.Data(); };
    db.SetBrokenLink(list.GetNodeID(list.Model().index(middle + 5, 0)), true);
    list.resize(1130, HeightForRows(list, VisibleRowCount));
    QCoreApplication::processEvents();
    list.scrollTo(list.Model().index(middle, 0), QAbstractItemView::PositionAtTop);
    for (int row = middle + 10; row < middle + 14; ++row)
        list.selectionModel()->select(list.Model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.HighLightOptions()->SetHighLightText(QStringLiteral("а"));
    list.HighLightOptions()->SetNeedHighLight(true);
    const QRect rate = list.visualRect(list.Model().index(middle + 20, 4));
    const QRect strip = CenteredControlRect(rate, ListRateChecked().width());
    const QPoint pointer(strip.left() + strip.width() / 2, rate.center().y());
    QMouseEvent move(QEvent::MouseMove, pointer, list.viewport()->mapToGlobal(pointer), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    if (!list.HotState().FMouseInRateControl)
        state.SkipWithError("the rating strip is not hot");
    if (list.GetItemsCount() != ItemCount || VisibleRows(list) < VisibleRowCount)
        state.SkipWithError("the list does not show 60 rows of a million items");
    TimeFrames(state, list, "catalogue list, every cell kind", true);
}
BENCHMARK(BM_PaintSixtyRowsOfEveryCellKind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_PeerPaintSixtyStoredRows(benchmark::State& state)
{
    const TDBFieldIDList all = Catalogue().AllItem();
    QStandardItemModel model(VisibleRowCount, int(CellKinds.size()));
    for (int row = 0; row < VisibleRowCount; ++row)
        for (int column = 0; column < int(CellKinds.size()); ++column)
            model.setItem(row, column, new QStandardItem(Catalogue().FieldAsString(
                                           TFields(CellKinds[size_t(column)].Field), all[size_t(ItemCount / 2 + row)], true)));
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column = 0; column < int(CellKinds.size()); ++column)
        view.header()->resizeSection(column, CellKinds[size_t(column)].Width);
    view.resize(1130, 800);
    view.show();
    QCoreApplication::processEvents();
    view.resize(1130, HeightForRows(view, VisibleRowCount));
    QCoreApplication::processEvents();
    TimeFrames(state, view, "plain tree view over stored texts", false);
}
BENCHMARK(BM_PeerPaintSixtyStoredRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// Selecting one more row of the million: the top information line's statistics of all rows and
// of the selection are worked out again at once.
void BM_SelectARowAndUpdateTheStatus(benchmark::State& state)
{
    TKXList list(Collection().Document.get());
    list.SetColumnSet(CellKinds);
    list.resize(1130, 800);
    list.show();
    list.SetItems(Catalogue().AllItem(), kxlkAll, nullptr, QStringLiteral("Полное содержимое базы данных"));
    QCoreApplication::processEvents();
    int row = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        list.selectionModel()->select(list.Model().index(row++, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    std::printf("status after selecting one more row: %s\n", qPrintable(list.TopInfoLineText()));
}
BENCHMARK(BM_SelectARowAndUpdateTheStatus)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return ListViewBenchMain(argc, argv, [] { Collection(); });
}
