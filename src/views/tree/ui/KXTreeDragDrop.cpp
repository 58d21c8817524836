// The drag and drop of TKXTreeView: dragging the selected nodes' records out, and what a drop
// onto a node does. The decisions are TreeDropRules.h; this file reads the event, finds the
// source and the target node and carries the decision out.
#include "views/tree/ui/KXTreeView.h"

#include "views/tree/ui/TreeDropRules.h"

#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/list/KXListClipboard.h"
#include "views/models/KXTreeModel.h"

#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "util/KXError.h"
#include "util/KXQuestions.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

constexpr int PlayListsPage = 1;

bool ShiftHeld(const QDropEvent* event)
{
    return event->modifiers().testFlag(Qt::ShiftModifier);
}

} // namespace

// --- play lists ---

bool TKXTreeView::PLOnlySelected() const
{
    // An empty selection also yields true, as no node contradicts it.
    for (const TKXTreeNode* node : FTree.Nodes().Selection())
        if (node->Data.NodeType != kxtnPlayList)
            return false;
    return true;
}

std::vector<TCustomDBPlayList*> TKXTreeView::PLSelectedLists() const
{
    // On another page the answer is empty, which also turns PLChangeSelectedGroup into a no-op
    // there.
    if (FTree.KXPageIndex() != PlayListsPage)
        return {};
    return SelectedPlayLists();
}

void TKXTreeView::PLChangeSelectedGroup(const QString& newGroup)
{
    const std::vector<TCustomDBPlayList*> lists = PLSelectedLists();
    if (lists.empty() || !DataSet() || !DataSet()->DataBase().PlayLists())
        return;
    TDBPlayLists& collection = *DataSet()->DataBase().PlayLists();
    // The group changes are bracketed as one update of the collection. EndUpdate has to run on
    // both ways out, so the handler closes the update before passing the exception on.
    collection.BeginUpdate();
    try {
        for (TCustomDBPlayList* list : lists)
            list->SetGroup(newGroup);
    } catch (...) {
        collection.EndUpdate();
        throw;
    }
    collection.EndUpdate();
}

void TKXTreeView::MovePlayListsToFolder(const TKXTreeNode* folderNode, const IKXControlWithDBItems& source)
{
    if (!DataSet() || !DataSet()->DataBase().PlayLists())
        return;
    // The leading colons are needed: this method has the same name and would hide the free
    // function that does the work. It returns how many lists it left out, and one beep stands for
    // them all.
    const int skipped = ::MovePlayListsToFolder(*DataSet()->DataBase().PlayLists(),
                                                PlayListFolderPath(FTree.Nodes(), folderNode),
                                                source.SelectedPlayLists());
    if (skipped > 0)
        QApplication::beep();
}

// --- dragging out ---

void TKXTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // The tree's rows are not drag items of its model, so the view starts the drag itself.
    if (FPressedOnSelected && event->buttons().testFlag(Qt::LeftButton)
        && (event->position().toPoint() - FPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, since startDrag runs an event loop and a further mouse
        // move must not start a second drag. The distance is the sum of both axes: 6 right and 4
        // down count as 10.
        FPressedOnSelected = false;
        startDrag(Qt::CopyAction | Qt::MoveAction);
        return;
    }
    TFixVirtualStringTree::mouseMoveEvent(event);
}

QMimeData* TKXTreeView::MakeDragData()
{
    if (!DataSet())
        return nullptr;
    TKXDataBase& db = DataSet()->DataBase();
    const TDBFieldIDList items = SelectedItems();
    // The files are kept in FDropFileSource as well as being put into the mime data.
    FDropFileSource.Files = UsableListFiles(db, items, false, window());
    return MakeListMimeData(&db, items, FDropFileSource.Files);
}

void TKXTreeView::startDrag(Qt::DropActions supportedActions)
{
    // The invalid index takes the hint off its node, even when the checks below stop the drag.
    SetAdditionalHintTargetNode(QModelIndex());
    if (!DataSet() || FTree.Nodes().SelectedCount() == 0)
        return;
    TKXDataBase& db = DataSet()->DataBase();
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the mime data.
    drag->setMimeData(MakeDragData());
    // The program-wide drag source stays unset: the lists take a tree's drag by its rows,
    // and the trees know it through the drag itself.
    db.Notify(kxnDragStarted, this);
    const Qt::DropAction done = drag->exec(supportedActions | Qt::CopyAction, Qt::CopyAction);
    // Reached when exec returns after the drop. The end is announced here only if the drop was
    // taken and no widget of this program was its target.
    if (done != Qt::IgnoreAction && !drag->target())
        db.Notify(kxnDragEnded, this);
}

