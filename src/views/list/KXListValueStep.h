#pragma once
// How a catalogue list changes catalogue values as one undo step: the list's state is taken
// when the step begins, every value written records the field's text before it, and the step
// is pushed only when some value really changed. TCatalogueBatch keeps the writes in one
// batch of the catalogue (one change notification), closed also when a write raises.
//
// Thread rules: main thread only.

#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXDataBase.h"
#include "views/history/KXHistoryRecords.h"

#include <QString>

#include <exception>
#include <memory>

class TKXList;

class TCatalogueBatch
{
public:
    explicit TCatalogueBatch(TKXDataBase& db) : FDataBase(db), FUnwinding(std::uncaught_exceptions())
    {
        FDataBase.BeginUpdate();
    }
    ~TCatalogueBatch() noexcept(false);
    TCatalogueBatch(const TCatalogueBatch&) = delete;
    TCatalogueBatch& operator=(const TCatalogueBatch&) = delete;

private:
    TKXDataBase& FDataBase;
    int FUnwinding;
};

class TListValueStep
{
public:
    explicit TListValueStep(TKXList& list);
    TListValueStep(const TListValueStep&) = delete;
    TListValueStep& operator=(const TListValueStep&) = delete;

    TKXDBUndoList& Values() { return *FValues; }
    // Writes text into the field of the item when it differs from the field's text, recording
    // that text first; true when it wrote.
    bool Write(TFields field, TDBFieldID item, const QString& text);
    // The same for a caller that holds the field's text already.
    bool Write(TFields field, TDBFieldID item, const QString& oldText, const QString& text);
    // Pushes the step with its caption when a value was recorded; otherwise drops it.
    void Commit(const QString& caption);

private:
    TKXList& FList;
    TKXDataBase& FDataBase;
    std::unique_ptr<TPlayListHistoryData> FState;
    std::unique_ptr<TKXDBUndoList> FValues;
};
