#pragma once
// The dictionaries' order told from where two values first differ, without the collation,
// wherever that is exact. The Russian collation compares whole strings by the primary weights
// of their characters first; where two values first differ in two letters (or digits, spaces,
// punctuation) of different primary weight, that difference decides and nothing after it
// counts. That holds for the characters that map to one collation element of their own, take
// part in no contraction with a neighbour of their kind and are not ignorable: ASCII and
// Cyrillic ones, as the collator itself says when the table is built. Everything else (case-only
// differences, ё and е, combining marks, surrogates, characters outside those ranges, a
// difference next to any of them) is left to the collator.
//
// The table takes the collator several milliseconds to work out, so it is built once, when a
// caller with enough values ahead asks for it (the load of a large catalogue, beside its
// other work); until it is there every order is left to the collator.
//
// Thread rules: any thread.

#include <QStringView>

constexpr int KXOrderUnknown = 2;

// Builds the table unless it is there (once per process; callers meanwhile wait for it).
// Raises nothing: a table that cannot be built leaves every order to the collator.
void PrepareQuickDictionaryOrder();

// Whether the table is there (the quick order then tells most orders).
bool QuickDictionaryOrderReady();

// -1, 0 or 1 as the collation orders a and b (0 only for equal strings), or KXOrderUnknown
// (always, before the table is prepared).
int QuickDictionaryOrder(QStringView a, QStringView b);

// The order by the collator alone: the Russian collation, case-sensitive, and ordinal order
// between values it calls equal (sign only).
int CollateDictionaryValues(QStringView a, QStringView b);
