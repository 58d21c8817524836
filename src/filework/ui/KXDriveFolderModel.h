#pragma once
// TKXDriveFolderModel: the folder tree of the add dialog over the program's drive table: one
// top row per drive letter (removable and optical discs by their volume label), their
// folders below, listed when a row is first opened (hidden folders left out). Every row has a
// three-state check box: checking a folder checks everything below it, and a folder whose
// sub-folders are checked only in part shows the partial state. Paths are in the program's
// form ("E:\Music\").
//
// Thread rules: main thread only.

#include <QAbstractItemModel>
#include <QStringList>

#include <memory>
#include <vector>

class TKXDriveFolderModel final : public QAbstractItemModel
{
public:
    explicit TKXDriveFolderModel(QObject* parent = nullptr);
    ~TKXDriveFolderModel() override;

    // Reads the drive table again (checks of folders still there are kept).
    void Reload();

    // The checked folders: every fully checked row whose parent is not fully checked.
    QStringList CheckedFolders() const;
    // Checks the folders (opening the rows above them as needed).
    void SetCheckedFolders(const QStringList& folders);
    // The row of a folder path, opening the rows above it; invalid when it does not exist.
    QModelIndex IndexOfPath(const QString& path);
    QString PathOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TNode;
    TNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(TNode* node) const;
    void Fetch(TNode* node);
    void SetSubtreeState(TNode* node, Qt::CheckState state);
    void UpdateAncestors(TNode* node);

    std::unique_ptr<TNode> FRoot;
};

// The folder in the program's form ends with a backslash.
QString WithTrailingBackslash(const QString& path);
