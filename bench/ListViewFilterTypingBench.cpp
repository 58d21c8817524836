// Filtering a catalogue list of a million items by typing, as the user types into the list's
// filter box with the shared default fields (artist, album, path, title, genre, year, comment):
// - each keystroke from the new text until the viewport has painted its first rows (target:
//   under 100 ms), with the events served as the window's loop serves them, for a word typed
//   letter by letter (the list narrows), a deleted letter (every row is tested again) and
//   regular expressions (every keystroke tests every row); beside it, the time until every
//   row was tested and the longest time the window served no event meanwhile;
// - the floor: the same texts already held in memory, upper-cased, searched with
//   QString::contains on the same number of threads, which is what a pass cannot beat.
#include "views/list/KXList.h"

#include "ListViewBenchDocument.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXListFilter.h"
#include "views/models/KXListModel.h"

#include "catalogue/KXFieldCompare.h"
#include "util/KXTaskGroup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int ItemCount = 1000000;

TGeneratedDocument& Collection()
{
    static TGeneratedDocument* collection = MakeGeneratedDocument(ItemCount).release();
    return *collection;
}

TKXDataBase& Catalogue() { return Collection().Document->DataBase(); }

std::unique_ptr<TKXList> NewFilledList()
{
    auto list = std::make_unique<TKXList>(Collection().Document.get());
    list->resize(1280, 800);
    list->show();
    list->SetItems(Catalogue().AllItem(), kxlkAll, nullptr, QStringLiteral("Полное содержимое базы данных"));
    QCoreApplication::processEvents();
    return list;
}

// Notes when a widget has finished painting: the paint runs inside the filter, so that the
// time is taken once the rows are on the screen.
class TPaintWatch : public QObject
{
public:
    TPaintWatch(QWidget* widget, std::function<int()> rows) : FWidget(widget), FRows(std::move(rows))
    {
        widget->installEventFilter(this);
    }
    int Paints = 0;
    int RowsAtPaint = 0;
    qint64 LastPaintEnd = 0; // ns on Clock
    QElapsedTimer Clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FWidget || event->type() != QEvent::Paint)
            return false;
        FWidget->removeEventFilter(this);
        QCoreApplication::sendEvent(FWidget, event);
        FWidget->installEventFilter(this);
        ++Paints;
        RowsAtPaint = FRows();
        LastPaintEnd = Clock.isValid() ? Clock.nsecsElapsed() : 0;
        return true;
    }

private:
    QWidget* FWidget;
    std::function<int()> FRows;
};

struct TKeystroke
{
    double FirstPaintMs = 0; // from the new text until the viewport has painted
    double FinishedMs = 0;   // until the filter has tested every row
    double HeldMs = 0;       // the longest time the window served no event meanwhile
    int FirstRows = 0;       // rows the first paint could show
    int Rows = 0;            // rows once every row was tested
};

// Sets the text as the filter box does and serves the window's events, as its event loop
// would, until the viewport has painted and then until the filter has tested every row.
TKeystroke Type(TKXList& list, TPaintWatch& paints, const QString& text)
{
    TKeystroke stroke;
    const int paintsBefore = paints.Paints;
    QElapsedTimer& timer = paints.Clock;
    timer.start();
    list.SetFilterStr(text);
    stroke.HeldMs = timer.nsecsElapsed() / 1e6;
    bool painted = false;
    while (!painted || list.FilterPending()) {
        const qint64 before = timer.nsecsElapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 after = timer.nsecsElapsed();
        stroke.HeldMs = std::max(stroke.HeldMs, (after - before) / 1e6);
        if (!painted && paints.Paints > paintsBefore) {
            painted = true;
            stroke.FirstPaintMs = paints.LastPaintEnd / 1e6;
            stroke.FirstRows = paints.RowsAtPaint;
        }
    }
    stroke.FinishedMs = timer.nsecsElapsed() / 1e6;
    stroke.Rows = list.Model().rowCount();
    return stroke;
}

