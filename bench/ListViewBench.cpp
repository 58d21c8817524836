// The catalogue list over a collection of a million items, as the main window shows the whole
// catalogue:
// - fill and sort all items by a template column, from SetItems to the first rows painted
//   (target: within 1.5 s), against the floor of sorting the same IDs by the same template
//   alone on the same thread count (the worker's one thread);
// - the cost of repainting one visible row with the default column set, against a plain
//   QTreeView painting the same texts from a QStandardItemModel that holds them;
// - the model's memory per item beyond its ID list (target: under 16 bytes), and the view's.
#include "views/list/KXList.h"

#include "ListViewBenchDocument.h"
#include "views/document/KXDataSet.h"
#include "views/models/KXListModel.h"

#include "templates/KXTemplateList.h"

#include <QApplication>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QLocale>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int ItemCount = 1000000;
const QString SortTemplate = QStringLiteral(":%2: - :%3: - :%1");

struct TCollection : TGeneratedDocument
{
    TDBFieldIDList Shuffled;
};

TCollection& Collection()
{
    static TCollection* collection = [] {
        auto* made = new TCollection;
        FillGeneratedDocument(*made, ItemCount);
        made->Shuffled = made->Document->DataBase().AllItem();
        std::mt19937_64 random(7);
        std::shuffle(made->Shuffled.begin(), made->Shuffled.end(), random);
        made->Document->FormatStrList()->Add(SortTemplate);
        return made;
    }();
    return *collection;
}

TKXDataBase& Catalogue() { return Collection().Document->DataBase(); }

void WaitForFill(TKXList& list)
{
    while (list.FillPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

std::unique_ptr<TKXList> NewList(const TKXListColumns& columns)
{
    auto list = std::make_unique<TKXList>(Collection().Document.get());
    list->SetColumnSet(columns);
    list->resize(1280, 800);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

// SetItems of the shuffled million into a list sorted by the template column, until the first
// rows are painted.
void BM_FillAndSortByTemplateColumn(benchmark::State& state)
{
    TKXListColumns columns = TKXList::GetDefaultColumnSet();
    columns.insert(columns.begin(), TKXListColumn{-1, 300});
    auto list = NewList(columns);
    list->SetItems({Collection().Shuffled.front()}, kxlkAll, nullptr, QString());
    list->HeaderClick(0); // sorted by the template from now on
    WaitForFill(*list);
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        list->SetItems(Collection().Shuffled, kxlkAll, nullptr, QStringLiteral("Полное содержимое базы данных"));
        const double handed = timer.nsecsElapsed() / 1e9;
        WaitForFill(*list);
        const double applied = timer.nsecsElapsed() / 1e9;
        list->viewport()->repaint();
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("  SetItems returned after %.3f s, rows applied after %.3f s, painted after %.3f s\n", handed,
                    applied, seconds);
        state.PauseTiming();
        while (list->GroupMarksPending()) // the marks of this filling, before the next one
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.ResumeTiming();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    if (list->GetItemsCount() != ItemCount)
        state.SkipWithError("the list did not show every item");
    state.counters["worst_s"] = worst;
    std::printf("fill and sort %d items by a template column, first rows painted: worst %.3f s (target 1.5 s)\n",
                ItemCount, worst);
}
BENCHMARK(BM_FillAndSortByTemplateColumn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The floor: the catalogue's template sort of the same IDs on one thread, as the worker runs it.
void BM_FloorSortByTemplate(benchmark::State& state)
{
    for (auto _ : state) {
        TDBFieldIDList list = Collection().Shuffled;
        QElapsedTimer timer;
        timer.start();
        Catalogue().SortIDListByFmt(list, SortTemplate, 1);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_FloorSortByTemplate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int VisibleRows(QTreeView& view)
{
    const QModelIndex top = view.indexAt(QPoint(1, 1));
    const QModelIndex bottom = view.indexAt(QPoint(1, view.viewport()->height() - 2));
    return top.isValid() && bottom.isValid() ? bottom.row() - top.row() + 1 : 0;
}

void TimeRepaint(benchmark::State& state, QTreeView& view, const char* what)
{
    const int rows = VisibleRows(view);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        view.viewport()->repaint();
    const double perRow = double(timer.nsecsElapsed()) / 1e3 / double(state.iterations()) / std::max(1, rows);
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
    state.counters["us_per_row"] = perRow;
    std::printf("%s: %.1f us per visible row (%d rows)\n", what, perRow, rows);
}

// Repainting the visible rows of the whole catalogue in the default column set.
void BM_RepaintVisibleRows(benchmark::State& state)
{
    auto list = NewList(TKXList::GetDefaultColumnSet());
    list->SetItems(Catalogue().AllItem(), kxlkAll, nullptr, QString());
    list->scrollTo(list->Model().index(ItemCount / 2, 0), QAbstractItemView::PositionAtTop);
    TimeRepaint(state, *list, "list repaint, default column set");
}
BENCHMARK(BM_RepaintVisibleRows)->Unit(benchmark::kMicrosecond);

// The peer: a plain tree view over a model that holds the same texts of the same rows.
void BM_PeerRepaintStoredTexts(benchmark::State& state)
{
    const TKXListColumns columns = TKXList::GetDefaultColumnSet();
    auto list = NewList(columns);
    const int rows = 60;
    QStandardItemModel model(rows, int(columns.size()));
    const TDBFieldIDList items = Catalogue().AllItem();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < int(columns.size()); ++column)
            model.setItem(row, column, new QStandardItem(Catalogue().FieldAsString(TFields(columns[size_t(column)].Field),
                                                                                    items[size_t(ItemCount / 2 + row)], true)));
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    for (int column = 0; column < int(columns.size()); ++column)
        view.header()->resizeSection(column, list->header()->sectionSize(column));
    view.resize(list->size());
    view.show();
    QCoreApplication::processEvents();
    TimeRepaint(state, view, "plain tree view over stored texts");
}
BENCHMARK(BM_PeerRepaintStoredTexts)->Unit(benchmark::kMicrosecond);

size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// The model's heap beyond its ID list, per item; and what the tree view adds per row.
void BM_MemoryPerItem(benchmark::State& state)
{
    const TDBFieldIDList items = Catalogue().AllItem();
    double modelBytes = 0, viewBytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TKXListModel model(&Catalogue());
        model.SetItems(items);
        const size_t withModel = HeapInUse();
        {
            QTreeView view;
            view.setUniformRowHeights(true);
            view.setModel(&model);
            view.resize(1280, 800);
            view.show();
            QCoreApplication::processEvents();
            viewBytes = double(HeapInUse() - withModel) / ItemCount;
        }
        modelBytes = (double(withModel - before) - double(items.size() * sizeof(TDBFieldID))) / ItemCount;
    }
    state.counters["model_bytes_per_item"] = modelBytes;
    state.counters["view_bytes_per_row"] = viewBytes;
    std::printf("list model: %.2f bytes per item beyond the ID list (target under 16); the tree view adds %.2f per row\n",
                modelBytes, viewBytes);
}
BENCHMARK(BM_MemoryPerItem)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return ListViewBenchMain(argc, argv, [] { Collection(); });
}
