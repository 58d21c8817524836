/*
 * Turns the events of the list and its viewport into hot state, repaints and calls on the list. A
 * mouse move recomputes the shared TKXListHotState through TrackControl and repaints the rows that
 * lose or gain a hot control. A release recomputes it at the release point and then edits the
 * record, while a press serves the hot search alone. The hot search begins with Alt, or a move
 * with Alt held, and ends with a key release.
 */
#include "views/list/KXListInput.h"

#include "browse/KXFinder.h"
#include "catalogue/KXDataBase.h"
#include "views/list/KXList.h"
#include "views/list/KXListImages.h"
#include "views/list/KXListMiniTool.h"
#include "views/models/KXListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

TKXListInput::TKXListInput(TKXList* list) : QObject(list), FList(list)
{
    // Two filters are needed because an item view gets its mouse events on the viewport and its
    // key events on the list itself.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

bool TKXListInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FList->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: MouseMove(static_cast<QMouseEvent*>(event)); break;
        case QEvent::MouseButtonRelease: MouseUp(static_cast<QMouseEvent*>(event)); break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                LeftClick(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonDblClick:
            if (FList->WorkMode() == wmPlayList && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                FList->DoPlayNode(FList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        case QEvent::Leave: MouseLeave(); break;
        default: break;
        }
        return false;
    }
    if (watched == FList) {
        if (event->type() == QEvent::KeyPress)
            return KeyDown(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease)
            KeyUp();
    }
    return false;
}

void TKXListInput::RepaintRow(int row)
{
    // Callers pass rows unchecked, so the row -1 of an invalid index ends here without a repaint.
    if (row < 0 || row >= FList->Model().rowCount())
        return;
    const QModelIndex index = FList->Model().index(row, 0);
    const QRect rect = FList->visualRect(index);
    // visualRect covers column 0 alone, so its top and height are stretched over the whole
    // viewport width; otherwise a control or underline in another column would keep its old look.
    FList->viewport()->update(QRect(0, rect.top(), FList->viewport()->width(), rect.height()));
}

bool TKXListInput::InTextArea(const QPoint& at) const
{
    const QModelIndex cell = FList->indexAt(at);
    if (!cell.isValid())
        return false;
    const QString text = FList->GetDBText(cell, cell.column(), true);
    const QRect rect = FList->visualRect(cell);
    // The text zone is the text width plus 8 pixels, cut at the cell's edge. In a cell 200 wide, a
    // text of 60 reacts up to 68 pixels from the left, and a text of 300 up to 200.
    const int width = FList->fontMetrics().horizontalAdvance(text) + 8;
    // The height needs no test, since indexAt has already found the cell under the point.
    return at.x() >= rect.left() && at.x() <= rect.left() + std::min(width, rect.width());
}

// Works out which in-cell control the pointer is in; anything unexpected clears the state.
void TKXListInput::TrackControl(const QPoint& at)
{
    TKXListHotState& hot = FList->HotState();
    try {
        const QModelIndex cell = FList->indexAt(at);
        if (FList->WorkMode() != wmPlayList || !cell.isValid()) {
            hot.ClearControls();
            return;
        }
        const int32_t field = cell.data(TKXListModel::FieldRole).toInt();
        const TKXCellControlKind kind = CellControlOfField(field);
        const QRect rect = FList->visualRect(cell);
        // The check box size is the default; a rating or flag cell takes the width of its shared
        // picture instead, so the zone follows the picture if that changes.
        int width = ListCheckBoxSize;
        if (kind == cckRate)
            width = ListRateChecked().width();
        else if (kind == cckFlag)
            width = ListFlagChecked().width();
        // Cleared before the new cell is tracked, so that flags set for the cell the pointer has
        // left cannot survive into this one.
        hot.ClearControls();
        hot.TrackCell(kind, TFields(field), rect, width, at.x(), cell);
    } catch (...) {
        hot.ClearControls();
    }
}

void TKXListInput::MouseMove(QMouseEvent* event)
{
    TKXListHotState& hot = FList->HotState();
    const QPoint at = event->position().toPoint();
    if (FList->TopInfoLine())
        FList->MiniToolbar().MouseLeave();
    hot.FMouseOwerNodes = true;
    hot.FMouseInTextArea = false;
    const QModelIndex cell = FList->indexAt(at);
    // An exact comparison: Alt together with Shift or Ctrl does not count as the hot search.
    hot.FHotShearch = event->modifiers() == Qt::AltModifier;
    // The cursor is dropped on every move and chosen again below. The last choice wins, so over a
    // cell in wmEditor the cross replaces the hot search's hand.
    FList->viewport()->unsetCursor();
    if (hot.FHotShearch) {
        // The old underline is wiped when the pointer has moved to another row. This must come
        // before FULNodeBuf takes the new cell, because afterwards the old row is no longer known.
        const int underlined = QModelIndex(hot.FULNodeBuf).row();
        if (hot.FULNodeBuf.isValid() && underlined != cell.row())
            RepaintRow(underlined);
        if (cell.isValid() && InTextArea(at)) {
            FList->viewport()->setCursor(Qt::PointingHandCursor);
            hot.FMouseInTextArea = true;
            hot.FULNodeBuf = cell;
        }
        RepaintRow(cell.row());
    }
    // The previous row is read before TrackControl, which passes on the new cell and may change
    // the hot state. Row -1 stands for no previous control and RepaintRow ignores it.
    const int previous = hot.PrevHot.isValid() ? QModelIndex(hot.PrevHot).row() : -1;
    TrackControl(at);
    const bool control = cell.isValid() && CellControlOfField(cell.data(TKXListModel::FieldRole).toInt()) != cckNone;
    RepaintRow(previous);
    // Outside a control cell PrevHot is emptied, and MouseUp refuses a release without a valid
    // PrevHot.
    if (!control)
        hot.PrevHot = QPersistentModelIndex();
    else
        RepaintRow(cell.row());
    if (FList->WorkMode() == wmEditor && cell.isValid())
        FList->viewport()->setCursor(Qt::CrossCursor);
    else if (hot.FMouseInRateControl || hot.FMouseInFlagControl)
        FList->viewport()->setCursor(Qt::PointingHandCursor);
}

void TKXListInput::MouseUp(QMouseEvent* event)
{
    TKXListHotState& hot = FList->HotState();
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || FList->WorkMode() != wmPlayList)
        return;
    // Tracked again at the release point, so the value that is set belongs to where the button
    // came up and not to the last move seen.
    TrackControl(at);
    const QModelIndex cell = FList->indexAt(at);
    TKXDataBase* db = FList->DataBase();
    // The hot control must lie in the row under the pointer; without a database, or over empty
    // space, the release does nothing here.
    if (!cell.isValid() || !db || !hot.PrevHot.isValid() || QModelIndex(hot.PrevHot).row() != cell.row())
        return;
    if (CellControlOfField(cell.data(TKXListModel::FieldRole).toInt()) == cckNone)
        return;
    const TDBFieldID item = FList->GetNodeID(cell);
    if (!item)
        return;
    if (hot.FMouseInRateControl) {
        // The undo step comes before the change because it records the field's current value;
        // taken after SetRate it would hold the new rating and undo nothing.
        FList->AddUndoStep(QStringLiteral("Изменение рейтинга"), {fkxRate}, {item});
        db->BeginUpdate();
        db->SetRate(item, hot.HotRateValue);
        db->EndUpdate();
    } else if (hot.FMouseInFlagControl) {
        FList->AddUndoStep(QStringLiteral("Изменение пользовательского флага"), {fkxUserFlag}, {item});
        db->BeginUpdate();
        db->SetUserFlag(item, !db->UserFlag(item));
        db->EndUpdate();
    }
    // fkxNull means that no check box is under the pointer. Otherwise the field is toggled as
    // text: "1" becomes "0", and any other value, an empty one included, becomes "1".
    if (hot.FMouseInCheck != fkxNull) {
        const TFields field = hot.FMouseInCheck;
        const bool set = FList->GetDBText(cell, cell.column(), true) == QStringLiteral("1");
        FList->AddUndoStep(QStringLiteral("Изменение значения поля"), {field}, {item});
        db->BeginUpdate();
        db->ChangeFieldValue(field, item, set ? QStringLiteral("0") : QStringLiteral("1"));
        db->EndUpdate();
    }
    RepaintRow(cell.row());
}

