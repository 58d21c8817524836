#pragma once
// The order of the catalogue's main table: stored paths compared ordinally after case
// folding, so "C:\Music\a.mp3" and "c:\MUSIC\A.MP3" name the same item. Every search of the
// table and every sort of it uses these functions, so finding and sorting never disagree.
// Characters of the basic multilingual plane are folded; characters beyond it compare as
// they are. Pure functions: safe on any thread.

#include <QString>
#include <QStringView>

QString FoldPath(QStringView path);

// Sign of the comparison of two paths in table order.
int ComparePathsWOCase(QStringView a, QStringView b);

// The same, with the first path already folded (a search folds its key once).
int CompareFoldedToPath(QStringView folded, QStringView path);
