#pragma once
// What the file-work dialogs need of the catalogue document: its catalogue, its rename
// templates (edited by the rename frame and stored with the catalogue file) and its player,
// which a move of the playing file pauses. The main window fills one from its document.
//
// Thread rules: main thread only.

#include <QStringList>

class TKXDataBase;
class TKXPlayerServices;

struct TKXFileWorkDocument
{
    TKXDataBase* DataBase = nullptr;
    QStringList* RenamePaterns = nullptr; // nil: the dialogs keep their own list
    TKXPlayerServices* Player = nullptr;          // nil: nothing is paused
};
