#pragma once
// Removes files to the Recycle Bin (the desktop's trash) in the background. The thread keeps
// its own copy of the paths, registers in its catalogue's background-thread list as
// "Удаление файлов", starts at once, stops at the first file it cannot remove, and frees
// itself when it ends. It touches the catalogue only through that list, whose emptiness the
// catalogue waits for before it goes.

#include <QStringList>

class TKXDataBase;

class TFileRemoveThread
{
public:
    static void Start(TKXDataBase& parent, const QStringList& fileList);

private:
    TFileRemoveThread(TKXDataBase& parent, const QStringList& fileList);
    void Execute();

    TKXDataBase& FParent;
    const QStringList FFileList;
};
