#pragma once
// Shell icons for paths: the icon a file manager shows for a file, folder, drive or special
// folder, taken from the icon theme through the MIME database, and the icons of program
// files (a path, ":" and an icon number) from the owned TExeImageList at
// ExeIndexBase + its index. Indexes of the shell icons are shared by every list of the
// process and stay valid; each path's index is cached.
//
// IconSet isToolbar shows the standard toolbar pictures (cut, copy, paste, undo, redo,
// delete, new, open, save, print preview, properties, help, find, replace, print; then the
// view and the history pictures) at fixed indexes instead.
//
// ImageIndexOf: any thread (it only reads the MIME database and the file system); drawing and
// the set and size: main thread.

#include "controls/ExeImageList.h"
#include "controls/KXImageList.h"

#include <QHash>
#include <QString>

enum TIconSet { isSystem, isToolbar };
enum TIconSize { isSmallIcons, isLargeIcons };

class TSysImageList : public TKXImageList
{
    Q_OBJECT
public:
    static constexpr int ExeIndexBase = 4000000;

    explicit TSysImageList(QObject* parent = nullptr);

    TIconSet IconSet() const { return FIconSet; }
    void SetIconSet(TIconSet set);
    TIconSize IconSize() const { return FIconSize; }
    void SetIconSize(TIconSize size);

    int Width() const override;
    int Height() const override { return Width(); }
    int Count() const override;

    // -1 for an empty path; 0 (a plain document) for anything the shell cannot name.
    int ImageIndexOf(const QString& path, bool openIcon);
    // The theme icon names an index stands for, best first (for the shell icons).
    static QStringList IconNamesOf(int index);

    void Draw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const override;
    QIcon Icon(int index) const override;

    TExeImageList& ExeImageList() { return FExeImageList; }

private:
    TIconSet FIconSet = isSystem;
    TIconSize FIconSize = isSmallIcons;
    TExeImageList FExeImageList;
    mutable QHash<int, QIcon> FIcons; // realised icons of the current set, main thread
};

