#pragma once
// TDeadViewerDlg: the result window of a run, for items with dead links (kind 0) or for the
// files a run added (kind 1): a list of the items with their statistics in the caption and the
// status bar, a button that shows them in a new page tab of the main window, and for dead
// links a button that removes them from the catalogue and a check box that makes later dead
// links go without asking (the main window's "AutoDeleteDeadOnUpdate").
//
// ShowDeadLinks and ShowAddedFiles choose between this window, a page tab and the automatic
// removal. Thread rules: main thread only.

#include "items/KXIDLists.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QTreeView;
class QToolButton;
class TKXDataBase;
class TKXItemListModel;

enum TDeadViewerKind : uint8_t { dvkDeadLinks = 0, dvkAddedFiles = 1 };

class TDeadViewerDlg final : public QDialog
{
public:
    TDeadViewerDlg(TDeadViewerKind kind, TKXDataBase& db, const TDBFieldIDList& ids, QWidget* parent = nullptr);
    ~TDeadViewerDlg() override;

    TDeadViewerKind Kind() const { return FTag; }
    TDBFieldIDList Items() const;
    // The caption with the items' statistics.
    void UpdateCaption();

    QToolButton* ShowOnMainButton;
    QToolButton* DeleteAllButton;
    QCheckBox* AutoDeleteCheck;
    QTreeView* List;
    QLabel* StatusBar;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class TEar;
    void ShowOnMainList();
    void DeleteAllAndClose();
    QString BaseCaption() const;

    TDeadViewerKind FTag;
    TKXDataBase& FDataBase;
    TKXItemListModel* FModel;
    std::unique_ptr<TEar> FEar;
};

// Nothing for an empty list; with automatic removal on the items are deleted; otherwise a page
// tab (onMainList) or the viewer shows them.
void ShowDeadLinks(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList);
// A page tab (onMainList) or the viewer, also for an empty list; nothing is removed.
void ShowAddedFiles(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList);

// Titles of the results' page tabs.
QString DeadLinksTitle();
QString AddedFilesTitle();
