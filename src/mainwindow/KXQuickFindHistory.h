#pragma once
// The history of quick-find texts: most recent first, each text once, at most Limit entries
// (the oldest go). Filtered gives the entries that begin with a prefix, case-insensitively, in
// history order; an empty prefix gives them all.
//
// Thread rules: main thread only.

#include <QStringList>

class TKXQuickFindHistory
{
public:
    static constexpr int Limit = 40;

    const QStringList& Entries() const { return FEntries; }
    void SetEntries(const QStringList& entries);
    // The value moves to the top (or enters there).
    void Add(const QString& value);
    QStringList Filtered(const QString& prefix) const;

private:
    QStringList FEntries;
};
