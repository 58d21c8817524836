/*
 * Supplies the pieces a command test needs: a document, songs to put into its database, and a
 * control that reports a selection and counts calls. A test usually creates the document, adds
 * songs, copies the returned ids into TFakeControl and triggers a menu item found with ItemNamed.
 */
#pragma once
// A catalogue document with songs and a control that shows catalogue items without being a
// list or a tree, for the command tests.

#include "catalogue/KXDataBase.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXControlWithDBItems.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

// The first item with the caption, looked for through the submenus too.
inline QAction* ItemNamed(QMenu* menu, const QString& caption)
{
    for (QAction* item : menu->actions()) {
        // The caption must match exactly, including any mnemonic sign. An item with a submenu is
        // compared itself before its contents are searched.
        if (item->text() == caption)
            return item;
        if (item->menu())
            if (QAction* inside = ItemNamed(item->menu(), caption))
                return inside;
    }
    return nullptr;
}

inline std::unique_ptr<TKXDataSet> NewCommandsDocument(const QTemporaryDir& dir)
{
    // QTemporaryDir removes its folder when it is destroyed, so dir should outlive the document
    // that was given a path inside it.
    return std::make_unique<TKXDataSet>(dir.filePath(QStringLiteral("plugin-init")));
}

inline TDBFieldIDList AddSongs(TKXDataBase& db, const std::vector<std::pair<QString, QString>>& songs)
{
    TDBFieldIDList ids;
    TKXMultiQueryParam query;
    // The whole batch is one update of the database; EndUpdate must follow or the update stays
    // open.
    db.BeginUpdate();
    for (size_t i = 0; i < songs.size(); ++i) {
        // The path is built from both names, so Кино and Осень give C:\Музыка\Кино - Осень.mp3.
        // The ids come back in the order of songs.
        const TDBFieldID id = db.AddFile(QStringLiteral("C:\\Музыка\\%1 - %2.mp3").arg(songs[i].first, songs[i].second), query);
        db.SetArtist(id, songs[i].first);
        db.SetTitle(id, songs[i].second);
        ids.push_back(id);
    }
    db.EndUpdate();
    return ids;
}

// Answers with what a test set and counts the clipboard and undo calls made on it.
class TFakeControl final : public QWidget, public IKXControlWithDBItems
{
public:
    explicit TFakeControl(TCustomKXDocument* document, QWidget* parent = nullptr) : QWidget(parent), Document(document)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    TCustomKXDocument* Document;
    // Two independent lists: selecting an item does not add it to All, so a test that needs both
    // must fill both.
    TDBFieldIDList Selected, All;
    bool CanUndo = false;
    int Undos = 0, Redos = 0, Copies = 0, Cuts = 0, Pastes = 0;

    TDBFieldIDList GetSelectedItems() const override { return Selected; }
    // The first selected item doubles as the focused one; with no selection there is none.
    TDBFieldID GetFocusedID() const override { return Selected.empty() ? nullptr : Selected.front(); }
    int GetSelCount() const override { return int(Selected.size()); }
    int GetItemsCount() const override { return int(All.size()); }
    TDBFieldIDList AllStoredItems() const override { return All; }
    bool ControlElIsMultiBaseEl() const override { return true; }
    QWidget* KXControl() override { return this; }
    TCustomKXDocument* GetDataSet() const override { return Document; }
    bool cbCanCrop() const override { return false; }
    // Copying follows the selection, while cropping, pasting and redoing are refused throughout.
    // The counters still go up if such a call is made anyway, which lets a test notice it.
    bool cbCanCopy() const override { return !Selected.empty(); }
    bool cbCanPaste() const override { return false; }
    void cbCopy() override { ++Copies; }
    void cbCut() override { ++Cuts; }
    void cbPaste() override { ++Pastes; }
    // Set by the test and left unchanged by cbUndo, so undo remains available after a call.
    bool cbCanUndo() const override { return CanUndo; }
    bool cbCanRedo() const override { return false; }
    void cbUndo() override { ++Undos; }
    void cbRedo() override { ++Redos; }
    std::vector<TCustomDBPlayList*> PlayLists;
    std::vector<TCustomDBPlayList*> SelectedPlayLists() const override { return PlayLists; }
};
