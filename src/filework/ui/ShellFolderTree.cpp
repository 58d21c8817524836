/*
 * Shows drives and folders as a tree that reads the disk only as far as it is opened. Each node
 * carries its program-form path and a mark that its folders were read. FillDrives makes the top
 * nodes; opening a node, or SetFolder on its way down, calls FillChildren, which puts the real
 * folders in place of a placeholder. FSettingFolder tells a selection made by SetFolder from one
 * made by the user.
 */
#include "filework/ui/ShellFolderTree.h"

#include "controls/KXIconTheme.h"
#include "platform/DriveTable.h"
#include "util/BroxPathUtils.h"

#include <QDir>
#include <QDirIterator>

namespace {

constexpr int PathRole = Qt::UserRole;      // the program-form path of the node
constexpr int FilledRole = Qt::UserRole + 1; // its folders have been read

QString DriveIconName(TDriveType type)
{
    switch (type) {
    case dtRemovable: return QStringLiteral("drive-removable-media");
    case dtRemote: return QStringLiteral("folder-network");
    case dtCDRom: return QStringLiteral("drive-optical");
    default: return QStringLiteral("drive-harddisk");
    }
}

QDir::Filters FolderFilter()
{
    return QDir::Dirs | QDir::NoDotAndDotDot;
}

} // namespace

TShellFolderTree::TShellFolderTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &TShellFolderTree::FillChildren);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && !FSettingFolder && OnFolderChanged)
            OnFolderChanged(NodePath(current));
    });
    FillDrives();
}

void TShellFolderTree::FillDrives()
{
    clear();
    for (const TDriveInfo& drive : TDriveTable::Current().Drives()) {
        // A drive without a medium gets no node, so SetFolder returns false for its paths until
        // FillDrives runs again with a medium in.
        if (!drive.HasMedium())
            continue;
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, QString(drive.Letter) + u':');
        item->setIcon(0, ThemeIcon(DriveIconName(drive.Type)));
        item->setData(0, PathRole, QString(drive.Letter) + QStringLiteral(":\\"));
        AddPlaceholderIfHasFolders(item, drive.HostRoot);
    }
}

QString TShellFolderTree::NodePath(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

void TShellFolderTree::AddPlaceholderIfHasFolders(QTreeWidgetItem* item, const QString& hostPath)
{
    // Asks only for a first folder instead of listing them all. The filter is the one FillChildren
    // uses, so an expander appears just where it would find something.
    QDirIterator it(hostPath, FolderFilter());
    if (it.hasNext())
        new QTreeWidgetItem(item); // shows the expander until the folders are read
}

void TShellFolderTree::FillChildren(QTreeWidgetItem* item)
{
    if (!item || item->data(0, FilledRole).toBool())
        return;
    // Marked before reading, so a node is read once even if its host path turns out empty. Folders
    // created later show only after FillDrives rebuilds the tree.
    item->setData(0, FilledRole, true);
    qDeleteAll(item->takeChildren());
    const QString path = NodePath(item);
    const QString host = TDriveTable::Current().ToHostPath(path);
    if (host.isEmpty())
        return;
    const QIcon icon = ThemeIcon(QStringLiteral("folder"));
    const QDir dir(host);
    for (const QString& name : dir.entryList(FolderFilter(), QDir::Name | QDir::IgnoreCase)) {
        auto* child = new QTreeWidgetItem(item);
        child->setText(0, name);
        child->setIcon(0, icon);
        // The trailing backslash lets each level simply append: "C:\" and "Музыка" give
        // "C:\Музыка\".
        child->setData(0, PathRole, path + name + u'\\');
        AddPlaceholderIfHasFolders(child, dir.filePath(name));
    }
}

bool TShellFolderTree::SetFolder(const QString& path)
{
    const QString root = PathRoot(path);
    if (root.size() != 1)
        return false;
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < topLevelItemCount() && !node; ++i)
        if (NodePath(topLevelItem(i)).startsWith(root + u':', Qt::CaseInsensitive))
            node = topLevelItem(i);
    if (!node)
        return false;
    // Skips the letter and the colon: "C:\Музыка\Rock\" leaves "\Музыка\Rock\", which splits into
    // "Музыка" and "Rock" once the empty parts are dropped.
    const QStringList parts = path.mid(root.size() + 1).split(u'\\', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // The children must be real before they are searched. The signal from setExpanded below
        // then finds the node already marked and reads nothing.
        FillChildren(node);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (node->child(i)->text(0).compare(part, Qt::CaseInsensitive) == 0)
                next = node->child(i);
        // A missing folder ends the descent; node stays at the last one found, which is then
        // selected.
        if (!next)
            break;
        node->setExpanded(true);
        node = next;
    }
    // setCurrentItem raises currentItemChanged before it returns, so the flag has to enclose the
    // call to keep OnFolderChanged quiet.
    FSettingFolder = true;
    setCurrentItem(node);
    scrollToItem(node, QAbstractItemView::PositionAtCenter);
    FSettingFolder = false;
    return true;
}
