#pragma once
// The bottom panel's page "Проводник": a folder tree beside a folder view of this machine's
// files. Catalogue items dragged from the program's lists and trees onto a folder (or onto
// the shown folder's empty space) open the move/copy dialog with that folder as destination;
// a file or anything dragged from elsewhere is refused.
//
// Thread rules: main thread only.

#include "mainwindow/KXExplorerDrop.h"

#include <QSplitter>

#include <functional>

class IKXControlWithDBItems;
class QAbstractItemView;
class QFileSystemModel;
class QTreeView;

class TKXExplorerPage : public QSplitter
{
    Q_OBJECT
public:
    explicit TKXExplorerPage(QWidget* parent = nullptr);

    QTreeView* FolderTree() const { return FTree; }
    QTreeView* FolderView() const { return FView; }
    QString ShownFolder() const;
    void ShowFolder(const QString& hostPath);

    // The drop of a catalogue control's selected items on a folder (host path); opens the
    // move/copy dialog unless replaced.
    std::function<void(IKXControlWithDBItems& source, const QString& folder, TKXExplorerDropMode mode)> OnDropItems;

    // The folder a drop at pos of the view lands on; empty when it lands on a file.
    QString DropFolder(QAbstractItemView* view, const QPoint& pos) const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QAbstractItemView* ViewOf(QObject* viewport) const;

    QFileSystemModel* FFolders = nullptr;
    QFileSystemModel* FFiles = nullptr;
    QTreeView* FTree = nullptr;
    QTreeView* FView = nullptr;
};

// The catalogue control that started the current drag, when one did.
IKXControlWithDBItems* CatalogueDragSource();