void TKXListInput::LeftClick(QMouseEvent* event)
{
    TKXListHotState& hot = FList->HotState();
    if (FList->WorkMode() != wmPlayList)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex cell = FList->indexAt(at);
    if (!cell.isValid())
        return;
    // A plain click is left to the tree; the hot search needs exactly Alt and a point on the text
    // itself.
    if (!(event->modifiers() == Qt::AltModifier && InTextArea(at)))
        return;
    const int32_t field = cell.data(TKXListModel::FieldRole).toInt();
    if (field < 0)
        return; // a template column: nothing to compare
    // Released before the search, since FindSameInDB may refill this very list and the underlined
    // cell would then belong to rows that are gone.
    hot.FULNodeBuf = QPersistentModelIndex();
    FList->FindSameInDB(FList->GetNodeID(cell), TFields(field));
}

void TKXListInput::MouseLeave()
{
    TKXListHotState& hot = FList->HotState();
    hot.ClearControls();
    hot.FMouseOwerNodes = false;
    if (FList->TopInfoLine())
        FList->MiniToolbar().MouseLeave();
    // ClearControls has already run, so this repaint draws the row of the last hot control without
    // its hot look.
    if (hot.PrevHot.isValid())
        RepaintRow(QModelIndex(hot.PrevHot).row());
}

