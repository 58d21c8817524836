#pragma once
// The host's conversion between a catalogue item and the exchange record TKXExportData.
//
// TKXExportDataTools fills a record from an item (every one of the 50 string fields gets a
// host block of its own, an empty text a block with the terminating zero alone) and takes the
// rw fields back into the item through the catalogue's setters, so that only a value that
// differs causes a change and a notification. TKXExportDataHelper runs one read or one write
// of one file through one plug-in procedure.
//
// Memory: the host frees every block it put into a record and every block a plug-in put there
// through hcAllocMem, each exactly once, also when a plug-in stored one block in two fields or
// moved a host block to another field. Texts a plug-in stored are read no further than their
// block reaches, whether or not their terminating zero is there.
//
// roItemID holds the low 32 bits of the item's ID (KXExportItemID): the plug-in hands it back
// only as the item to pause the player for.
//
// Thread rules: an object serves one thread at a time; a read or write runs on the thread that
// owns the item's catalogue (a worker's child or buffer catalogue, or the main thread). A read
// may also be split: the record filled and read by the plug-in on another thread (the fill
// while the catalogue does not change), then taken back on the owner's thread.

#include "filework/KXHostArena.h"
#include "items/KXItemRecord.h"
#include "pluginapi/KXExportHeader.h"

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

class TKXDataBase;

uint32_t KXExportItemID(TDBFieldID id);

class TKXExportDataTools
{
public:
    // handler: the value of roHandler in every record filled here.
    TKXExportDataTools(TKXDataBase* parent, KXNativeUInt handler);

    // A new record from the host heap, filled from the item.
    PKXExportData NewExportData(TDBFieldID id);
    // Every rw field of the record that differs from the item's current value.
    void UpdateItemDataFrom(TDBFieldID id, const TKXExportData& data);
    // Only the fields the plug-in changed, judged against its saved copy.
    void UpdateItemDataFrom(TDBFieldID id, const TKXExportData& data, const TKXExportData& saved);
    // Frees the 50 blocks and the record; null does nothing.
    static void DisposeData(PKXExportData data);
    // Frees a working record and its saved copy, each block once; both become null.
    static void DisposeExportDataWBuffer(PKXExportData& data, PKXExportData& dataBuf);

    TKXDataBase* Parent() const { return FParent; }

    // The texts of a record that the catalogue makes on every read (the path's parts, the
    // numbers' and dates' texts).
    static constexpr size_t MadeTextCount = 14;

    // A text the catalogue made for a record, and the number it was made of where it depends
    // on one alone.
    struct TMadeText
    {
        QString Text;
        double From = 0;
        bool Made = false; // Text is the text of From
    };

protected:
    // The item's texts in record order, as views of where they lie (the catalogue, Made, or a
    // text the caller gives): valid while the catalogue and the caller's texts do not change.
    // Made holds the texts the catalogue made, each made text in its own place; a caller that
    // keeps the object for its next record keeps their room.
    struct TRecordTexts
    {
        std::array<QStringView, KXExportStringCount> Views;
        std::array<TMadeText, MadeTextCount> Made;
    };
    // operationFlags join the record's rwOperationFlags (ofFirstReading for a read that runs
    // ahead of the worker mark it stands for).
    void FillExportData(TDBFieldID id, TKXExportData& record, uint32_t operationFlags = 0);
    // FillExportData in two steps: the item's values (the numbers into the record, the texts
    // aside), then the texts into host blocks, which needs no catalogue.
    // givenText: the index of a text the caller fills itself, which is not taken.
    void GatherExportData(TDBFieldID id, TKXExportData& record, TRecordTexts& texts, uint32_t operationFlags,
                          size_t givenText = KXExportStringCount);
    static void StoreExportTexts(TKXExportData& record, const TRecordTexts& texts);
    // The index in TRecordTexts of a string field.
    static size_t TextIndexOf(size_t fieldOffset);
    static char16_t* AllocExportString(QStringView text);
    // Replaces a host block of the record by a copy of text.
    static void ReplaceExportString(TKXExportData& record, size_t fieldOffset, QStringView text);
    static void FreeExportStrings(TKXExportData& record);
    // The blocks of the working record and of the saved copy, each once; both become zero.
    static void FreeChangedStrings(TKXExportData& data, TKXExportData& saved);
    // UpdateItemDataFrom against the catalogue; with filled (the record as it was filled) only
    // the texts whose block the plug-in replaced are compared. A plug-in never writes into a
    // host block, so every other text is still the one the item had at the fill: for a fill
    // of the item's current values the result is the same, only quicker, and a fill made
    // ahead of a change of a shared entry's text does not undo that change.
    // arena: where the record's blocks may come from besides the heap (null: the heap alone).
    void TakeReadBack(TDBFieldID id, const TKXExportData& data, const TKXExportData* filled,
                      const TKXHostArena* arena = nullptr);

private:
    TKXDataBase* FParent;
    KXNativeUInt FHandler;
};

