// Filtering a catalogue list of a million items by typing, as the user types into the list's
// filter box with the shared default fields (artist, album, path, title, genre, year, comment):
// - each keystroke from the new text to the first rows painted (target: under 100 ms), for a
//   word typed letter by letter (the list narrows), a deleted letter (every row is tested
//   again) and a regular expression (every keystroke tests every row);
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

// Types each text in turn; the time of one keystroke runs until the rows are painted.
void TypeTexts(benchmark::State& state, const QStringList& texts, uint8_t mode, const char* what)
{
    ListFilterSetting() = TListFilterSetting{DefaultListFilterFields(), mode, false};
    auto list = NewFilledList();
    std::vector<double> worst(size_t(texts.size()), 0);
    for (auto _ : state) {
        list->SetFilterStr(QString());
        double total = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            list->SetFilterStr(texts[i]);
            list->viewport()->repaint();
            const double ms = timer.nsecsElapsed() / 1e6;
            worst[size_t(i)] = std::max(worst[size_t(i)], ms);
            total += ms;
        }
        state.SetIterationTime(total / 1e3);
    }
    double slowest = 0;
    std::printf("%s:", what);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        std::printf(" \"%s\" %.1f ms%s", texts[i].toUtf8().constData(), worst[size_t(i)],
                    i + 1 == texts.size() ? "" : ",");
        slowest = std::max(slowest, worst[size_t(i)]);
    }
    std::printf("; %d rows left; slowest keystroke %.1f ms (target 100 ms)\n", list->Model().rowCount(), slowest);
    state.counters["slowest_keystroke_ms"] = slowest;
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
