#pragma once
// The bottom panel's page "Лирика": shows and edits the lyrics of the followed item
// (LirMonitorItem). Edits are stored only by "Сохранить", "Открыть" or "Сохранить как";
// following another item discards them.
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"

#include <QWidget>

class QAction;
class QLabel;
class QTextEdit;
class TKXDataBase;

class TKXLyricsPage : public QWidget
{
    Q_OBJECT
public:
    TKXLyricsPage(TKXDataBase& dataBase, QWidget* parent = nullptr);

    TDBFieldID LirMonitorItem() const { return FItem; }
    void SetLirMonitorItem(TDBFieldID id);
    // Stores the memo's text as the item's lyrics (a recorded change).
    void LirSaveClick();
    // Loads a text file into the memo and stores it; writes the memo to a file and stores
    // it. A file that cannot be read or written changes nothing and answers false.
    bool OpenFile(const QString& path);
    bool SaveFile(const QString& path);
    void UpdateActions();
    // "Открыть" (save false) and "Сохранить как": asks for the file; a failure is told.
    void AskAndOpen(bool save);

    QTextEdit* Memo() const { return FMemo; }
    QLabel* Caption() const { return FCaption; }
    QAction* LirSave() const { return FSave; }
    QAction* LirOpenFile() const { return FOpen; }
    QAction* LirSaveFile() const { return FSaveFile; }
    QAction* LirCut() const { return FCut; }
    QAction* LirCopy() const { return FCopy; }
    QAction* LirPaste() const { return FPaste; }

private:
    TKXDataBase& FDataBase;
    TDBFieldID FItem = nullptr;
    QTextEdit* FMemo = nullptr;
    QLabel* FCaption = nullptr;
    QAction *FSave = nullptr, *FOpen = nullptr, *FSaveFile = nullptr;
    QAction *FCut = nullptr, *FCopy = nullptr, *FPaste = nullptr;
    bool FLoading = false;
};
