// The filter of TKXList: the list's own text and the setting it shares with every list.
#include "views/list/KXList.h"

#include "views/list/KXListFilter.h"
#include "views/list/KXListFilterFrame.h"
#include "views/list/KXListFilterRun.h"
#include "views/models/KXListModel.h"

#include <QItemSelection>
#include <QTimer>

namespace {

// The first screenful is looked for at most this long before it is shown with what was found
// (each later slice holds the window for TKXListFilterRun::StepSlice).
constexpr std::chrono::milliseconds FirstFilterSlice{20};
constexpr std::chrono::milliseconds FilterRowsInterval{250};

} // namespace

void TKXList::SetFilterStr(const QString& text)
{
    FFilter = text;
    ApplyFilter(true);
    TVTHighLightOptions* highlight = HighLightOptions();
    if (!highlight)
        return;
    const TListFilterSetting& setting = ListFilterSetting();
    const bool needed = setting.Mode == fmoContains || setting.Mode == fmoBegins || setting.Mode == fmoEquals;
    highlight->SetHighLightText(text);
    if (needed) {
        highlight->SetCaseSens(setting.CaseSens);
        highlight->SetFirstOnly(setting.Mode == fmoBegins);
    }
    highlight->SetNeedHighLight(needed);
}

TFieldSet TKXList::FilterFields() const
{
    return ListFilterSetting().Fields;
}

void TKXList::SetFilterFields(const TFieldSet& fields)
{
    ListFilterSetting().Fields = fields;
    FOldFilter.clear();
    ApplyFilter(true);
}

uint8_t TKXList::FilterMode() const
{
    return ListFilterSetting().Mode;
}

void TKXList::SetFilterMode(uint8_t mode)
{
    ListFilterSetting().Mode = mode;
    FOldFilter.clear();
    ApplyFilter(true);
}

bool TKXList::FilterCaseSens() const
{
    return ListFilterSetting().CaseSens;
}

void TKXList::SetFilterCaseSens(bool value)
{
    ListFilterSetting().CaseSens = value;
    FOldFilter.clear();
    ApplyFilter(true);
}

void TKXList::ChangeFilterSetings(const TFieldSet& fields, int findMode, bool caseSens)
{
    ChangeListFilterSetting(fields, findMode, caseSens);
}

TFieldSet TKXList::ColumnFields() const
{
    TFieldSet fields;
    for (const TKXListColumn& column : FColSet)
        if (column.Field >= 0 && column.Field < fkxNull)
            fields.push_back(TFields(column.Field));
    return fields;
}

QWidget* TKXList::FilterField() const
{
    auto* typing = static_cast<TListTypeToFilter*>(FTypeToFilter);
    return typing ? typing->Box() : nullptr;
}

// --- the filter's run through the entries ---

void TKXList::StartFilterRuns()
{
    FFilterStepTimer = new QTimer(this);
    FFilterStepTimer->setSingleShot(true);
    FFilterStepTimer->setInterval(0);
    connect(FFilterStepTimer, &QTimer::timeout, this, &TKXList::FilterStep);
    // Rows chosen while the run still looks are the user's choice: the run gives back no
    // rows of the selection it started from.
    auto chosen = [this] {
        if (FFilterRun && !FFilterRowsChanging)
            FFilterRun->ForgetSelection();
    };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, chosen);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, chosen);
}

void TKXList::ApplyFilterText()
{
    if (!FDataBase)
        return;
    const TListFilterSetting& setting = ListFilterSetting();
    auto pass = std::make_unique<TKXListFilterPass>(*FDataBase, FFilter, setting, ColumnFields());
    if (!pass->HasFrames() || FFilter.isEmpty()) {
        // An empty text matches every record the catalogue shows.
        ShowAllFilteredRows();
        FOldFilter = FFilter;
        FilterApplied();
        return;
    }
    const bool narrowing = !FFilter.isEmpty() && FFilter.startsWith(FOldFilter, Qt::CaseSensitive)
                           && ListFilterModeNarrows(setting.Mode);
    std::vector<char> shownBefore = narrowing ? ShownByLastFilter() : std::vector<char>{};

    int focused = -1;
    const TBaseList selected = SelectionToKeep(focused);
    StopFilterRun();
    FFilterRun = std::make_unique<TKXListFilterRun>(std::move(pass), FModel->Items(), std::move(shownBefore),
                                                    FModel->Generation());
    FFilterRun->RememberSelection(selected, focused);
    FOldFilter = FFilter;
    ShowFilterRows(FFilterRun->Scan(size_t(ScreenRowCount()), FirstFilterSlice), true);
    FFilterShownAt.start();
    if (FFilterRun->Finished())
        FinishFilterRun();
    else
        FFilterStepTimer->start();
}

// The selected entries and the focused one (-1 for none), with those that an unfinished run
// has still to give back.
TBaseList TKXList::SelectionToKeep(int& focused) const
{
    TBaseList selected = SelectedIndexs();
    focused = currentIndex().isValid() ? FModel->EntryOfRow(currentIndex().row()) : -1;
    if (FFilterRun && FFilterRun->Generation() == FModel->Generation() && FFilterRun->SelectionRemembered()) {
        // Still to give back: the entries found and not shown yet, and those not tested yet.
        const int focus = FFilterRun->FocusedEntry();
        for (int32_t entry : FFilterFound) {
            if (FFilterRun->WasSelected(entry))
                selected.push_back(entry);
            if (focused < 0 && entry == focus)
                focused = focus;
        }
        for (size_t entry = FFilterRun->Tested(); entry < size_t(FModel->EntryCount()); ++entry)
            if (FFilterRun->WasSelected(int32_t(entry)))
                selected.push_back(int32_t(entry));
        if (focused < 0 && focus >= 0 && size_t(focus) >= FFilterRun->Tested())
            focused = focus;
    }
    return selected;
}

