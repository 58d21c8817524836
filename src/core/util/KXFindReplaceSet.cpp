/*
 * Edits the ordered list of rules, refusing empty find patterns and indexes outside the list.
 */
#include "util/KXFindReplaceSet.h"

#include "util/KXError.h"

int TFindReplaceSet::Add(const QString& aOldPattern, const QString& aNewPattern, TFRExFlags aFlags)
{
    if (aOldPattern.isEmpty())
        throw EKXError(QStringLiteral("Текст поиска не может быть пустым."));
    FItems.push_back(std::make_unique<TFindReplaceParams>(TFindReplaceParams{aOldPattern, aNewPattern, aFlags}));
    return Count() - 1;
}

void TFindReplaceSet::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Index %1 out of Bounds").arg(index));
    // Later rules move down one index, but their records stay where they are, as only the owning
    // pointers shift.
    FItems.erase(FItems.begin() + index);
}