// --- dropping ---

TTreeDragSource TKXTreeView::DragSource(const QDropEvent* event) const
{
    // The program-wide source comes first, then the widget that Qt names. A drag from another
    // program has no such widget, so Items stays null and the drop can count only as files.
    QObject* control = GetDragSourceControl();
    if (!control)
        control = event->source();
    TTreeDragSource source;
    auto* widget = qobject_cast<QWidget*>(control);
    source.Items = dynamic_cast<IKXControlWithDBItems*>(widget);
    if (!source.Items)
        return source;
    source.IsCatalogueList = qobject_cast<TKXList*>(widget) != nullptr;
    source.IsThisTree = widget == this;
    const TCustomKXDocument* theirs = source.Items->GetDataSet();
    // Databases are compared, not documents, so two documents over one database are the same
    // catalogue. A missing document on either side counts as another catalogue.
    source.OtherCatalogue = !DataSet() || !theirs || &theirs->DataBase() != &DataSet()->DataBase();
    if (auto* tree = qobject_cast<TKXTreeView*>(widget))
        source.OnlyPlayLists = tree->PLOnlySelected();
    return source;
}

TKXTreeNode* TKXTreeView::DropTarget(const QDropEvent* event, TTreeDropMode& mode) const
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    mode = tdmOnto;
    if (!index.isValid())
        return nullptr;
    // The outer quarters of a row are beside the node, the middle is onto it.
    const QRect rect = visualRect(index);
    // QRect's bottom is the last pixel inside, hence the + 1 below. In a row of 20 pixels the
    // margin is 5: offsets 0 to 4 and 15 to 19 are beside the node, 5 to 14 onto it. Empty space
    // has returned null with the mode onto.
    const int margin = std::max(1, rect.height() / 4);
    if (at.y() < rect.top() + margin || at.y() >= rect.bottom() + 1 - margin)
        mode = tdmBeside;
    return NodeAt(index);
}

TTreeDropAnswer TKXTreeView::DropAnswer(const QDropEvent* event) const
{
    TTreeDropMode mode = tdmOnto;
    const TKXTreeNode* target = DropTarget(event, mode);
    const TTreeDragSource source = DragSource(event);
    // Files are looked for only when the source offers no records, so a drag from a tree or list
    // is not also taken as a file drop, though it carries files.
    const bool filesOffered = !source.Items && !ReadListMimeFiles(event->mimeData()).isEmpty();
    TTreeDropAnswer answer = TreeDragOver(source, target, mode, ShiftHeld(event), FTree.KXPageIndex(),
                                          bool(OnDropFiles), filesOffered);
    // The handler runs after the built-in rules. It is called on drag moves and once more at the
    // drop, because dropEvent asks for the answer again.
    if (OnDragOver)
        OnDragOver(const_cast<TKXTreeView*>(this), const_cast<QDropEvent*>(event), answer.Accept, answer.Move);
    return answer;
}

void TKXTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // The base class is not called, so the model's own drop flags play no part; entering and
    // moving use the same decision.
    dragMoveEvent(event);
}

bool TKXTreeView::TakeDrop(QDropEvent* event) const
{
    const TTreeDropAnswer answer = DropAnswer(event);
    if (!answer.Accept) {
        event->ignore();
        return false;
    }
    // The action set here is what the source's QDrag exec returns.
    event->setDropAction(answer.Move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    return true;
}

void TKXTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    TakeDrop(event);
}

void TKXTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void TKXTreeView::dropEvent(QDropEvent* event)
{
    // The answer is worked out afresh, since Shift or the node under the pointer may have changed
    // after the last move.
    if (!TakeDrop(event))
        return;
    TTreeDropMode mode = tdmOnto;
    TKXTreeNode* target = DropTarget(event, mode);
    const TTreeDragSource source = DragSource(event);
    // Qt's event code may not be left by an exception: a failed drop is told to the user.
    try {
        // Records need a target node and the same catalogue, while files need neither. An accepted
        // drop that fits neither branch reaches only OnDragDrop.
        if (source.Items && target && !source.OtherCatalogue) {
            DropRecords(event, source, target, mode);
        } else if (!source.Items && OnDropFiles) {
            const QStringList files = ReadListMimeFiles(event->mimeData());
            if (!files.isEmpty())
                OnDropFiles(this, files);
        }
    } catch (const EKXError& error) {
        // A failed drop is still reported to the handler, before the message is shown.
        if (OnDragDrop)
            OnDragDrop(this, event);
        ShowMessage(error.Message(), mtWarning);
        return;
    }
    if (OnDragDrop)
        OnDragDrop(this, event);
}

