/*
 * Keeps the recent search texts in one string list that Add alone orders, frees of repeats and
 * trims.
 */
#include "mainwindow/KXQuickFindHistory.h"

void TKXQuickFindHistory::SetEntries(const QStringList& entries)
{
    FEntries.clear();
    // Goes from oldest to newest because Add prepends: a, b, a ends as a, b.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        Add(*it);
}

void TKXQuickFindHistory::Add(const QString& value)
{
    if (value.isEmpty())
        return;
    FEntries.removeAll(value);
    FEntries.prepend(value);
    while (FEntries.size() > Limit)
        FEntries.removeLast();
}

QStringList TKXQuickFindHistory::Filtered(const QString& prefix) const
{
    QStringList result;
    for (const QString& entry : FEntries)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            result << entry;
    return result;
}
