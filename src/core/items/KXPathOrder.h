#pragma once
// The order of the catalogue's main table: stored paths compared ordinally after case
// folding, so "C:\Music\a.mp3" and "c:\MUSIC\A.MP3" name the same item. Every search of the
// table and every sort of it uses these functions, so finding and sorting never disagree.
// Characters of the basic multilingual plane are folded; characters beyond it compare as
// they are. Pure functions: safe on any thread.

#include <QString>
#include <QVarLengthArray>
#include <QStringView>

#include <cstdint>

QString FoldPath(QStringView path);

// The folded path in a caller's buffer: searches fold their key without a heap allocation.
using TFoldedKey = QVarLengthArray<char16_t, 320>;
QStringView FoldPathInto(QStringView path, TFoldedKey& buffer);

// Sign of the comparison of two paths in table order.
int ComparePathsWOCase(QStringView a, QStringView b);

// The same, with the first path already folded (a search folds its key once).
int CompareFoldedToPath(QStringView folded, QStringView path);
// The same, also giving the length of their common start.
int CompareFoldedToPath(QStringView folded, QStringView path, qsizetype& alike);

// Length of the common start of a folded path and a path, in table order's terms.
qsizetype CommonFoldedPrefix(QStringView folded, QStringView path);

// The same for two paths neither of which is folded.
qsizetype CommonPathPrefix(QStringView a, QStringView b);

// Three folded units of path from position at, each one more than itself in 17 bits of the low
// 51, so that comparing two prints compares those units in table order and a missing unit
// (zero) sorts below every unit, the nul among them: prints that differ tell exactly where.
constexpr int PathPrintUnits = 3;
constexpr int PathPrintUnitBits = 17;
uint64_t PathPrint(QStringView path, qsizetype at);
// The same for a path folded already.
uint64_t FoldedPathPrint(QStringView folded, qsizetype at);
