/*
 * Serves a tree of drives and folders to Qt views, filled one level at a time, with each
 * QModelIndex carrying a raw pointer to its node. Reload builds the top rows from the drive table,
 * and Fetch lists a row's folders when a view asks for them or IndexOfPath walks through it. A
 * check goes through setData, which pushes the state down the subtree and then recomputes the rows
 * above. CheckedFolders and SetCheckedFolders turn those states into path lists and back, and
 * Reload uses both to carry checks over a rebuild. Reload destroys the old nodes, so indexes taken
 * before it must not be used afterwards.
 */
#include "filework/ui/KXDriveFolderModel.h"

#include "controls/KXIconTheme.h"
#include "platform/DriveTable.h"
#include "util/BroxShellUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

// A node owns its children. Holding them by unique_ptr keeps their addresses steady while the
// vector grows, which matters because createIndex stores those addresses.
struct TKXDriveFolderModel::TNode
{
    TNode* Parent = nullptr;
    QString Name;      // shown
    QString Path;      // program form, with a trailing backslash
    QString HostPath;
    TDriveType DriveType = dtUnknown; // top rows only
    bool Fetched = false;
    // A forecast for the expander, read by hasChildren only until Fetched is set; after that the
    // real Children decide.
    bool HasSubFolders = true;
    Qt::CheckState State = Qt::Unchecked;
    std::vector<std::unique_ptr<TNode>> Children;

    // Scans the parent's children, so the cost grows with the number of siblings. The root has no
    // parent and counts as row 0.
    int Row() const
    {
        if (!Parent)
            return 0;
        for (size_t i = 0; i < Parent->Children.size(); ++i)
            if (Parent->Children[i].get() == this)
                return int(i);
        return 0;
    }
};

namespace {

// A removable drive E labelled ROCK shows as "ROCK (E:)", or just "E:" without a medium or label.
// Other types show the letter and host folder, such as "C: (/mnt/c)".
QString DriveCaption(const TDriveInfo& drive)
{
    const QString letter = QString(drive.Letter) + QLatin1Char(':');
    if (drive.Type == dtRemovable || drive.Type == dtCDRom) {
        const QString label = drive.HasMedium() ? DriveVolumeLabel(drive.Letter) : QString();
        return label.isEmpty() ? letter : QStringLiteral("%1 (%2)").arg(label, letter);
    }
    return QStringLiteral("%1 (%2)").arg(letter, drive.HostRoot);
}

QString DriveIcon(TDriveType type)
{
    switch (type) {
    case dtRemovable: return QStringLiteral("drive-removable-media");
    case dtCDRom: return QStringLiteral("media-optical");
    case dtRemote: return QStringLiteral("folder-network");
    default: return QStringLiteral("drive-harddisk");
    }
}

} // namespace

QString WithTrailingBackslash(const QString& path)
{
    return path.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('\\');
}

TKXDriveFolderModel::TKXDriveFolderModel(QObject* parent) : QAbstractItemModel(parent), FRoot(std::make_unique<TNode>())
{
    Reload();
}

TKXDriveFolderModel::~TKXDriveFolderModel() = default;

void TKXDriveFolderModel::Reload()
{
    // The checks must be read before FRoot is replaced. They are put back only after
    // endResetModel, because SetCheckedFolders may insert rows and emit dataChanged, which does
    // not belong inside a reset.
    const QStringList checked = CheckedFolders();
    beginResetModel();
    FRoot = std::make_unique<TNode>();
    // The root's rows come from the drive table, so it counts as listed and Fetch leaves it alone.
    FRoot->Fetched = true;
    for (const TDriveInfo& drive : TDriveTable::Current().Drives()) {
        auto node = std::make_unique<TNode>();
        node->Parent = FRoot.get();
        node->Name = DriveCaption(drive);
        node->Path = QString(drive.Letter) + QStringLiteral(":\\");
        node->HostPath = drive.HostRoot;
        node->DriveType = drive.Type;
        node->HasSubFolders = drive.HasMedium();
        FRoot->Children.push_back(std::move(node));
    }
    endResetModel();
    SetCheckedFolders(checked);
}

// An invalid index means the root here, so callers that need a real row must test isValid
// themselves.
TKXDriveFolderModel::TNode* TKXDriveFolderModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : FRoot.get();
}

QModelIndex TKXDriveFolderModel::IndexOf(TNode* node) const
{
    if (!node || node == FRoot.get())
        return {};
    return createIndex(node->Row(), 0, node);
}

QModelIndex TKXDriveFolderModel::index(int row, int column, const QModelIndex& parent) const
{
    TNode* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->Children.size()))
        return {};
    return createIndex(row, 0, node->Children[size_t(row)].get());
}

QModelIndex TKXDriveFolderModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOf(NodeOf(child)->Parent);
}

int TKXDriveFolderModel::rowCount(const QModelIndex& parent) const
{
    return int(NodeOf(parent)->Children.size());
}

int TKXDriveFolderModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TKXDriveFolderModel::hasChildren(const QModelIndex& parent) const
{
    const TNode* node = NodeOf(parent);
    return node->Fetched ? !node->Children.empty() : node->HasSubFolders;
}

bool TKXDriveFolderModel::canFetchMore(const QModelIndex& parent) const
{
    return !NodeOf(parent)->Fetched;
}

void TKXDriveFolderModel::fetchMore(const QModelIndex& parent)
{
    Fetch(NodeOf(parent));
}

