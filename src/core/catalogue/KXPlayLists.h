#pragma once
// Play lists: ID lists with a name, a group, a comment, an icon, a duplicate rule and an
// optional link to a play-list file (M3U, M3U8, AIMP), also one on a removable disc known by
// its volume serial; the catalogue's collection of them (TDBPlayLists), which batches its
// notifications; and the play-list record, their stored form.
//
// Notifications (through the catalogue, when the list has one): 44 before and 45 after a change
// of the contents (Data1 the list, Data2 its owner); 43 attributes changed, 41 added, 42
// deleted (Data1 a TPlayListPtrList*, Data2 the collection); 48 a batch that ended with an
// empty collection; 40 the collection read; 50 a new icon (Data1 the list). Lists removed from
// the collection are still alive while 42 is broadcast and freed after it.
//
// Play-list record (stream strings and little-endian numbers; S is U+0000 U+0001 U+0002):
//   1  stream string  Name + S + ImageIndex in decimal
//   2  stream string  Group + S + Comment
//   3  stream string  M3UFileName, relative to the destination file when one is given
//   4  uint32         DiskSN
//   5  byte           DiffFromM3U (0, 1)
//   6  byte           AutoUpdateMode (0 idumDelete, 1 idumSetToNull)
//   7  int32          N, the number of entries
//   8  int32 x N      each entry's position in the catalogue's main table; nil entries are
//                     left out, and a stored -1 (an earlier writer's nil) is dropped on reading
// Play-list block: int32 count, then the records in collection order.
//
// Thread rules: the document's lists and the catalogue's history are used on the main thread;
// a worker uses the lists of its own child catalogue. One list, one thread at a time.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDBIDLists.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
class TDBPlayLists;
class TCustomDBPlayList;

using TPlayListPtrList = std::vector<TCustomDBPlayList*>;

enum TPlayListDupMode : uint8_t {
    pldupDefault = 0,   // the process-wide DefaultPlayListDupMode
    pldupIgnore = 1,    // only IDs not yet in the list
    pldupAcept = 2,     // everything
    pldupUserQuery = 3, // ask when duplicates would arise
};

// Set by the duplicates question when the user asks to remember the answer; not stored.
extern TPlayListDupMode DefaultPlayListDupMode;

class TCustomDBPlayList : public TCustomDBIDList
{
public:
    static constexpr int DefaultImageIndex = 35;

    // owner: the collection when it makes the list, else any owner (or nil) of the caller's.
    TCustomDBPlayList(TKXDataBase* parentDataBase, TDBIDListAutoUpdateMode updateMode, void* owner,
                      const TDBFieldIDList& list = {});
    ~TCustomDBPlayList() override;

    void* Owner() const { return FOwner; }
    TDBPlayLists* Collection() const { return FCollection; }

    using TCustomDBIDList::Add;
    using TCustomDBIDList::AddList;
    // Adds by the duplicate rule; monitorForm owns any question.
    void Add(TDBFieldID id, void* monitorForm);
    void AddList(const TDBFieldIDList& list, void* monitorForm);

    // Copies the link, the texts, the icon, the catalogue, OnChange, the update mode and the
    // IDs; not the owner, OnBeforeChange or the duplicate rule. Then broadcasts 45.
    void Assign(const TCustomDBPlayList& source);

    const QString& Name() const { return FName; }
    void SetName(const QString& value);
    const QString& Group() const { return FGroup; }
    void SetGroup(const QString& value);
    const QString& Comment() const { return FComment; }
    void SetComment(const QString& value); // only a different text counts
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    TPlayListDupMode Duplicates() const { return FDublicates; }
    void SetDuplicates(TPlayListDupMode value) { FDublicates = value; }
    bool DiffFromM3U() const { return FDiffFromM3U; }
    const QString& M3UFileName() const { return FM3UFileName; }
    uint32_t DiskSN() const { return FDiskSN; }
    void SetDiskSN(uint32_t value) { FDiskSN = value; }

    // Links a play-list file. A file on a removable disc is stored under the disc's name (the
    // catalogue asks to name a new disc, query 1); false, with the old link kept, when the
    // question is skipped, cancelled or not answered.
    bool SetM3UFileName(const QString& value, TKXMultiQueryParam& multiQueryParam);
    bool SetM3UFileName(const QString& value);
    // The linked file's current path; for a disc that is not in a drive the catalogue asks to
    // insert it (query 2, with the list's own answers: once skipped, never asked again).
    // Empty when it cannot be reached.
    QString GetRealM3UFileName(void* monitorForm);
    // Writes the linked file (fileName, when given, is linked first); true only when the file
    // was written. Items whose disc is not inserted get a "файл недоступен" entry.
    bool SaveAsM3U(const QString& fileName, void* monitorForm);
    bool _SaveAsM3U(const QString& fileName, void* monitorForm, bool silent);
    // Replaces the contents by the catalogue's items that the linked file names.
    bool UpdateFromFile(const QString& fileName, void* monitorForm);

