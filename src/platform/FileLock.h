#pragma once
// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime. It
// serialises writers across processes and across separate objects in one process (each
// object opens the file itself). The lock file also carries a change counter that writers
// bump, so a writer can tell that someone else replaced the guarded file since it last
// looked, however quickly that happened.
//
// Thread rules: one object per thread; blocking.

#include <QString>

#include <cstdint>

class TFileLock {
public:
    explicit TFileLock(const QString& lockFileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool Locked() const { return FHandle >= 0; }
    QString Error() const { return FError; }

    uint64_t Counter() const;
    void BumpCounter();

private:
    int FHandle = -1;
    QString FError;
};
