#pragma once
// TRenameDialog ("Переименование файлов"): renames catalogue files in their folders by the
// rename frame's rules, with a preview of every new name, or only sets the catalogue's pending
// file names (applied later by the main window's command). Non-modal; frees itself when
// closed. The frame's options are stored under "Software\BROX\Korvex\TRenameDialog".
//
// Thread rules: main thread.

#include "filework/ui/KXFileWorkDocument.h"
#include "items/KXIDLists.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;
class TRenameFrame;
class TRenamePreviewModel;

class TRenameDialog final : public QDialog
{
public:
    TRenameDialog(const TKXFileWorkDocument& document, const TDBFieldIDList& items, QWidget* parent = nullptr);
    ~TRenameDialog() override;

    // "Применить": sets the pending names or starts the renames (with a progress window).
    void Apply();

    TRenameFrame* Frame() const { return FFrame; }
    TRenamePreviewModel* Preview() const { return FModel; }
    QTreeView* PreviewView() const { return FView; }
    QCheckBox* PendingCheck() const { return FPending; }
    QPushButton* ApplyButton() const { return FApply; }
    QPushButton* OkButton() const { return FOk; }
    QLabel* StatusLine() const { return FStatus; }

private:
    void FrameChanged();

    TKXFileWorkDocument FDocument;
    TRenameFrame* FFrame;
    TRenamePreviewModel* FModel;
    QTreeView* FView;
    QCheckBox* FPending;
    QPushButton* FApply;
    QPushButton* FOk;
    QLabel* FStatus;
    bool IsInternalChange = false;
    bool FReadingRules = false;
};

// Shows the dialog over the items without waiting; nil when there are none.
TRenameDialog* ShowRenameDialog(QWidget* owner, const TKXFileWorkDocument& document, const TDBFieldIDList& items);
