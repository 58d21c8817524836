// Choosing a letter of the tree's letter filter over a page with some 100,000 top-level nodes
// (a title page over a generated collection), from the click to the tree laid out and painted
// again (target: under 100 ms), then showing every node again. The floor is Qt's own
// model-side filter, a QSortFilterProxyModel over the same titles in a plain QTreeView, laid
// out and painted the same way on the same single thread.
#include "views/tree/TreeLetterFilter.h"
#include "views/tree/ui/KXTreeView.h"

#include "ListViewBenchDocument.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"

#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTreeView>

#include <cstdio>

namespace {

constexpr int ItemCount = 120000;

struct TTitlePage
{
    TTitlePage() : Made(MakeGeneratedDocument(ItemCount))
    {
        TKXTreePagePropertys page;
        page.Name = QStringLiteral("Композиции");
        page.Levels.push_back(MakeTreeLevel(fkxTitle, 0, true, false, fkxNull, 1, -1, 0));
        Page = Made->Document->TreePagesList().Add(page);
        Items = Made->Document->DataBase().AllItem();
    }
    std::unique_ptr<TGeneratedDocument> Made;
    int Page = -1;
    TDBFieldIDList Items;
};

TTitlePage& Titles()
{
    static TTitlePage* page = new TTitlePage;
    return *page;
}

// The commonest first letter of the top level, so that the filter keeps a real share shown.
QString CommonLetter(const TKXTreeNodes& nodes)
{
    QHash<QString, int> counts;
    for (int row = 0; row < nodes.TopCount(); ++row)
        ++counts[nodes.Root()->Child(row)->Data.Title.left(1).toUpper()];
    QString best;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (best.isEmpty() || it.value() > counts[best])
            best = it.key();
    return best;
}

void Paint(QAbstractItemView& view)
{
    view.viewport()->repaint();
    QCoreApplication::processEvents();
}

void BM_TreeLetterFilter(benchmark::State& state)
{
    TTitlePage& page = Titles();
    TKXTreeView view(page.Made->Document.get(), nullptr);
    view.resize(400, 800);
    view.show();
    view.Tree().KXReindex(page.Page);
    view.SetItems(page.Items, false);
    Paint(view);
    const QString letter = CommonLetter(view.Tree().Nodes());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.ShowTopLevel([&](const TKXTreeNode& node) { return TreeLetterShows(node, letter, false); });
        Paint(view);
        const double narrowed = timer.nsecsElapsed() / 1e6;
        view.ShowTopLevel(nullptr);
        Paint(view);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["letter_ms"] = narrowed;
    }
    state.counters["top_nodes"] = view.Tree().Nodes().TopCount();
    state.SetLabel("target: letter < 100 ms");
}
BENCHMARK(BM_TreeLetterFilter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FloorProxyModelFilter(benchmark::State& state)
{
    TTitlePage& page = Titles();
    TKXTreeView source(page.Made->Document.get(), nullptr);
    source.Tree().KXReindex(page.Page);
    source.SetItems(page.Items, false);
    QStringList titles;
    for (int row = 0; row < source.Tree().Nodes().TopCount(); ++row)
        titles << source.Tree().Nodes().Root()->Child(row)->Data.Title;
    const QString letter = CommonLetter(source.Tree().Nodes());
    QStringListModel model(titles);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QString chosen;
    QTreeView view;
    view.setModel(&proxy);
    view.setUniformRowHeights(false);
    view.resize(400, 800);
    view.show();
    Paint(view);
    proxy.setFilterFixedString(QString());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        proxy.setFilterRegularExpression(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(letter),
                                                            QRegularExpression::CaseInsensitiveOption));
        Paint(view);
        const double narrowed = timer.nsecsElapsed() / 1e6;
        proxy.setFilterRegularExpression(QRegularExpression());
        Paint(view);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["letter_ms"] = narrowed;
    }
    state.counters["top_nodes"] = titles.size();
}
BENCHMARK(BM_FloorProxyModelFilter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return ListViewBenchMain(argc, argv, [] { Titles(); });
}
