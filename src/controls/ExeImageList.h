#pragma once
// Icons taken from program files, for the shell icon list. Here a program's icons are those
// its desktop shows for it: a desktop entry's Icon, the icon of the desktop entry that starts
// the program, or the images of an icon file (".ico" holds several; other pictures one).
// Each icon is taken once per key FILE:N (the file after environment expansion, upper case,
// and the icon number) and keeps its index.
// IconIndexOf: any thread; drawing: main thread.

#include "controls/KXImageList.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

class TExeImageList : public TKXImageList
{
    Q_OBJECT
public:
    explicit TExeImageList(int size, QObject* parent = nullptr);

    int Width() const override { return FSize; }
    int Height() const override { return FSize; }
    int Count() const override;
    void SetIconSize(int size) { FSize = size; }

    // The list index of icon number index of the file, -1 when it has no such icon.
    int IconIndexOf(const QString& fileName, int index);

    // Disabled icons are drawn greyed by the style.
    void Draw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const override;
    QIcon Icon(int index) const override;

private:
    // An icon of the theme by name, or a picture read from a file.
    struct TIconSource {
        QString ThemeName;
        QImage Image;
    };

    std::optional<TIconSource> TakeIcon(const QString& hostPath, int index) const;

    int FSize;
    mutable QMutex FLock;
    QHash<QString, int> FIndexCashe;
    QList<TIconSource> FIcons;
};

// The Icon value of the desktop entry that starts the program at hostPath (its Exec names the
// program by path or, through the search path, by name); empty when none does.
QString DesktopIconOfProgram(const QString& hostPath);
// The Icon value of a desktop entry file; empty when it has none.
QString DesktopEntryIcon(const QString& desktopFile);