void TKXTreeView::DropRecords(QDropEvent* event, const TTreeDragSource& source, TKXTreeNode* target, TTreeDropMode mode)
{
    const bool shift = ShiftHeld(event);
    switch (target->Data.NodeType) {
    case kxtnDriveName:
    case kxtnFolder: {
        if (FTree.KXPageIndex() != 0 || !OnFolderDrop)
            return;
        QString path = GetNodeFilePath(target);
        if (path.isEmpty())
            return;
        if (!path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('\\');
        OnFolderDrop(this, path, source.Items->GetSelectedItems(), shift);
        return;
    }
    case kxtnPlayList:
        DropOnPlayList(source, target, mode, shift);
        return;
    case kxtnPlayListFolder:
        DropOnPlayListFolder(source, target, mode, shift);
        return;
    default:
        break;
    }
    if (!IsDropAssignableField(target->Data.NodeType) || !DataSet())
        return;
    std::unique_ptr<TKXDBUndoList> undo =
        AssignValuesAlongPath(DataSet()->DataBase(), FTree.Nodes(), target, source.Items->GetSelectedItems());
    // An empty undo list is dropped, so a drop that changed nothing adds no undo step. Otherwise
    // ownership of the list moves to the undo state.
    if (undo && undo->Count() > 0)
        AddCurStateToUndo(std::move(undo));
}

void TKXTreeView::DropOnPlayList(const TTreeDragSource& source, TKXTreeNode* target, TTreeDropMode mode, bool shift)
{
    // Stays null when the source is a tree, so a Shift drop from a tree deletes no rows.
    auto* list = source.IsCatalogueList ? static_cast<TKXList*>(source.Items->KXControl()) : nullptr;
    if (mode == tdmOnto) {
        const std::vector<TCustomDBPlayList*> dragged = source.Items->SelectedPlayLists();
        TCustomDBPlayList* playList = target->Data.PlayList;
        // A play list is not added to itself, even when it is just one of several being dragged.
        if (!playList || std::find(dragged.begin(), dragged.end(), playList) != dragged.end())
            return;
        const int before = playList->Count();
        playList->AddList(source.Items->GetSelectedItems(), window());
        // The rows leave their list only when they arrived: a cancelled duplicates question
        // or rows that were all duplicates keep them.
        if (shift && list && playList->Count() > before)
            list->DeleteSelection(true);
        return;
    }
    // Beside a play list the drop goes to the folder holding it. Records without Shift become a
    // new play list; dragged play lists are moved, with or without Shift. With Shift, a catalogue
    // list's rows become a new play list and leave their list only if one was made.
    const TKXTreeNode* folder = target->Parent();
    if (!shift && !source.OnlyPlayLists) {
        NewPlayListFor(folder, source.Items->GetSelectedItems());
        return;
    }
    if (source.OnlyPlayLists)
        MovePlayListsToFolder(folder, *source.Items);
    else if (list && NewPlayListFor(folder, list->GetSelectedItems()))
        list->DeleteSelection(true);
}

void TKXTreeView::DropOnPlayListFolder(const TTreeDragSource& source, TKXTreeNode* target, TTreeDropMode mode,
                                       bool shift)
{
    // Onto a folder means into it; beside it means into its parent.
    const TKXTreeNode* folder = mode == tdmOnto ? target : target->Parent();
    if (source.OnlyPlayLists) {
        MovePlayListsToFolder(folder, *source.Items);
        return;
    }
    auto* list = source.IsCatalogueList ? static_cast<TKXList*>(source.Items->KXControl()) : nullptr;
    // The order of the tests matters: the play list is made in any case, and the rows are deleted
    // only after that succeeded.
    if (NewPlayListFor(folder, source.Items->GetSelectedItems()) && shift && list)
        list->DeleteSelection(true);
}

bool TKXTreeView::NewPlayListFor(const TKXTreeNode* folderNode, const TDBFieldIDList& items)
{
    if (!OnGetNewPlayList)
        return false;
    TCustomDBIDList* made = nullptr;
    // The handler reports the new list through made. If it leaves null there, the callers keep the
    // source rows.
    OnGetNewPlayList(this, PlayListFolderPath(FTree.Nodes(), folderNode), QString(), items, made);
    return made != nullptr;
}

// --- hiding top-level nodes ---

void TKXTreeView::ShowTopLevel(const std::function<bool(const TKXTreeNode&)>& pass)
{
    // The view holds no copy of the filter; the model keeps it and answers TopLevelHidden.
    FModel->SetTopLevelFilter(pass);
}

bool TKXTreeView::TopLevelHidden(int row) const
{
    return FModel->TopLevelHidden(row);
}
