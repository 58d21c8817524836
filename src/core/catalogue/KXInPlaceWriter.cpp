/*
 * Updates parts of a saved catalogue file in place, so that small changes need no full save. A
 * save or load calls Allow with the layout it left, and each later write goes through WriteAt,
 * which checks the file before touching it. Block withdraws the permission when file and catalogue
 * may disagree, and it holds until the next Allow. The catalogue's own methods at the end forward
 * to this writer.
 */
#include "catalogue/KXInPlaceWriter.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStream.h"
#include "catalogue/KXPlayLists.h"
#include "platform/DriveTable.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>

#include <sys/file.h>
#include <sys/stat.h>

bool OptDirectFileWrite = true;

namespace {

constexpr qint64 WriteTimeLimitMs = 500;

// Fields that live in the fixed part alone: state, flags, rating, counters, disc serial, bit
// and sample rate, the five times, size, duration, BPM, gain, the user flags, broken link.
bool InFixedPart(TFields field)
{
    // The ranges are numeric field values, so renumbering TFields means changing them too.
    const int c = field;
    return (c >= 2 && c <= 6) || (c >= 8 && c <= 13) || (c >= 49 && c <= 55) || (c >= 62 && c <= 72);
}

} // namespace

TKXInPlaceWriter::TKXInPlaceWriter() = default;

TKXInPlaceWriter::~TKXInPlaceWriter()
{
    SetSourceFile(QString());
}

