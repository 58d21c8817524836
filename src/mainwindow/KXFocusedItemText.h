#pragma once
// The texts of the info bar and of the lyrics page for the followed catalogue item, without
// widgets. A nil item gives the empty state: the caption "Лирика", nothing else.
//
// Thread rules: main thread (reads the catalogue).

#include "items/KXIDLists.h"

#include <QString>

class TKXDataBase;

struct TKXFocusedItemText
{
    QString LyricsCaption = QStringLiteral("Лирика");
    QString Lyrics;
    QString Title;
    QString Artist, Album, Genre, Date;
    QString FileInfo;
    QString PlayCount;
    QString FilePath;
    int Rate = 0;
    bool HasItem = false;
};

TKXFocusedItemText FocusedItemText(const TKXDataBase& dataBase, TDBFieldID id);
