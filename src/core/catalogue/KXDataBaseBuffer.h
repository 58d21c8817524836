#pragma once
// TKXDataBaseBuffer: a private catalogue holding copies of chosen items of a parent catalogue,
// each linked to its parent item. Tag runs and editors change the copies freely (the parent
// and its views see nothing) and then copy the results back in one batch (UpdateParent), or
// copy items or chosen fields again from the parents (UpdateFromParent).
//
// The buffer's item i and ParentLink entry i correspond one to one, in the parent's catalogue
// order, each parent item once. A parent item deleted after the buffer was made turns its link
// into nil, and that item is skipped by every copy in either direction. An item whose copy
// fails is skipped (when filling the buffer it is dropped); nothing is reported.
//
// Writing back keeps every parent item at its place in the parent's main table; a buffered
// path that differs moves its parent item to its sorted place as a path change would.
//
// Thread rules: a worker may create, fill and edit a buffer while the parent stays on the main
// thread (creating it reads the parent: hold its read lock); UpdateParent runs on the main
// thread, which alone changes the parent.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDBIDLists.h"

#include <memory>

class TKXDataBaseBuffer : public TKXDataBase
{
public:
    TKXDataBaseBuffer(TKXDataBase& aParent, const TDBFieldIDList& items);
    ~TKXDataBaseBuffer() override;

    TKXDataBase& Parent() const { return FParent; }
    // Entry i: the parent item of the buffer's item i, nil once that was deleted.
    TCustomDBIDList& ParentLink() { return *FParentLink; }

    void UpdateParent();
    void UpdateFromParent();
    void UpdateFromParent(const TDBFieldIDList& aItems); // buffer items; others are ignored
    // Only the given fields, through their texts.
    void UpdateFromParent(const TDBFieldIDList& aItems, const TFieldSet& fields);

    // The buffer's own name for the disc, else the parent's.
    QString DiskName(uint32_t diskSN) override;

    // Gives target (an item of targetDataBase) every value of source (of sourceDataBase) but
    // its existence mark, its transient marks and its position; dictionary values go through
    // the target's setters. Nothing when either item is nil.
    virtual void CopyItemToParent(TKXDataBase& sourceDataBase, TKXDataBase& targetDataBase, TDBFieldID target,
                                  TDBFieldID source);

private:
    template <class TStep> void ForEachLinked(const TDBFieldIDList& bufferItems, TStep step);
    static void CopyFixedPart(TKXDataBase& targetDataBase, TDBFieldID target, TDBFieldID source);

    TKXDataBase& FParent;
    std::unique_ptr<TDBIDList> FParentLink;
};
