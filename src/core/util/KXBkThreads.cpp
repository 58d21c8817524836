/*
 * Keeps the entries in the order they were added, taking the lock in each method, so a count or a
 * list of texts is a snapshot that may be outdated once returned.
 */
#include "util/KXBkThreads.h"

#include <algorithm>

void TKXBkThreadsList::Add(const QString& text, const void* thread)
{
    std::lock_guard<std::mutex> lock(FLock);
    FThreads.emplace_back(text, thread);
}

void TKXBkThreadsList::Remove(const void* thread)
{
    std::lock_guard<std::mutex> lock(FLock);
    const auto it = std::find_if(FThreads.begin(), FThreads.end(),
                                 [thread](const auto& entry) { return entry.second == thread; });
    // A thread that is not listed is ignored; one added twice loses only its earlier entry.
    if (it != FThreads.end())
        FThreads.erase(it);
}

int TKXBkThreadsList::Count() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return int(FThreads.size());
}

QStringList TKXBkThreadsList::Texts() const
{
    std::lock_guard<std::mutex> lock(FLock);
    QStringList texts;
    for (const auto& entry : FThreads)
        texts << entry.first;
    return texts;
}
