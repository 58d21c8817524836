#pragma once
// TShellFolderTree: the folders of the machine as the program names them, one top-level node a
// drive letter (with its type's icon), folders read when a node is first opened. Choosing a
// folder reports its path in the program's form ("C:\Музыка\"); SetFolder opens the nodes down
// to a folder and selects it.
//
// Thread rules: main thread.

#include <QTreeWidget>

#include <functional>

class TShellFolderTree final : public QTreeWidget
{
public:
    explicit TShellFolderTree(QWidget* parent = nullptr);

    // Rebuilds the drive nodes from the drive table.
    void FillDrives();
    // Opens and selects the deepest existing folder of path (program form); false when not even
    // its drive is listed. OnFolderChanged is not raised.
    bool SetFolder(const QString& path);
    // The program-form path of a node, with a trailing backslash.
    static QString NodePath(const QTreeWidgetItem* item);

    std::function<void(const QString& folder)> OnFolderChanged;

private:
    void FillChildren(QTreeWidgetItem* item);
    static void AddPlaceholderIfHasFolders(QTreeWidgetItem* item, const QString& hostPath);

    bool FSettingFolder = false;
};
