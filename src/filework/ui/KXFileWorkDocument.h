#pragma once
// What the file-work dialogs need of the catalogue document: its catalogue, its rename
// templates (edited by the rename frame and stored with the catalogue file), its player,
// which a move of the playing file pauses, and its tree pages. The main window fills one
// from its document.
//
// Thread rules: main thread only.

#include <QStringList>

class TCustomKXDocument;
class TKXDataBase;
class TKXPlayerServices;

struct TKXFileWorkDocument
{
    TKXDataBase* DataBase = nullptr;
    QStringList* RenamePaterns = nullptr; // nil: the dialogs keep their own list
    TKXPlayerServices* Player = nullptr;          // nil: nothing is paused
    // The document whose tree pages the move/copy dialog may group by; nil: only the smart
    // grouping is offered.
    TCustomKXDocument* Document = nullptr;
};