// Types each text in turn, each once the one before has been tested on every row.
void TypeTexts(benchmark::State& state, const QStringList& texts, uint8_t mode, const char* what)
{
    ListFilterSetting() = TListFilterSetting{DefaultListFilterFields(), mode, false};
    auto list = NewFilledList();
    TPaintWatch paints(list->viewport(), [&list] { return list->Model().rowCount(); });
    std::vector<TKeystroke> worst(size_t(texts.size()));
    for (auto _ : state) {
        list->SetFilterStr(QString());
        while (list->FilterPending())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the whole list laid out and painted again
        list->viewport()->repaint();
        double total = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const TKeystroke stroke = Type(*list, paints, texts[i]);
            TKeystroke& w = worst[size_t(i)];
            w.FirstPaintMs = std::max(w.FirstPaintMs, stroke.FirstPaintMs);
            w.FinishedMs = std::max(w.FinishedMs, stroke.FinishedMs);
            w.HeldMs = std::max(w.HeldMs, stroke.HeldMs);
            w.FirstRows = stroke.FirstRows;
            w.Rows = stroke.Rows;
            total += stroke.FirstPaintMs;
        }
        state.SetIterationTime(total / 1e3);
    }
    double slowest = 0;
    double held = 0;
    std::printf("%s:\n", what);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const TKeystroke& w = worst[size_t(i)];
        std::printf("  \"%s\": first rows painted %.1f ms (%d rows), every row tested %.1f ms (%d rows), "
                    "window held at most %.1f ms\n",
                    texts[i].toUtf8().constData(), w.FirstPaintMs, w.FirstRows, w.FinishedMs, w.Rows, w.HeldMs);
        slowest = std::max(slowest, w.FirstPaintMs);
        held = std::max(held, w.HeldMs);
    }
    std::printf("  %d rows left; slowest keystroke to the first painted rows %.1f ms (target 100 ms)%s\n",
                list->Model().rowCount(), slowest, slowest < 100 ? "" : " -- MISSED");
    state.counters["slowest_keystroke_ms"] = slowest;
    state.counters["longest_hold_ms"] = held;
    state.counters["rows_left"] = list->Model().rowCount();
}

void BM_TypeAWord(benchmark::State& state)
{
    TypeTexts(state, {QStringLiteral("к"), QStringLiteral("ки"), QStringLiteral("кин"), QStringLiteral("кино")},
              fmoContains, "typing a word, rows narrowing");
}
BENCHMARK(BM_TypeAWord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_DeleteALetter(benchmark::State& state)
{
    TypeTexts(state, {QStringLiteral("ро"), QStringLiteral("р")}, fmoContains,
              "deleting a letter, every row tested again");
}
BENCHMARK(BM_DeleteALetter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_TypeARegularExpression(benchmark::State& state)
{
    TypeTexts(state, {QStringLiteral("^з"), QStringLiteral("^зв"), QStringLiteral("^зве")}, fmoRegExp,
              "typing a regular expression, every row tested each time");
}
BENCHMARK(BM_TypeARegularExpression)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_TypeAMatchingRegularExpression(benchmark::State& state)
{
    TypeTexts(state, {QStringLiteral("^р"), QStringLiteral("^ро")}, fmoRegExp,
              "typing a regular expression that matches, every row tested each time");
}
BENCHMARK(BM_TypeAMatchingRegularExpression)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The floor: the upper-cased texts of the same fields held in memory, searched on the same
// threads as a pass uses.
void BM_FloorSearchHeldTexts(benchmark::State& state)
{
    const TFieldSet fields = DefaultListFilterFields();
    const TDBFieldIDList items = Catalogue().AllItem();
    std::vector<QString> texts(items.size() * fields.size());
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t f = 0; f < fields.size(); ++f)
            texts[i * fields.size() + f] = UpperCased(Catalogue().FieldAsString(fields[f], items[i], false));
    const QString sought = UpperCased(QStringLiteral("р"));
    std::vector<char> shown(items.size());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TKXTaskGroup group(TKXTaskGroup::MachineHelpers());
        constexpr size_t Chunk = 16384;
        for (size_t from = 0; from < items.size(); from += Chunk)
            group.Run([&, from] {
                const size_t to = std::min(items.size(), from + Chunk);
                for (size_t i = from; i < to; ++i) {
                    bool found = false;
                    for (size_t f = 0; f < fields.size() && !found; ++f)
                        found = texts[i * fields.size() + f].contains(sought);
                    shown[i] = found;
                }
            });
        group.Wait();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    std::printf("floor: one full pass over held texts on %d threads\n", TKXTaskGroup::MachineHelpers() + 1);
}
BENCHMARK(BM_FloorSearchHeldTexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return ListViewBenchMain(argc, argv, [] { Collection(); });
}
