/*
 * Runs each catalogue item through the registry check, then announces the result in a single
 * broadcast.
 */
#include "filework/KXLetterCaseCheck.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"

void CheckStoredFileNamesCase(TKXDataBase& db, void* document, const std::function<void(int max, int position)>& progress)
{
    const int count = db.Count();
    for (int i = 0; i < count; ++i) {
        db.CheckFSRegistry(db.Items(i));
        if (i % 10 == 0 && progress)
            progress(count - 1, i);
    }
    db.Notify(kxnTreePagesReplaced, document);
    if (count > 0) {
        const TDBFieldID first = db.Items(0);
        // At 65535 the cast wraps to 0, and the next line takes 0 back to 65535.
        db.SetPlayCount(first, uint16_t(db.PlayCount(first) + 1));
        db.SetPlayCount(first, uint16_t(db.PlayCount(first) - 1));
    }
}
