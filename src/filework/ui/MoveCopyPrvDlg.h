#pragma once
// TMoveCopyPrvDlg ("Предварительный просмотр расположения файлов"): the planned paths of a
// copy or move as a tree: the roots (drive letter or server), the folders between, and the
// file names (without extension) as leaves. Closes itself when it loses the focus.
//
// Thread rules: main thread.

#include <QDialog>
#include <QStringList>

class QTreeWidget;

class TMoveCopyPrvDlg final : public QDialog
{
public:
    // driveType: of the paths' root (PathDriveType), which decides the root's icon.
    TMoveCopyPrvDlg(const QStringList& paths, int32_t driveType, QWidget* parent = nullptr);
    ~TMoveCopyPrvDlg() override;

    QTreeWidget* Tree() const { return FTree; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Build(const QStringList& paths, int32_t driveType);

    QTreeWidget* FTree;
    bool FWasActive = false;
};

// Shows the preview without waiting; it frees itself when closed.
TMoveCopyPrvDlg* ShowMoveCopyPreview(const QStringList& paths, int32_t driveType, QWidget* parent);