void TKXInPlaceWriter::SetSourceFile(const QString& name)
{
    // The same name keeps the open file with its lock and stamp. After a failed open FSourceFile
    // is empty, so the same name can be tried again.
    if (name == FSourceFile)
        return;
    if (FSourceFileStream) {
        FSourceFileStream->close();
        FSourceFileStream.reset();
    }
    FSourceFile.clear();
    if (name.isEmpty())
        return;
    auto file = std::make_unique<QFile>(TDriveTable::Current().ToHostPath(name));
    if (!file->exists() || !file->open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return;
    // Other programs may read the file but no second writer may join.
    if (flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
        return;
    FSourceFileStream = std::move(file);
    FSourceFile = name;
    RememberFileStamp();
}

void TKXInPlaceWriter::RememberFileStamp()
{
    // When fstat fails the stamp is all zeros, so the next check finds a mismatch and refuses to
    // write.
    struct stat info {};
    FStamp = fstat(FSourceFileStream->handle(), &info) == 0 ? StampOf(info) : TFileStamp{};
}

TKXInPlaceWriter::TFileStamp TKXInPlaceWriter::StampOf(const struct stat& info)
{
    return {uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size), int64_t(info.st_mtim.tv_sec),
            int64_t(info.st_mtim.tv_nsec)};
}

bool TKXInPlaceWriter::StillTheOpenedFile() const
{
    // The descriptor shows whether the contents changed, the name whether it still leads to the
    // same file. Size and time are compared through the descriptor alone.
    struct stat held {}, named {};
    if (fstat(FSourceFileStream->handle(), &held) != 0 ||
        stat(QFile::encodeName(FSourceFileStream->fileName()).constData(), &named) != 0)
        return false;
    return StampOf(held) == FStamp && StampOf(named).Device == FStamp.Device &&
           StampOf(named).Inode == FStamp.Inode;
}

void TKXInPlaceWriter::Allow(int64_t historySeek, int64_t historyRoom, int itemCount)
{
    FCanDirectWriteToFile = true;
    FPlayHistorySeek = historySeek;
    FHistoryRoom = historyRoom;
    FItemCountInFile = itemCount;
}

void TKXInPlaceWriter::Block()
{
    FCanDirectWriteToFile = false;
}

bool TKXInPlaceWriter::Ready() const
{
    return OptDirectFileWrite && FCanDirectWriteToFile && FSourceFileStream;
}

bool TKXInPlaceWriter::WriteAt(int64_t position, const char* data, int64_t size)
{
    QFile& file = *FSourceFileStream;
    // The range must lie inside the file, so a write never lengthens it: in a file of 1000 bytes,
    // 100 bytes at 900 fit and 101 do not.
    if (!StillTheOpenedFile() || position <= 0 || position + size > file.size() || !file.seek(position))
        return false;
    // Flushed before the stamp is taken, or the next check would mistake our own write for another
    // program's.
    const bool written = file.write(data, size) == size && file.flush();
    RememberFileStamp();
    return written;
}

bool TKXInPlaceWriter::WriteChangedRecords(TKXDataBase& db)
{
    if (!Ready())
        return true;
    for (TFields field : db.ChangedFieldSet())
        if (!InFixedPart(field)) {
            Block(); // the file no longer matches the catalogue outside the fixed parts
            return true;
        }
    if (db.Count() != FItemCountInFile) {
        Block();
        return true;
    }
    try {
        QElapsedTimer clock;
        clock.start();
        char raw[KXFixedPartSize];
        for (int i = 0; i < db.Count(); ++i) {
            // Running out of time does not block: the marks in memory stay set, so a later call
            // can write these records again.
            if (clock.elapsed() >= WriteTimeLimitMs)
                return true; // the rest waits for a full save; what was written stays valid
            const TDBFieldID id = db.Items(i);
            if (!id->HasCustMark(CustMarkChanged))
                continue;
            // Zero means that the record's place in the file is not known, as for an entry loaded
            // from beyond the 32-bit range.
            if (id->BinDataSeek == 0) {
                Block();
                return true;
            }
            EncodeFixedPart(*id, raw);
            // The mark is cleared only in the encoded copy, so the file does not store the record
            // as changed.
            raw[5] = char(uint8_t(raw[5]) & ~CustMarkChanged);
            if (!WriteAt(id->BinDataSeek, raw, KXFixedPartSize)) {
                Block();
                return true;
            }
        }
    } catch (...) {
        Block();
        return true;
    }
    return false;
}

bool TKXInPlaceWriter::WritePlayHistory(TKXDataBase& db)
{
    if (!Ready() || FPlayHistorySeek == 0 || db.Count() != FItemCountInFile)
        return false;
    try {
        QBuffer record;
        record.open(QIODevice::WriteOnly);
        const TCustomDBPlayList& history = *db.PlayHistory();
        history.WriteToStream(record, QString());
        // The room holds the record and its reserve exactly when only the entries changed;
        // a reader skips the reserve by the entry count, so anything else would misplace it.
        const int64_t reserve = 4 * int64_t(std::max(0, KXHistoryCapacity - history.Count()));
        // With 10 entries free the reserve is 40 bytes. A mismatch is found before anything is
        // written, so rating writes stay allowed.
        if (record.size() + reserve != FHistoryRoom)
            return false;
        QByteArray bytes = record.data();
        // Zeros overwrite entries left behind by a longer history.
        bytes.append(qsizetype(reserve), '\0');
        // A failed write may have left part of the record behind, so further writes are blocked.
        if (!WriteAt(FPlayHistorySeek, bytes.constData(), bytes.size())) {
            Block();
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// --- the catalogue's side ---

QString TKXDataBase::SourceFile() const
{
    return FInPlaceWriter->SourceFile();
}

void TKXDataBase::SetSourceFile(const QString& name)
{
    FInPlaceWriter->SetSourceFile(name);
}

bool TKXDataBase::WriteChangedRecordsInPlace()
{
    return FInPlaceWriter->WriteChangedRecords(*this);
}

void TKXDataBase::AddToPlayHistory(TDBFieldID itemID)
{
    TDBFieldIDList& entries = FPlayHistory->List;
    // At the bound a whole block is dropped from the front, so the list is not shifted for each
    // new entry.
    if (entries.size() >= size_t(KXMaxHistoryEntries))
        entries.erase(entries.begin(), entries.begin() + TCustomDBPlayList::DroppedAtBound);
    FPlayHistory->Add(itemID, nullptr);
    // The catalogue counts as changed only when the file did not take the new history.
    if (!FInPlaceWriter->WritePlayHistory(*this))
        FIsChange = true;
}
