#pragma once
// The pipeline that the rename frame and the move/copy dialog apply to every name they build:
// optional transliteration to Latin, a letter-case function, then find/replace pairs in order.
//
// A pair's text form, one pair a line (the form the user edits and the dialogs store):
//   'find' = 'replacement'     case-sensitive
//   "find" = "replacement"     ignoring case
//   find = replacement         case-sensitive; both sides trimmed
// A quoted find text writes its own quote doubled ('it''s' = 'x' finds it's) and may hold "=".
// A line that is not of that form but opens with a quote splits at the first "=" outside the
// quotes, the find text lying between the opening quote and the last quote before that "=".
// A replacement wrapped in a pair of equal quotes (either kind) loses them. A line whose find
// text is empty holds no pair: an empty text would match everywhere. Every pair written by
// GetStrItem reads back as the same pair.
//
// Thread rules: one object, one thread at a time.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

struct TFindReplaceListItem
{
    QString FStr;          // the text to find, never empty
    QString RStr;          // its replacement
    bool CaseSens = true;  // false: the search ignores case
};
using PFindReplaceListItem = TFindReplaceListItem*;

class TFindReplaceList
{
public:
    // Parses one line of the text form and appends its pair; false (nothing added) when the
    // line holds none.
    bool AddString(const QString& s);
    // Clears the list and adds every line; the index of the first line that held no pair, or
    // -1 (later lines are still added).
    int SetItems(const QStringList& strings);
    // strings receives the text form of every pair.
    void GetItems(QStringList& strings) const;
    QString GetStrItem(int index) const;

    int Count() const { return int(FItems.size()); }
    const TFindReplaceListItem& Items(int index) const { return FItems.at(size_t(index)); }
    void Delete(int index);
    void Clear() { FItems.clear(); }

private:
    std::vector<TFindReplaceListItem> FItems;
};

// Stored by callers as its ordinal.
enum TStringProcessorFnc : uint8_t { spfNull, spfUpCase, spfLoCase, spfUpFirst, spfUpAllFirst, spfSmartCase };

// The display names of the functions, in their order (the rename frame's case box).
const QStringList& StringProcessorFncNames();

class TStringProcessor
{
public:
    using TSampleStrFnc = std::function<QString(const QString&)>;

    TStringProcessor();

    TStringProcessorFnc StrFunction() const { return UsedFnc; }
    // Raises EKXError for a value outside the enumeration; the processor stays as it was.
    void SetStrFunction(TStringProcessorFnc value);
    bool DoTransliteration() const { return FDoTransliteration; }
    void SetDoTransliteration(bool value) { FDoTransliteration = value; }
    TFindReplaceList& FRList() { return FFRList; }
    const TFindReplaceList& FRList() const { return FFRList; }

    // Raises EKXError naming the pair when the pairs would grow the text past the bound of
    // KXTextGrowth.h.
    QString GetProcessedString(const QString& s) const;

private:
    TStringProcessorFnc UsedFnc = spfNull;
    TSampleStrFnc FStrFunction;
    bool FDoTransliteration = false;
    TFindReplaceList FFRList;
};
