// Find and replace in TKXList: the search over the cells with the match highlighted in its
// cell, stepping to the next match, replacing one match at a time with a question or every
// match at once, and applying a set of find/replace rules.
#include "views/list/KXList.h"

#include "catalogue/KXDataBase.h"
#include "controls/HSDialogs.h"
#include "util/KXFindReplaceRules.h"
#include "util/KXFindReplaceSet.h"
#include "util/KXQuestions.h"
#include "views/list/FindReplaceInListDialog.h"
#include "views/list/KXListValueStep.h"
#include "views/models/KXListModel.h"

#include <QHeaderView>

namespace {

constexpr int QuestionContext = 15;

Qt::CaseSensitivity CaseOf(const TFindReplaceOptions& options)
{
    return options.BinOpt.CaceSens ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The position counts from 1, so start is one less. From position 16 on there are at least 15
// characters before the match, and mid cannot start below 0: position 20 gives start 19 and shows
// characters 4 to 18.
QString ReplaceQuestion(const QString& text, int position, const TFindReplaceOptions& options)
{
    const qsizetype start = position - 1;
    const qsizetype end = start + options.FindString.size();
    const QString before = (position >= QuestionContext + 1 ? QStringLiteral("...") + text.mid(start - QuestionContext, QuestionContext)
                                                            : text.left(start))
                           + QStringLiteral("<u><b>");
    const qsizetype following = text.size() - end;
    const QString after = QStringLiteral("</u></b>")
                          + (following > QuestionContext ? text.mid(end, QuestionContext) + QStringLiteral("...")
                                                         : text.mid(end));
    const QChar quote = QLatin1Char('"');
    return QStringLiteral("<b>Заменить</b> - ") + quote + before + options.FindString + after + quote
           + QStringLiteral("\r\n<b>на</b> - ") + quote + before + options.ReplaceString + after + quote
           + QLatin1Char('?');
}

} // namespace

void TKXList::DoFind()
{
    ShowFindDialog(this);
}

void TKXList::DoFindReplace()
{
    ShowFindReplaceDialog(this);
}

// Gives -1 when no row is left; the search does not wrap to the top. Passing -1 starts at row 0,
// as FindNext does when no cell is current.
int TKXList::NextSearchRow(int row, bool selOnly) const
{
    for (int next = row + 1; next < FModel->rowCount(); ++next)
        if (!selOnly || RowSelected(next))
            return next;
    return -1;
}

// Gives the match's position counted from 1, or 0 or less for no match. indexOf counts from 0:
// looking for "abc" in "abcabc" with startPos 4 searches from index 3, finds 3 and returns 4. A
// startPos of 0 means the start of the text.
int TKXList::FindMath(const QModelIndex& node, int column, const TFindReplaceOptions& options, int startPos) const
{
    startPos = std::max(1, startPos);
    if (!node.isValid() || options.FindString.isEmpty())
        return 0;
    if (options.BinOpt.SelOnly && !(RowSelected(node.row()) && (FWorkMode == wmPlayList || ColumnSelected(column))))
        return -1;
    const QString text = CellFullText(node.row(), column);
    const Qt::CaseSensitivity sensitivity = CaseOf(options);
    // Whole word compares the complete cell text: "rock" matches a cell "Rock" when case is
    // ignored, but not "Hard rock".
    if (options.BinOpt.WholeWord && text.compare(options.FindString, sensitivity) != 0)
        return -1;
    return int(text.indexOf(options.FindString, startPos - 1, sensitivity)) + 1;
}

// Hands the outcome of a search to the highlight. FindNext and both replace methods later read the
// match from its focus position, so a failed search must reset it to 0.
void TKXList::ApplyFindOptions(const TFindReplaceOptions& options, int position, bool found)
{
    TKXListHighLightOptions* highLight = ListHighLightOptions();
    highLight->SetHighLightText(options.FindString);
    highLight->SetCaseSens(options.BinOpt.CaceSens);
    highLight->SetSelectionOnly(options.BinOpt.SelOnly);
    highLight->SetHLFocusPos(found ? position : 0);
    highLight->SetFirstOnly(false);
    highLight->SetNeedHighLight(found);
    TFieldSet fields;
    for (int column = 0; column < int(FColSet.size()); ++column)
        if (ColumnField(column) != fkxNull)
            FieldSetInclude(fields, ColumnField(column));
    highLight->SetHighLightColumns(fields);
}

// Searches the node's row from the given column, then the later rows from their first visible
// column, up to the first match. The caller must set the highlight's focus position beforehand, as
// the start within the first cell. A column of -1, or a hidden one, means the first visible
// column.
bool TKXList::SearchFrom(const QModelIndex& node, int column, const TFindReplaceOptions& options)
{
    const std::vector<int> visible = VisibleColumns();
    if (!node.isValid() || visible.empty()) {
        ApplyFindOptions(options, 0, false);
        return false;
    }
    auto first = std::find(visible.begin(), visible.end(), column);
    size_t startColumn = column < 0 || first == visible.end() ? 0 : size_t(first - visible.begin());
    int position = HighLightOptions()->HLFocusPos();
    for (int row = node.row(); row >= 0; row = NextSearchRow(row, options.BinOpt.SelOnly)) {
        for (size_t at = startColumn; at < visible.size(); ++at) {
            const int cellColumn = visible[at];
            const QModelIndex cell = FModel->index(row, cellColumn);
            const int match = FindMath(cell, cellColumn, options, position);
            // The stored position belongs to the first cell alone; the cells after it are searched
            // from their beginning.
            position = 0;
            if (match <= 0)
                continue;
            const bool wasInternal = IsInternalFocusedChange;
            IsInternalFocusedChange = true;
            // With selection only, the selection is the area being searched: FindMath checks it
            // for each cell, so clearing it here would leave later rows out.
            if (!options.BinOpt.SelOnly) {
                clearSelection();
                ClearColumnSelection();
            }
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
            selectionModel()->select(cell, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            SetColumnSelected(cellColumn, true);
            IsInternalFocusedChange = wasInternal;
            if (FViewType == tvtList)
                scrollTo(cell, QAbstractItemView::EnsureVisible);
            ApplyFindOptions(options, match, true);
            return true;
        }
        startColumn = 0;
    }
    ApplyFindOptions(options, 0, false);
    return false;
}

// Starts a new search and keeps its options for FindNext. Replacing relies on the current cell and
// focus position that SearchFrom has just set. The result tells whether a first match was found,
// not whether anything was replaced.
bool TKXList::FindFirst(const TFindReplaceOptions& options)
{
    HighLightOptions()->SetHLFocusPos(0);
    FFindReplaceOptions = options;
    if (FModel->rowCount() == 0)
        return false;
    const std::vector<int> selected = SelectedRows();
    int row = 0;
    if ((options.BinOpt.FromCursor || options.BinOpt.SelOnly) && !selected.empty())
        row = selected.front();
    else if (options.BinOpt.SelOnly)
        return false; // nothing selected to look in
    const int column = options.BinOpt.FromCursor && FWorkMode == wmEditor ? FocusedColumn() : -1;
    const bool found = SearchFrom(FModel->index(row, 0), column, options);
    if (found && options.BinOpt.DoReplace) {
        if (options.BinOpt.ReplacePromt)
            ReplaceWithQuestions(options);
        else
            DoReplaceAll(options);
    }
    // A later find-next only finds.
    FFindReplaceOptions.BinOpt.DoReplace = false;
    FFindReplaceOptions.ReplaceString.clear();
    return found;
}

// Continues from the current cell with the stored options. In play list mode, or with no current
// cell, it goes on from the next row, so it stops at most once per row; otherwise it first looks
// for further matches in the same cell.
bool TKXList::FindNext()
{
    const TFindReplaceOptions options = FFindReplaceOptions;
    if (options.FindString.isEmpty()) {
        DoFind();
        return false;
    }
    TVTHighLightOptions* highLight = HighLightOptions();
    const QModelIndex focused = currentIndex();
    if (FWorkMode == wmPlayList || !focused.isValid()) {
        highLight->SetHLFocusPos(0);
        const int row = focused.isValid() ? NextSearchRow(focused.row(), options.BinOpt.SelOnly)
                                          : NextSearchRow(-1, options.BinOpt.SelOnly);
        if (row < 0) {
            ApplyFindOptions(options, 0, false);
            return false;
        }
        return SearchFrom(FModel->index(row, 0), -1, options);
    }
    int row = focused.row();
    int column = focused.column();
    int position = highLight->HLFocusPos();
    if (position > 0) {
        // Steps over the whole match, so matches do not overlap. With "ab" found at 3 the next
        // position is 5; in a text of four characters that is past the end, so the search goes to
        // the next visible column, or after the last one to the next row.
        position += int(options.FindString.size());
        if (position > CellFullText(row, column).size()) {
            position = 0;
            const std::vector<int> visible = VisibleColumns();
            auto at = std::find(visible.begin(), visible.end(), column);
            if (at != visible.end() && std::next(at) != visible.end()) {
                column = *std::next(at);
            } else {
                row = NextSearchRow(row, options.BinOpt.SelOnly);
                column = -1;
                if (row < 0) {
                    ApplyFindOptions(options, 0, false);
                    return false;
                }
            }
        }
    }
    highLight->SetHLFocusPos(position);
    return SearchFrom(FModel->index(row, 0), column, options);
}

// Each round asks about the match SearchFrom left in the current cell and focus position, then
// searches on. Returns true when the matches run out, false when the user cancels or no match is
// set.
bool TKXList::ReplaceWithQuestions(TFindReplaceOptions options)
{
    while (true) {
        const QModelIndex cell = currentIndex();
        const int position = HighLightOptions()->HLFocusPos();
        if (!cell.isValid() || position <= 0)
            return false;
        const QString text = CellFullText(cell.row(), cell.column());
        QRect rect = visualRect(cell);
        rect.moveTopLeft(viewport()->mapToGlobal(rect.topLeft()));
        const TModalResult answer = RgnMessageDlg(ReplaceQuestion(text, position, options), mtConfirmation,
                                                  mbYes | mbNo | mbCancel | mbYesToAll, 0, rect, 0, 0);
        int next = position + int(options.FindString.size());
        // The focus position still holds the match in question, so DoReplaceAll begins with it and
        // leaves matches refused earlier alone.
        if (answer == mrYesToAll)
            return DoReplaceAll(options);
        if (answer != mrYes && answer != mrNo) {
            HighLightOptions()->SetNeedHighLight(false);
            return false;
        }
        if (answer == mrYes && ColumnEditable(cell.column()) && FDataBase) {
            const QString replaced = text.left(position - 1) + options.ReplaceString
                                     + text.mid(position - 1 + options.FindString.size());
            // The inner block ends the batch before Commit. The step is made anew for each yes, so
            // each replacement is committed by itself.
            TListValueStep step(*this);
            {
                TCatalogueBatch batch(*FDataBase);
                step.Write(ColumnField(cell.column()), GetNodeID(cell), replaced);
            }
            step.Commit(QStringLiteral("Поиск и замена"));
            // Goes on behind the inserted text, so it is not searched again: replacing "a" with
            // "aa" at position 1 continues at 3 instead of finding the new "a" at 2.
            next = position + int(options.ReplaceString.size());
        }
        HighLightOptions()->SetHLFocusPos(next);
        if (!SearchFrom(FModel->index(cell.row(), 0), cell.column(), options))
            return true;
    }
}

// Replaces from the current match to the end of the list in one step. Needs a current cell whose
// column is among the target columns, since the walk starts there.
bool TKXList::DoReplaceAll(const TFindReplaceOptions& options)
{
    if (options.FindString.isEmpty())
        return false; // an empty text would be "found" between every two characters
    const std::vector<int> targets = TargetColumns(options.BinOpt.SelOnly);
    const QModelIndex focused = currentIndex();
    const auto current = focused.isValid() ? std::find(targets.begin(), targets.end(), focused.column()) : targets.end();
    if (!FDataBase || current == targets.end()) {
        ShowMessage(QStringLiteral("DoReplaceAll - что-то не так...."), mtError);
        return false;
    }
    const Qt::CaseSensitivity sensitivity = CaseOf(options);
    auto replaced = [&](QString text) { return text.replace(options.FindString, options.ReplaceString, sensitivity); };
    TListValueStep step(*this);
    {
        TCatalogueBatch batch(*FDataBase);
        const int position = std::max(1, HighLightOptions()->HLFocusPos());
        const int firstRow = focused.row();
        for (int row = firstRow; row >= 0; row = NextSearchRow(row, options.BinOpt.SelOnly)) {
            const TDBFieldID item = FModel->RowItem(row);
            for (auto column = row == firstRow ? current : targets.begin(); column != targets.end(); ++column) {
                const QString text = CellFullText(row, *column);
                const bool fromMatch = row == firstRow && column == current;
                // The text before the match stays as it was, so an earlier match the user refused
                // survives. Replacing "a" with "b" in "aXa" from position 3 keeps "aX" and gives
                // "aXb".
                const QString result = fromMatch ? text.left(position - 1) + replaced(text.mid(position - 1))
                                                 : replaced(text);
                step.Write(ColumnField(*column), item, text, result);
            }
        }
    }
    step.Commit(QStringLiteral("Поиск и замена"));
    HighLightOptions()->SetNeedHighLight(false);
    return true;
}

// Applies the rules to field values read from the database by item id, not to the cell texts, and
// ignores the current cell and the focus position. The changes go into one step.
void TKXList::FindReplaceEx(const TFindReplaceSet& set, bool selOnly)
{
    if (!FDataBase)
        return;
    const TFindReplaceRules rules(set); // a pattern that does not compile stops here, before any change
    const std::vector<int> targets = TargetColumns(selOnly);
    const TDBFieldIDList items = selOnly ? SelectedItems() : FModel->Items();
    TListValueStep step(*this);
    // Unwinding ends the batch before the handler runs, so Commit comes after the batch on the
    // failing path too.
    try {
        TCatalogueBatch batch(*FDataBase);
        for (TDBFieldID item : items) {
            if (!item)
                continue;
            for (int column : targets) {
                const TFields field = ColumnField(column);
                const QString text = FDataBase->FieldAsString(field, item, false);
                step.Write(field, item, text, rules.Apply(text));
            }
        }
    } catch (...) {
        // What was replaced before the failing rule stays undoable.
        step.Commit(QStringLiteral("Поиск и замена"));
        throw;
    }
    step.Commit(QStringLiteral("Поиск и замена"));
}
