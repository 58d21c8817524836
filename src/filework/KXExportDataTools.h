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
// owns the item's catalogue (a worker's child or buffer catalogue, or the main thread).

#include "KXExportHeader.h"
#include "KXItemRecord.h"

#include <QString>
#include <QStringView>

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

protected:
    void FillExportData(TDBFieldID id, TKXExportData& record);
    static char16_t* AllocExportString(QStringView text);
    // Replaces a host block of the record by a copy of text.
    static void ReplaceExportString(TKXExportData& record, size_t fieldOffset, QStringView text);
    static void FreeExportStrings(TKXExportData& record);
    // The blocks of the working record and of the saved copy, each once; both become zero.
    static void FreeChangedStrings(TKXExportData& data, TKXExportData& saved);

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
    // only when it answers 0 takes the changed fields back. 3 without a procedure, 1 when the
    // procedure or the host raised, else the procedure's answer.
    int32_t DoImportData(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName);
    // One write: as a read, but nothing is taken back; an exception of the procedure passes
    // on to the caller (the records are freed first).
    int32_t DoExportData(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName);
    // Clears state bits of the item through the catalogue, when any of them is set.
    void ClearStateBits(TDBFieldID id, uint8_t mask);

private:
    enum TTakeBack { tbNothing, tbWhenDone };
    int32_t CallPlugIn(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName, TTakeBack takeBack);
    void Prepare(TDBFieldID id, const QString& fileName);
    void Release();

    TKXExportData FExportBuffer; // the saved copy
    TKXExportData FExportData;   // what the plug-in gets
};
