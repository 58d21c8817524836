#pragma once
// The catalogue's list of running background threads: what each does (a Russian text) and
// the thread. Threads register when they start and leave when they end; the catalogue waits,
// when it is destroyed, until the list is empty. Safe on any thread: a lock guards the list.

#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

class TKXBkThreadsList
{
public:
    void Add(const QString& text, const void* thread);
    void Remove(const void* thread);
    int Count() const;
    QStringList Texts() const;

private:
    mutable std::mutex FLock;
    std::vector<std::pair<QString, const void*>> FThreads;
};
