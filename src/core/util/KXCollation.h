#pragma once
// The locale order of the catalogue's texts: the collation of the default locale (ICU), with
// case or without it. Comparing two texts and comparing their sort keys byte by byte give the
// same order, so a sort can prepare each text once and compare plain bytes.
//
// Thread rules: any thread; each thread opens its own collators on first use, for the locale
// that is the default at that moment.

#include <QStringView>

#include <cstdint>
#include <vector>

// Sign of the comparison of a and b.
int CollateTexts(QStringView a, QStringView b, bool caseSens);

// Appends the sort key of text to out (without ICU's terminating zero byte).
void AppendCollationKey(QStringView text, bool caseSens, std::vector<uint8_t>& out);
