#pragma once
// The named column sets of one catalogue document: each a list of list columns (a field code,
// or a user template ID below zero, with a width in pixels), between which the catalogue lists
// switch. Names are unique, compared with case. Every addition or removal of a set outside a
// batch, and the end of the outermost batch, broadcast reason 321 (Data1 the owner document,
// Data2 nil) through the owner's catalogue; a list without owner reports nothing.
//
// Stored form, the column-set stream (little-endian; also the built-in "DEFCOLSET"):
//   signature  12 bytes   "KXColListSig", no length
//   N          int32      number of sets
//   sets                  N x { Name: stream string; C: int32; C x { Field: int32; Width: int32 } }
// A stream that does not begin with the signature is no error: nothing is read or consumed
// and the list stays as it was. A damaged stream raises EKXError and also leaves the list as
// it was.
//
// Thread rules: main thread only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class IKXCatalogueDocument;
class QIODevice;

struct TKXListColumn
{
    int32_t Field = 0; // a field code, or a user template ID (below zero)
    int32_t Width = 0;
    bool operator==(const TKXListColumn&) const = default;
};
using TKXListColumns = std::vector<TKXListColumn>;

struct TKXColSetListItem
{
    QString Name;
    TKXListColumns ColSet;
};

class TKXColSetList
{
public:
    explicit TKXColSetList(IKXCatalogueDocument* owner = nullptr);

    IKXCatalogueDocument* Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }

    // Appends a copy under name and returns its index; -1 (nothing added) when the name exists.
    int Add(const QString& name, const TKXListColumns& colSet);
    // The last set with exactly that name, -1 when none.
    int IndexOf(const QString& name) const;
    TKXColSetListItem GetKXColSetListItem(int index) const;
    void GetNames(QStringList& strings) const;
    // Replaces the columns of the set at index; reports nothing.
    void UpdateColSet(int index, const TKXListColumns& colSet);
    void Delete(int index);
    void Clear();

    void BeginUpdate() { ++UpdateCnt; }
    void EndUpdate();

    // The bytes written; raises EKXError when the device takes less.
    uint32_t WriteToStream(QIODevice& stream) const;
    // The bytes consumed: 0 when the stream does not begin with the signature.
    uint32_t ReadFromStream(QIODevice& stream);
    // Writes the stream to the file (created or replaced); the bytes written. Raises on failure.
    uint32_t WriteToFile(const QString& fileName) const;
    // Reads the file when it exists.
    void ReadFromFile(const QString& fileName);

private:
    void Changed();

    IKXCatalogueDocument* FOwner;
    int UpdateCnt = 0;
    std::vector<std::unique_ptr<TKXColSetListItem>> FItems;
};

// The built-in default sets ("DEFCOLSET") read into list.
void LoadDefaultColumnSets(TKXColSetList& list);
