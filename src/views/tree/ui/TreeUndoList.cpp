/*
 * Moves a cursor over a list of steps, where the cursor stands on the last edit in force. An undo
 * or redo first captures the present values, then writes the stored ones, and puts the capture in
 * the used slot, so one slot serves both directions.
 */
#include "views/tree/ui/TreeUndoList.h"

#include "views/document/KXDataSet.h"
#include "views/tree/BaseKXTree.h"

#include "catalogue/KXDBUndoList.h"

TTreeUndoList::TTreeUndoList(TBaseKXTree& tree) : FTree(tree) {}

TTreeUndoList::~TTreeUndoList() = default;

TTreeUndoList::TStep TTreeUndoList::Snapshot(std::unique_ptr<TKXDBUndoList> values) const
{
    TStep step;
    step.State.Snapshot(FTree);
    step.Values = std::move(values);
    return step;
}

void TTreeUndoList::AddCurStateToUndo(std::unique_ptr<TKXDBUndoList> undoList)
{
    if (!undoList || undoList->Count() == 0)
        return;
    if (Cursor + 1 < Count())
        FSteps.erase(FSteps.begin() + Cursor + 1, FSteps.end());
    if (FSteps.empty()) {
        auto guard = std::make_unique<TKXDBUndoList>(undoList->Parent());
        guard->Assign(*undoList);
        FSteps.push_back(Snapshot(std::move(guard)));
    }
    // With the guard and 100 steps in place the count is 101, so step 0 goes and the old step 1
    // becomes the guard; the push brings the count back to 101.
    if (Count() > MaxSteps)
        FSteps.erase(FSteps.begin());
    FSteps.push_back(Snapshot(std::move(undoList)));
    Cursor = Count() - 1;
}

TTreeUndoList::TStep TTreeUndoList::Reverse(const TStep& step) const
{
    auto current = std::make_unique<TKXDBUndoList>(step.Values->Parent());
    current->AssignAndUpdateVal(*step.Values);
    return Snapshot(std::move(current));
}

void TTreeUndoList::Apply(TStep& step)
{
    step.Values->UpdateParent();
    step.State.UpdateTree(FTree, false);
}

void TTreeUndoList::DoUndo()
{
    if (!CanUndo())
        return;
    // Reversed before Apply, which overwrites the values to be captured.
    TStep redo = Reverse(FSteps[size_t(Cursor)]);
    Apply(FSteps[size_t(Cursor)]);
    FSteps[size_t(Cursor)] = std::move(redo);
    --Cursor;
}

void TTreeUndoList::DoRedo()
{
    if (!CanRedo())
        return;
    TStep undo = Reverse(FSteps[size_t(Cursor + 1)]);
    ++Cursor;
    Apply(FSteps[size_t(Cursor)]);
    FSteps[size_t(Cursor)] = std::move(undo);
}

void TTreeUndoList::Clear()
{
    FSteps.clear();
    Cursor = 0;
}