    // Reads one record; returns the bytes read. A damaged record raises EKXError (the list is
    // then empty).
    int ReadFromStream(QIODevice& stream, const QString& sourceFilename);
    // Writes one record; returns the bytes written.
    int WriteToStream(QIODevice& stream, const QString& destFilename) const;

    void DoBeforeChange() override;
    void DoChange() override;
    void DataBaseNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

    // While true, changes of the contents do not mark the list as differing from its file.
    bool IsInternalChange = false;

    // A bound on the entries (0: none). Past it, every change drops the oldest entries in
    // steps of DroppedAtBound until the list fits (the play history holds at most 10000).
    static constexpr int DroppedAtBound = 100;
    int MaxEntries() const { return FMaxEntries; }
    void SetMaxEntries(int maxEntries);

protected:
    friend class TDBPlayLists;
    friend class TKXDataBase; // names its play history while it is being made, silently

    void AttributeChanged();
    void Broadcast(uint32_t reason, void* data1, void* data2) const;
    void AppendIDs(const TDBFieldIDList& list);
    void DropOldestBeyondBound();

    void* FOwner;
    TDBPlayLists* FCollection = nullptr;
    bool FDiffFromM3U = false;
    QString FName;
    QString FGroup;
    QString FComment;
    int FImageIndex = DefaultImageIndex;
    QString FM3UFileName;
    uint32_t FDiskSN = 0;
    TPlayListDupMode FDublicates = pldupDefault;
    int FMaxEntries = 0;
    TKXMultiQueryParam QueryParam; // the answers to this list's insert-disc questions
};

// The catalogue's play lists. It owns them: a list removed from it is freed (at once, or at
// the end of a batch).
class TDBPlayLists
{
public:
    explicit TDBPlayLists(TKXDataBase* parent);
    ~TDBPlayLists();
    TDBPlayLists(const TDBPlayLists&) = delete;
    TDBPlayLists& operator=(const TDBPlayLists&) = delete;

    TKXDataBase* Parent() const { return FParent; }
    int Count() const { return int(FItems.size()); }
    TCustomDBPlayList* GetItem(int index) const { return FItems.at(size_t(index)).get(); }
    int IndexOf(const TCustomDBPlayList* list) const;

    // A new list made like item (the caller keeps item); returns its index.
    int Add(const TCustomDBPlayList& item);
    void DeleteList(TCustomDBPlayList* list); // nothing when it is not in the collection
    void Clear();
    void BeginUpdate() { ++FUpdateCnt; }
    void EndUpdate();
    bool InBatch() const { return FUpdateCnt > 0; }

    // Names compare with a leading "\" and without regard to case.
    int IndexOfName(const QString& name) const;
    // The distinct group texts, sorted without regard to case.
    QStringList Groups() const;
    bool HaveChangedPL() const;
    // Hands every list to dest (in reverse order), without notifications on the way.
    void MoveTo(TDBPlayLists& dest);

    int WriteToStream(QIODevice& stream, const QString& destFileName) const;
    // Replaces the collection; a damaged block clears it and raises EKXError.
    int ReadFronStream(QIODevice& stream, const QString& sourceFileName);

private:
    friend class TCustomDBPlayList;

    void QueueAttributeChange(TCustomDBPlayList* list);
    void Remove(size_t index);
    void Broadcast(uint32_t reason, void* data1) const;

    TKXDataBase* FParent;
    std::vector<std::unique_ptr<TCustomDBPlayList>> FItems;
    int FUpdateCnt = 0;
    TPlayListPtrList FAtributeChanged;
    TPlayListPtrList FAdded;
    std::vector<std::unique_ptr<TCustomDBPlayList>> FDeleted;
};

// A selection of play lists that it does not own (the play-list tree keeps one); it drops the
// lists that the collection deletes when told of reason 42.
class TDBPlayListGroup
{
public:
    int Add(TCustomDBPlayList* list);
    void Delete(TCustomDBPlayList* list); // nothing when absent
    void Delete(int index);               // raises ERangeError's message (EKXError) outside 0..Count-1
    void Clear();
    int Count() const { return int(FItems.size()); }
    TCustomDBPlayList* GetItem(int index) const;
    int IndexOf(const TCustomDBPlayList* list) const;
    void DataBaseNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

private:
    std::vector<TCustomDBPlayList*> FItems;
};
