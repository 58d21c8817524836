#pragma once
// TTreeUndoList: the undo steps of the value edits made from a catalogue tree (a drop that
// assigns values, an in-place edit). A step keeps the tree's state and the old values of the
// edit; undoing puts the values and the state back and keeps the values it replaced, so the
// step can be redone. Step 0 is a guard that is never undone; at most MaxSteps steps follow
// it, the oldest going first, and a new step drops the redo tail.
//
// Thread rules: main thread only.
#include "views/tree/TreeStateStorage.h"

#include "catalogue/KXDBUndoList.h"

#include <memory>
#include <vector>

class TBaseKXTree;

class TTreeUndoList
{
public:
    static constexpr int MaxSteps = 100;

    explicit TTreeUndoList(TBaseKXTree& tree);
    ~TTreeUndoList();
    TTreeUndoList(const TTreeUndoList&) = delete;
    TTreeUndoList& operator=(const TTreeUndoList&) = delete;

    // Takes the values over as a new step; nil or an empty list is left to the caller.
    void AddCurStateToUndo(std::unique_ptr<TKXDBUndoList> undoList);
    bool CanUndo() const { return Cursor > 0; }
    bool CanRedo() const { return Cursor < Count() - 1; }
    void DoUndo();
    void DoRedo();
    void Clear();
    int Count() const { return int(FSteps.size()); }
    const TKXDBUndoList& Values(int step) const { return *FSteps[size_t(step)].Values; }

    int Cursor = 0;

private:
    struct TStep
    {
        TTreeStateStorage State;
        std::unique_ptr<TKXDBUndoList> Values;
    };
    TStep Snapshot(std::unique_ptr<TKXDBUndoList> values) const;
    // The current values of step's entries, as the step that replaces it.
    TStep Reverse(const TStep& step) const;
    void Apply(TStep& step);

    TBaseKXTree& FTree;
    std::vector<TStep> FSteps;
};