bool TKXListInput::KeyDown(QKeyEvent* event)
{
    // Only these three modifiers count. The keypad flag is masked off, so arrows on the keypad
    // pass as plain keys.
    const Qt::KeyboardModifiers shift = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool document = FList->DataSet() != nullptr;
    const bool playList = FList->WorkMode() == wmPlayList;
    auto run = [this](const TKXList::TNotifyEvent& handler) {
        if (handler)
            handler(FList);
    };
    // Handled ahead of the modifier tests below, which would turn the key away when Alt itself is
    // reported as a modifier.
    if (event->key() == Qt::Key_Alt) {
        FList->HotState().FHotShearch = true;
        RepaintRow(FList->currentIndex().row());
        return false;
    }
    if (shift == Qt::ControlModifier) {
        if (event->key() == Qt::Key_F)
            run(FList->OnFindDialog);
        else if (event->key() == Qt::Key_R)
            run(FList->OnFindReplaceDialog);
        return false;
    }
    // From here on a key needs a data set and no modifiers; the two Ctrl commands above work
    // without a data set.
    if (shift != Qt::NoModifier || !document)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (FList->HighLightOptions())
            FList->HighLightOptions()->SetHighLightText(QString());
        FList->SetWorkMode(wmPlayList);
        // Consumed, so the tree does not act on Esc as well.
        return true;
    case Qt::Key_Left:
        if (playList && FList->SeekBack)
            FList->SeekBack();
        // Not consumed: the tree still gets the arrow key after the seek.
        return false;
    case Qt::Key_Right:
        if (playList && FList->SeekForward)
            FList->SeekForward();
        return false;
    case Qt::Key_F2:
        // Outside wmPlayList the key goes on to the tree instead of being consumed.
        if (!playList)
            return false;
        FList->SetWorkMode(wmEditor);
        return true;
    case Qt::Key_F3:
        run(FList->OnFindNext);
        return false;
    default:
        return false;
    }
}

void TKXListInput::KeyUp()
{
    TKXListHotState& hot = FList->HotState();
    // Reached on the release of any key; with no hot search running it leaves the cursor and the
    // rows alone.
    if (!hot.FHotShearch)
        return;
    hot.FHotShearch = false;
    hot.FULNodeBuf = QPersistentModelIndex();
    hot.FMouseInTextArea = false;
    FList->viewport()->unsetCursor();
    RepaintRow(FList->currentIndex().row());
    // The underlined cell may be in a row other than the current one, and FULNodeBuf no longer
    // tells which, so the whole viewport is refreshed.
    FList->viewport()->update();
}