void TKXDriveFolderModel::Fetch(TNode* node)
{
    if (node->Fetched)
        return;
    // Set before the early returns, so a folder that is empty or has no host path is not listed
    // again until Reload.
    node->Fetched = true;
    if (node->HostPath.isEmpty())
        return;
    const QFileInfoList entries =
        QDir(node->HostPath + QLatin1Char('/')).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // beginInsertRows needs a last row not below the first; an empty list would give it -1.
    if (entries.isEmpty())
        return;
    beginInsertRows(IndexOf(node), 0, int(entries.size()) - 1);
    for (const QFileInfo& entry : entries) {
        auto child = std::make_unique<TNode>();
        child->Parent = node;
        child->Name = entry.fileName();
        child->Path = node->Path + entry.fileName() + QLatin1Char('\\');
        child->HostPath = entry.absoluteFilePath();
        // SetSubtreeState reaches only rows already listed, so a checked folder hands its state to
        // rows listed later. Without this, the next UpdateAncestors would turn that folder partial
        // or unchecked.
        child->State = node->State == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        // One look into each folder, so a folder without sub-folders shows no expander.
        child->HasSubFolders = QDirIterator(child->HostPath, QDir::Dirs | QDir::NoDotAndDotDot).hasNext();
        node->Children.push_back(std::move(child));
    }
    endInsertRows();
}

QVariant TKXDriveFolderModel::data(const QModelIndex& index, int role) const
{
    const TNode* node = NodeOf(index);
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: return node->Name;
    case Qt::ToolTipRole: return node->Path;
    case Qt::CheckStateRole: return int(node->State);
    case Qt::DecorationRole:
        return node->Parent == FRoot.get() ? ThemeIcon(DriveIcon(node->DriveType)) : ThemeIcon(QStringLiteral("folder"));
    default: return {};
    }
}

bool TKXDriveFolderModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // A click never leaves a row partial: anything but Unchecked counts as Checked. The partial
    // state comes only from UpdateAncestors.
    const auto state = Qt::CheckState(value.toInt()) == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
    TNode* node = NodeOf(index);
    // The subtree goes first because UpdateAncestors derives each parent's state from the states
    // its children hold by then.
    SetSubtreeState(node, state);
    UpdateAncestors(node->Parent);
    return true;
}

Qt::ItemFlags TKXDriveFolderModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!NodeOf(index)->HostPath.isEmpty())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void TKXDriveFolderModel::SetSubtreeState(TNode* node, Qt::CheckState state)
{
    node->State = state;
    const QModelIndex at = IndexOf(node);
    Q_EMIT dataChanged(at, at, {Qt::CheckStateRole});
    for (const auto& child : node->Children)
        SetSubtreeState(child.get(), state);
}

// Climbs to the top row, computing each state from the direct children only. One checked and one
// unchecked child give all = false and any = true, so the parent becomes partial. When the last
// unchecked child is checked, the parent becomes Checked too, and CheckedFolders then reports the
// parent in place of its children.
void TKXDriveFolderModel::UpdateAncestors(TNode* node)
{
    for (; node && node != FRoot.get(); node = node->Parent) {
        bool all = !node->Children.empty();
        bool any = false;
        for (const auto& child : node->Children) {
            all = all && child->State == Qt::Checked;
            any = any || child->State != Qt::Unchecked;
        }
        const Qt::CheckState state = all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked;
        if (state == node->State)
            continue;
        node->State = state;
        const QModelIndex at = IndexOf(node);
        Q_EMIT dataChanged(at, at, {Qt::CheckStateRole});
    }
}

// Goes down only through partial rows. A checked row stands for its whole subtree, and an
// unchecked row has no checked rows below it, so neither is entered.
QStringList TKXDriveFolderModel::CheckedFolders() const
{
    QStringList folders;
    std::vector<const TNode*> stack{FRoot.get()};
    while (!stack.empty()) {
        const TNode* node = stack.back();
        stack.pop_back();
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) {
            if ((*it)->State == Qt::Checked)
                folders << (*it)->Path;
            else if ((*it)->State == Qt::PartiallyChecked)
                stack.push_back(it->get());
        }
    }
    return folders;
}

// Walks down from the root, listing each level on the way. For "e:\music" the wanted path is
// "e:\music\", matched first by "E:\" and then by "E:\Music\". The trailing backslash on both
// sides keeps "E:\Music\" from matching "E:\Music2\".
QModelIndex TKXDriveFolderModel::IndexOfPath(const QString& path)
{
    const QString wanted = WithTrailingBackslash(path);
    TNode* node = FRoot.get();
    while (node->Path.compare(wanted, Qt::CaseInsensitive) != 0) {
        Fetch(node);
        TNode* next = nullptr;
        for (const auto& child : node->Children)
            if (wanted.startsWith(child->Path, Qt::CaseInsensitive)) {
                next = child.get();
                break;
            }
        if (!next)
            return {};
        node = next;
    }
    return IndexOf(node);
}

QString TKXDriveFolderModel::PathOf(const QModelIndex& index) const
{
    return index.isValid() ? NodeOf(index)->Path : QString();
}

void TKXDriveFolderModel::SetCheckedFolders(const QStringList& folders)
{
    // Adds checks without clearing those already set; folders that no longer exist are skipped.
    for (const QString& folder : folders) {
        const QModelIndex at = IndexOfPath(folder);
        if (at.isValid())
            setData(at, Qt::Checked, Qt::CheckStateRole);
    }
}
