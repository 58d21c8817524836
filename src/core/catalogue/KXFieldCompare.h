#pragma once
// How two catalogue items compare and when they count as equal, field by field: the functions
// that TKXDataBase::GetCompareFnc and GetEqFnc hand out, and the text comparisons under them.
//
// A comparison returns a number whose sign alone counts (negative: the first item sorts
// first). The functions hold no state of their own beyond the catalogue they read, never
// overflow (sizes of 2 GB and more keep their sign) and are antisymmetric. Dates and
// durations compare by their rounded difference, so near values count as equal: such a
// comparison is not transitive, which the catalogue's quicksort tolerates.
//
// Thread rules: a function may be called from any thread that may read the items (the main
// thread, or a worker under the catalogue's read lock). Each thread gets its own collators.

#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include "items/KXItemRecord.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

class TKXDataBase;

using TFieldEqFunction = std::function<bool(TDBFieldID, TDBFieldID)>;

enum TKXTextCompare : uint8_t {
    tcOrdinal,      // code unit by code unit
    tcAsciiFolded,  // ordinal after folding a..z to upper case (other letters keep their case)
    tcLocale,       // the collation of the default locale, with case
    tcLocaleWOCase, // the same collation ignoring case
};

// CaseSens and UseLangLocale choose one of the four.
TKXTextCompare TextCompareKind(bool useLangLocale, bool caseSens);
int CompareTexts(QStringView a, QStringView b, TKXTextCompare kind);
// Both texts upper-cased, then compared exactly.
bool UpperCasedEqual(QStringView a, QStringView b);
// The texts put into upper case as the filters and equalities compare them.
QString UpperCased(const QString& s);
// The same into buffer, which a caller keeps from text to text: no allocation once it is long
// enough. The view stands for UpperCased(s) until buffer changes.
QStringView UpperCasedInto(QStringView s, QString& buffer);

// The value one item is compared by for one field.
struct TFieldSortKey
{
    int64_t Number = 0; // numbers, flags, dictionary positions
    double Real = 0;    // dates and durations
    QString Text;
};

// An item's key as a sort holds it: 8 bytes of value (a number, a date's bits, or the first
// bytes of a text key) and, for texts, the whole key as bytes whose memcmp order is the
// comparison's order. Key points into an arena the sort keeps (KeyOffset until it is fixed).
struct TSortEntry
{
    uint64_t Value = 0;
    const uint8_t* Key = nullptr;
    uint32_t KeyOffset = 0;
    uint32_t KeyLength = 0;
    TDBFieldID ID = nullptr;
};

// Appends the bytes of text in the order of kind and sets entry's Value, KeyOffset and
// KeyLength; CompareTextEntries orders two such entries (their Key set).
void MakeTextEntry(QStringView text, TKXTextCompare kind, TSortEntry& entry, std::vector<uint8_t>& arena);
int CompareTextEntries(const TSortEntry& a, const TSortEntry& b);

// The comparison of one field (the table behind GetCompareFnc).
class TFieldKeyOrder
{
public:
    // Raises EKXError for fkxCUEShift and fkxNull (and codes that name no field).
    TFieldKeyOrder(const TKXDataBase& db, TFields field, bool useLangLocale, bool caseSens);
    void MakeKey(TDBFieldID id, TFieldSortKey& key) const;
    int Compare(const TFieldSortKey& a, const TFieldSortKey& b) const;
    int Compare(TDBFieldID a, TDBFieldID b) const;
    // The sorting form: comparing two entries gives what comparing the two items gives.
    void MakeSortEntry(TDBFieldID id, TSortEntry& entry, std::vector<uint8_t>& arena) const;
    int CompareEntries(const TSortEntry& a, const TSortEntry& b) const;

private:
    enum TSource : uint8_t { srcNumber, srcDate, srcRank, srcListed, srcString, srcDerived, srcExtra, srcSerial };
    enum TKeyKind : uint8_t { kkNumber, kkRounded, kkRoundedReversed, kkExact, kkTextReversed, kkText };

    const TKXDataBase& FDB;
    TFields FField;
    TSource FSource = srcNumber;
    TKeyKind FKind = kkNumber;
    TKXTextCompare FText = tcOrdinal;
    TKXDictionaryKind FListed = dkGenres;
    TDynString FString = dsTitle;
};

// Raise EKXError for fkxCUEShift and fkxNull (and codes that name no field).
TFieldCompareFunction FieldCompareFunction(const TKXDataBase& db, TFields field, bool useLangLocale,
                                           bool caseSens);
TFieldEqFunction FieldEqFunction(const TKXDataBase& db, TFields field, bool caseSens);
