#pragma once
// TMoveCopyDlg ("Операции с файлами"): copies or moves catalogue items into a destination
// folder, straight in or sorted by the smart grouping or by the structure of a tree page of
// the document, optionally renamed by the rename frame's rules. It plans one path per item (KXMoveCopyPlan.h), shows the plan in a preview
// tree on request and hands it to the file operator with a progress window. Three forms: the
// menus' dialog, the dialog of a drop on a folder (options shown at once, "do not show"
// option) and the drop settings ("Ok" only).
//
// Settings: "Software\BROX\Korvex\TMoveCopyDlg" ("UsedPathLen", "LastUsedPath") and the binary
// "UsedPath" (recent folders, UTF-16LE, one a line) for all forms; the options under
// "...\TMoveCopyDlg" (menu) or "...\DD\TMoveCopyDlg" (drop forms); the rename frame under
// "...\TMoveCopyDlg" + the modificator. "SmartSort" False and "SourceTreePageIdx" choose
// the grouping by a tree page.
//
// Thread rules: main thread.

#include "filework/ui/KXFileWorkDocument.h"
#include "filework/ui/KXMoveCopyPlan.h"
#include "filework/KXFileOperationWorker.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TIntValueEditor;
class TRenameFrame;
class TShellFolderTree;

enum TCopyMoveDialogMode : uint8_t { kxCopyDlg, kxMoveDlg, kxCopyMove, kxConfig };

class TMoveCopyDlg final : public QDialog
{
public:
    // drop: the drop dialog and its settings (tag 1, modificator "DD").
    TMoveCopyDlg(const TKXFileWorkDocument& document, const TDBFieldIDList& items, TCopyMoveDialogMode mode,
                 bool drop, bool forceShowAllButtons = false, QWidget* parent = nullptr);
    ~TMoveCopyDlg() override;

    // The options as the controls stand, for planning.
    TMoveCopyOptions Options();
    // Plans and, when every item got a path, starts the operation; the dialog closes.
    void Run(TMainFileOperationType operation);
    // Plans and shows the preview; nil when the plan failed.
    class TMoveCopyPrvDlg* Preview();

    void ReadSettings();
    void WriteSettings();
    bool HideDialog() const;
    QStringList RecentFolders() const;
    void SetDestination(const QString& folder);
    TCopyMoveDialogMode Mode() const { return FMode; }

    QComboBox* Destination() const { return FDestination; }
    QCheckBox* SortCheck() const { return FSortFiles; }
    QCheckBox* RenameCheck() const { return FRenameFiles; }
    QCheckBox* AddCopyCheck() const { return FAddCopyToDB; }
    QCheckBox* FolderRulesCheck() const { return FFolderStrProcess; }
    QCheckBox* ArtistPrefCheck() const { return FArtistPref; }
    QCheckBox* HideCheck() const { return FHideDlg; }
    QRadioButton* SmartRadio() const { return FSmart; }
    QRadioButton* TreePageRadio() const { return FTreePage; }
    // The link that shows the chosen tree page and opens the menu of pages.
    QToolButton* TreePageLink() const { return FTreePageLink; }
    int TreePageIndex() const { return FPageIndex; }
    // Chooses a tree page of the document (an index outside its pages becomes 0).
    void SetTreePageIndex(int index);
    QLineEdit* OtherFolderEdit() const { return FOtherFolder; }
    TIntValueEditor* AlbumLimitEditor() const { return FAlbumLimit; }
    TIntValueEditor* ArtistLimitEditor() const { return FArtistLimit; }
    TRenameFrame* Frame() const { return FFrame; }
    QPushButton* PreviewButton() const { return FPreview; }
    QPushButton* MoveButton() const { return FMove; }
    QPushButton* CopyButton() const { return FCopy; }
    QPushButton* OkButton() const { return FOk; }
    QLabel* StatusLine() const { return FStatus; }
    QTabWidget* Pages() const { return FPages; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The plan of the current options, with the wait window up while it is made.
    TMoveCopyPlan Plan();
    // The plan that repeats the chosen tree page; asks before going on when the page leaves
    // items out.
    TMoveCopyPlan PlanByTreePage(const TMoveCopyOptions& options, const std::function<void(const QString&)>& progress);
    void BuildTreePageMenu();
    QWidget* BuildOptions();
    QWidget* BuildFolderTree();
    void UpdateStates();
    void UpdateStatus();
    QString OptionsSection() const;
    QString FrameRoot() const;
    void AddRecent(const QString& folder);

    TKXFileWorkDocument FDocument;
    TDBFieldIDList FSource;
    TCopyMoveDialogMode FMode;
    bool FDrop;
    QString Modificator;
    QComboBox* FDestination;
    QTabWidget* FPages;
    TShellFolderTree* FFolderTree = nullptr;
    QCheckBox* FSortFiles;
    QCheckBox* FRenameFiles;
    QCheckBox* FAddCopyToDB;
    QCheckBox* FFolderStrProcess;
    QCheckBox* FArtistPref;
    QCheckBox* FHideDlg;
    QLabel* FHideNote;
    QRadioButton* FSmart;
    QRadioButton* FTreePage;
    QToolButton* FTreePageLink;
    int FPageIndex = 0;
    QLabel* FOtherLabel;
    QLineEdit* FOtherFolder;
    TIntValueEditor* FAlbumLimit;
    TIntValueEditor* FArtistLimit;
    TRenameFrame* FFrame;
    QPushButton* FPreview;
    QPushButton* FMove;
    QPushButton* FCopy;
    QPushButton* FCancel;
    QPushButton* FOk;
    QLabel* FStatus;
};

// The menus' dialog, shown without waiting; nil when there are no items.
TMoveCopyDlg* ShowMoveCopyDialog(const TKXFileWorkDocument& document, const TDBFieldIDList& items,
                                 TCopyMoveDialogMode mode, QWidget* owner = nullptr);
// A drop of items on folder: mode kxCopyDlg, or kxMoveDlg with Shift held. With "do not show"
// set the operation runs at once and nil is returned.
TMoveCopyDlg* ShowMoveCopyDropDialog(const TKXFileWorkDocument& document, const TDBFieldIDList& items,
                                     const QString& folder, bool forceShowAllButtons, TCopyMoveDialogMode mode,
                                     QWidget* owner = nullptr);
// The drop settings: "Ok" stores them.
TMoveCopyDlg* ShowMoveCopyDefaults(const TKXFileWorkDocument& document, QWidget* owner = nullptr);
