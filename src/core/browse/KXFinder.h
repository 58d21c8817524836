#pragma once
// The quick search of the main window: one value sought in a set of fields with one of six
// matching modes (a string-only filter underneath), the items equal to one item in a field,
// and the items similar to one item (its artist as whole words in artists and titles).
// Every search keeps the order of the list it searches (nil: the whole catalogue) and runs
// inside the catalogue's BeginUpdate/EndUpdate.
//
// Thread rules: main thread.

#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TKXDataBase;

enum TFinderWorkMode : uint8_t { fmInclude, fmBeginer, fmNear, fmEq, fmRegExp, fmWholeWord };

// The artist prefixes FindSame ignores, lower-case; initially "the" and "dj". The main window
// keeps them in its settings.
extern QStringList ArtistIgnorPrefics;

class TKXFinder
{
public:
    explicit TKXFinder(TKXDataBase& parent) : FParent(parent) {}
    virtual ~TKXFinder() = default;

    const TFieldSet& FieldSet() const { return FFieldSet; }
    void SetFieldSet(const TFieldSet& fields) { FFieldSet = fields; }
    bool CaseSens() const { return FCaseSens; }
    void SetCaseSens(bool value) { FCaseSens = value; }
    // Raise EKXError for a stored mode outside 2 to 7 and a value outside the enumeration.
    TFinderWorkMode FindMode() const;
    void SetFindMode(int mode);

    // Raises EKXError for a regular expression that does not compile.
    virtual TDBFieldIDList Exec(const QString& value, const TDBFieldIDList* findIn);
    TDBFieldIDList FindEq(TDBFieldID itemID, TFields field, const TDBFieldIDList* findIn);
    TDBFieldIDList FindSame(TDBFieldID itemID, TFields field, const TDBFieldIDList* findIn);

    bool ReadFromReg(const QString& regKey);
    bool WriteToReg(const QString& regKey) const;

private:
    template <class TKeep> TDBFieldIDList Collect(const TDBFieldIDList* findIn, TKeep keep);

    TKXDataBase& FParent;
    TFieldSet FFieldSet;
    bool FCaseSens = false;
    int32_t FFindMode = 2; // the filter mode, 2 to 7 (a bad setting may hold any number)
};
