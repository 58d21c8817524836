// Replacing every occurrence of a text in a catalogue list of a million items (one column of
// titles: a million cells), as "replace all" of the list's find-and-replace dialog does it,
// ignoring case, Cyrillic letters included: one catalogue batch and one undo step with the old
// value of every changed cell.
// The floors on the same single thread: the same replacements on the titles already held in
// memory (what no catalogue can beat), and writing the same new titles straight into the
// catalogue in one batch without recording undo values (what the list adds is the search
// through its rows and the undo step).
#include "views/list/KXList.h"

#include "ListViewBenchDocument.h"
#include "views/document/KXDataSet.h"
#include "views/models/KXListModel.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int ItemCount = 1000000;
const QString Sought = QStringLiteral("КА");
const QString Replacement = QStringLiteral("ка!");

TGeneratedDocument& Collection()
{
    static TGeneratedDocument* collection = MakeGeneratedDocument(ItemCount).release();
    return *collection;
}

TKXDataBase& Catalogue() { return Collection().Document->DataBase(); }

TFindReplaceOptions ReplaceOptions()
{
    TFindReplaceOptions options;
    options.FindString = Sought;
    options.ReplaceString = Replacement;
    return options;
}

void BM_ReplaceAllInTheList(benchmark::State& state)
{
    TKXList list(Collection().Document.get());
    list.resize(1280, 800);
    list.SetColumnSet({{fkxTitle, 300}});
    list.SetItems(Catalogue().AllItem(), kxlkAll, nullptr, QStringLiteral("Полное содержимое базы данных"));
    list.SetWorkMode(wmEditor);
    int changed = 0;
    for (auto _ : state) {
        TFindReplaceOptions find = ReplaceOptions();
        find.ReplaceString.clear();
        if (!list.FindFirst(find)) {
            state.SkipWithError("nothing to replace");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        list.DoReplaceAll(ReplaceOptions());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        changed = list.PlayListUndo().Count() > 0 ? 1 : 0;
        list.UndoStep(); // the next round replaces the same texts again
    }
    std::printf("replace all: %d cells searched, undo step recorded: %s\n", ItemCount, changed ? "yes" : "no");
}
BENCHMARK(BM_ReplaceAllInTheList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

std::vector<QString> HeldTitles()
{
    std::vector<QString> titles;
    titles.reserve(ItemCount);
    for (TDBFieldID item : Catalogue().AllItem())
        titles.push_back(Catalogue().FieldAsString(fkxTitle, item, false));
    return titles;
}

void BM_FloorReplaceHeldTexts(benchmark::State& state)
{
    const std::vector<QString> titles = HeldTitles();
    size_t changed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        changed = 0;
        for (const QString& title : titles) {
            QString text = title;
            text.replace(Sought, Replacement, Qt::CaseInsensitive);
            changed += text != title ? 1 : 0;
            benchmark::DoNotOptimize(text);
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    std::printf("floor, held texts: %zu of %d titles change\n", changed, ItemCount);
}
BENCHMARK(BM_FloorReplaceHeldTexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_FloorWriteNewTitlesInOneBatch(benchmark::State& state)
{
    const TDBFieldIDList items = Catalogue().AllItem();
    const std::vector<QString> titles = HeldTitles();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Catalogue().BeginUpdate();
        for (size_t i = 0; i < items.size(); ++i) {
            QString text = titles[i];
            text.replace(Sought, Replacement, Qt::CaseInsensitive);
            if (text != titles[i])
                Catalogue().ChangeFieldValue(fkxTitle, items[i], text);
        }
        Catalogue().EndUpdate();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.PauseTiming();
        Catalogue().BeginUpdate();
        for (size_t i = 0; i < items.size(); ++i)
            Catalogue().ChangeFieldValue(fkxTitle, items[i], titles[i]);
        Catalogue().EndUpdate();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FloorWriteNewTitlesInOneBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return ListViewBenchMain(argc, argv, [] { Collection(); });
}