void TKXList::ShowAllFilteredRows()
{
    // An unfinished run leaves rows out whose selection it still holds.
    const bool pending = FFilterRun && FFilterRun->Generation() == FModel->Generation() && !FFilterRun->Finished();
    int focused = -1;
    const TBaseList selected = pending ? SelectionToKeep(focused) : TBaseList{};
    StopFilterRun();
    ApplyCatalogueVisibility();
    if (pending) {
        const bool wasChanging = FFilterRowsChanging;
        FFilterRowsChanging = true;
        clearSelection();
        SetSelectionByIdx(selected);
        const int focusRow = FModel->RowOfEntry(focused);
        if (focusRow >= 0)
            selectionModel()->setCurrentIndex(FModel->index(focusRow, 0), QItemSelectionModel::NoUpdate);
        FFilterRowsChanging = wasChanging;
    }
}

// One flag per entry: shown by the last filter text. Entries an unfinished run has not tested
// yet count as shown, so that narrowing tests them.
std::vector<char> TKXList::ShownByLastFilter() const
{
    if (FFilterRun && FFilterRun->Generation() != FModel->Generation())
        return {}; // the entries were renumbered under an unfinished run: every one is tested
    if (FFilterRun) {
        std::vector<char> shown = FFilterRun->Shown();
        std::fill(shown.begin() + qsizetype(FFilterRun->Tested()), shown.end(), char(1));
        return shown;
    }
    std::vector<char> shown(size_t(FModel->EntryCount()), 0);
    for (int row = 0; row < FModel->rowCount(); ++row)
        shown[size_t(FModel->EntryOfRow(row))] = 1;
    return shown;
}

int TKXList::ScreenRowCount() const
{
    int row = FModel->rowCount() > 0 ? rowHeight(FModel->index(0, 0)) : 0;
    if (row <= 0)
        row = fontMetrics().height();
    return viewport()->height() / std::max(row, 1) + 2;
}

void TKXList::ShowFilterRows(const std::vector<int32_t>& entries, bool replace)
{
    const bool wasChanging = FFilterRowsChanging;
    FFilterRowsChanging = true;
    const int firstRow = replace ? 0 : FModel->rowCount();
    if (replace)
        FModel->ShowEntries(entries);
    else
        FModel->AppendRows(entries);
    if (FFilterRun->SelectionRemembered()) {
        if (replace)
            clearSelection();
        QItemSelection selection;
        const int lastColumn = std::max(0, FModel->columnCount() - 1);
        int start = -1;
        for (size_t i = 0; i <= entries.size(); ++i) {
            const bool selected = i < entries.size() && FFilterRun->WasSelected(entries[i]);
            if (selected && start < 0)
                start = firstRow + int(i);
            if (!selected && start >= 0) {
                selection.select(FModel->index(start, 0), FModel->index(firstRow + int(i) - 1, lastColumn));
                start = -1;
            }
        }
        if (!selection.isEmpty())
            selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const int focusRow = FModel->RowOfEntry(FFilterRun->FocusedEntry());
        if (focusRow >= firstRow && focusRow >= 0)
            selectionModel()->setCurrentIndex(FModel->index(focusRow, 0), QItemSelectionModel::NoUpdate);
    }
    FFilterRowsChanging = wasChanging;
}

void TKXList::FilterStep()
{
    if (!FFilterRun)
        return;
    if (FFilterRun->Generation() != FModel->Generation()) {
        // The filling changed under the run: its rows say nothing about the text any more.
        StopFilterRun();
        FOldFilter.clear();
        return;
    }
    std::vector<int32_t> found = FFilterRun->Scan(SIZE_MAX, TKXListFilterRun::StepSlice());
    FFilterFound.insert(FFilterFound.end(), found.begin(), found.end());
    // Every change of the rows lays all of them out again: the rows found are shown now and
    // then, and when the run is finished.
    if (FFilterRun->Finished() || FFilterShownAt.hasExpired(FilterRowsInterval.count())) {
        ShowFilterRows(FFilterFound, false);
        FFilterFound.clear();
        FFilterShownAt.start();
    }
    if (FFilterRun->Finished())
        FinishFilterRun();
    else
        FFilterStepTimer->start();
}

void TKXList::CompleteFilter()
{
    if (!FFilterRun)
        return;
    if (FFilterRun->Generation() != FModel->Generation()) {
        FilterStep(); // drops the run
        return;
    }
    std::vector<int32_t> found = std::move(FFilterFound);
    const std::vector<int32_t> rest = FFilterRun->ScanAll();
    found.insert(found.end(), rest.begin(), rest.end());
    ShowFilterRows(found, false);
    FinishFilterRun();
}

void TKXList::FinishFilterRun()
{
    FFilterStepTimer->stop();
    if (FFilterRun->Failed()) {
        // The expression ran out of time: the pass shows nothing rather than a part.
        const bool wasChanging = FFilterRowsChanging;
        FFilterRowsChanging = true;
        FModel->ShowEntries({});
        FFilterRowsChanging = wasChanging;
    }
    FFilterRun.reset();
    FFilterFound.clear();
    FilterApplied();
}

void TKXList::StopFilterRun()
{
    if (FFilterStepTimer)
        FFilterStepTimer->stop();
    FFilterRun.reset();
    FFilterFound.clear();
}

void TKXList::FilterApplied()
{
    if (FFilterScrollToFocus && currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    if (SortGlyphShown())
        UpdateGroupMarks();
}
