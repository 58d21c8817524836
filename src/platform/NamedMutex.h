#pragma once
// A named lock shared by the user's processes, in place of a named mutex: the first object to
// take a name holds it until it is destroyed or its process ends (also by a crash); every later
// one, in this or another process, learns that the name is taken. Taking the name is one atomic
// step (flock on a file in the user's runtime folder), so two starts at the same moment never
// both become the first.
//
// Thread rules: one object per thread.

#include <QString>

class TNamedMutex {
public:
    explicit TNamedMutex(const QString& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    // True when this object holds the name.
    bool Owned() const { return FHandle >= 0; }
    // Set when the lock could not even be tried (no runtime folder, no lock file).
    QString Error() const { return FError; }
    void Release();

private:
    int FHandle = -1;
    QString FError;
};
