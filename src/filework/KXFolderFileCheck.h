#pragma once
// TKXFolderFileCheck: whether the files of a run of items exist, the item paths in Windows
// form. Neighbours mostly share their folder, whose host path is looked up and opened once,
// so that each file costs the look-up of its own name only; any other path is looked up whole,
// as the file layer does it.
//
// Thread rules: an object serves one thread.

#include <QString>

class TKXFolderFileCheck
{
public:
    TKXFolderFileCheck() = default;
    ~TKXFolderFileCheck();
    TKXFolderFileCheck(const TKXFolderFileCheck&) = delete;
    TKXFolderFileCheck& operator=(const TKXFolderFileCheck&) = delete;

    bool Exists(const QString& path);
    // The folder of an item path with its backslash; empty for a bare name.
    static QStringView FolderOf(const QString& path)
    {
        return QStringView(path).left(path.lastIndexOf(QLatin1Char('\\')) + 1);
    }

private:
    QString FFolder;
    int FFolderHandle = -1; // the host folder, opened for look-ups only
};
