/*
 * Records catalogue writes as one undo step of a list and closes update batches. The step captures
 * the list's state on construction, so it must be created before the first write; Commit then
 * hands that state and the old values to the undo list.
 */
#include "views/list/KXListValueStep.h"

#include "views/list/KXList.h"

#include <exception>

TCatalogueBatch::~TCatalogueBatch() noexcept(false)
{
    // An unchanged count means the scope ended normally and an error from EndUpdate may propagate.
    // During unwinding a second exception would terminate the program, so it is swallowed.
    if (std::uncaught_exceptions() == FUnwinding) {
        FDataBase.EndUpdate();
        return;
    }
    try {
        FDataBase.EndUpdate();
    } catch (...) {
    }
}

TListValueStep::TListValueStep(TKXList& list)
    : FList(list), FDataBase(*list.DataBase()), FState(std::make_unique<TPlayListHistoryData>()),
      FValues(std::make_unique<TKXDBUndoList>(*list.DataBase()))
{
    FList.SaveCurStateTo(*FState, false, false);
}

bool TListValueStep::Write(TFields field, TDBFieldID item, const QString& text)
{
    return item && Write(field, item, FDataBase.FieldAsString(field, item, false), text);
}

bool TListValueStep::Write(TFields field, TDBFieldID item, const QString& oldText, const QString& text)
{
    if (!item || oldText == text)
        return false;
    FValues->Add(field, oldText, item);
    FDataBase.ChangeFieldValue(field, item, text);
    return true;
}

void TListValueStep::Commit(const QString& caption)
{
    // The null test makes a second Commit do nothing, since the first one moves FValues away;
    // Write and Values must not be used after that.
    if (!FValues || FValues->Count() == 0)
        return;
    FState->Action = caption;
    FState->DBDataUndo = std::move(FValues);
    TPlayListHistory& undo = FList.PlayListUndo();
    undo.SetCurItem(std::move(FState));
    undo.Add();
}