class TKXExportDataHelper : public TKXExportDataTools
{
public:
    TKXExportDataHelper(TKXDataBase* parent, KXNativeUInt handler);
    ~TKXExportDataHelper();
    TKXExportDataHelper(const TKXExportDataHelper&) = delete;
    TKXExportDataHelper& operator=(const TKXExportDataHelper&) = delete;

    // One read: fills a record (roFilePath := fileName unless empty), calls exportFnc, and
    // only when it answers 0 takes the changed fields back (TakeBack). 3 without a
    // procedure, 1 when the procedure or the host raised, else the procedure's answer.
    int32_t DoImportData(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName);
    // One write: as a read, but nothing is taken back; an exception of the procedure passes
    // on to the caller (the records are freed first).
    int32_t DoExportData(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName);
    // Clears state bits of the item through the catalogue, when any of them is set.
    void ClearStateBits(TDBFieldID id, uint8_t mask);

    // A read in parts, for reading ahead: GatherRecord takes the item's values into the saved
    // copy (its catalogue must not change meanwhile; roFilePath := fileName unless empty),
    // CompleteRecord makes the plug-in's record of it (roFilePath := fileName unless empty),
    // CallPrepared calls exportFnc on them and answers as DoImportData; only after 0 are the
    // records kept for TakeBack, else they are released. operationFlags join the record's
    // rwOperationFlags (ofFirstReading for a read that is prepared before the worker mark it
    // stands for is set). PrepareRecord is the first two.
    void GatherRecord(TDBFieldID id, uint32_t operationFlags, const QString& fileName = QString());
    void CompleteRecord(const QString& fileName);
    void PrepareRecord(TDBFieldID id, const QString& fileName, uint32_t operationFlags);
    int32_t CallPrepared(TExportDataProc exportFnc);
    // PrepareRecord and CallPrepared at once; a fill that raises answers 1.
    int32_t ReadRecord(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName, uint32_t operationFlags);
    // On the thread that owns the catalogue: the kept record into the item, the texts the
    // plug-in replaced and every number (TakeReadBack). The records stay until Release (or
    // the next read); an exception of the catalogue passes on.
    void TakeBack(TDBFieldID id);
    // Frees the blocks of both records; the helper is empty again.
    void Release();

private:
    void StoreTexts(const TRecordTexts& texts);

    TKXExportData FExportBuffer; // the saved copy
    TKXExportData FExportData;   // what the plug-in gets
    // The host's texts of the records and what the plug-in allocates while it reads: freed at
    // once by Release, which keeps a chunk for the next record, so that a helper reading many
    // files allocates and frees no block per text.
    TKXHostArena FArena;
    // One block for every empty text of the records: most texts of a record are empty, and a
    // plug-in never writes into or frees a host block, so they may share it. Every helper
    // shares the same one, which lives as long as the program.
    char16_t* FEmptyBlock = nullptr;
    bool FHolding = false; // the records may hold blocks (GatherRecord on)
};
