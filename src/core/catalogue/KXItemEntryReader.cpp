#include "catalogue/KXItemEntryReader.h"

#include "catalogue/KXDataBaseStream.h"
#include "items/KXFields.h"
#include "items/KXItemArena.h"
#include "items/KXPathOrder.h"
#include "platform/AnsiCodePage.h"
#include "util/BroxPathUtils.h"
#include "util/KXError.h"
#include "util/KXTaskGroup.h"

#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <chrono>
#include <cstdio>

#include <cerrno>

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

static_assert(std::size(KXStoredStrings) == StringsPerItem());

namespace {

constexpr int ProgressStep = 1024;
constexpr size_t RunEntries = 2 * TKXItemTable::SliceFill; // entries one task makes into records
constexpr size_t WindowBytes = size_t(2) << 20;
constexpr size_t Headroom = size_t(1) << 20; // room before a window read ahead, for the run carried over
constexpr size_t AheadWindows = 3;          // windows of a file being read ahead of the walk
constexpr size_t MaxWindows = 8;            // windows read ahead of the record building
constexpr size_t SequentialChunk = 1 << 20; // a pipe grows the window by what it delivers
constexpr size_t PageBytes = size_t(2) << 20;

QString DamagedMessage()
{
    return QStringLiteral("Файл каталога повреждён или обрезан");
}

[[noreturn]] void Damaged()
{
    throw EKXError(DamagedMessage());
}

int32_t Int32At(const char* at)
{
    return qFromLittleEndian<int32_t>(at);
}

// Bytes of the device. Reused while the tasks that read it run, so that reading a large file
// touches fresh memory only for the first few windows.
struct TWindow
{
    struct TFree
    {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, TFree> Bytes;
    size_t Capacity = 0;
    size_t Filled = 0;
    std::atomic<int> Users{0}; // tasks that still read it
    // A read ahead of the walk: Wanted bytes of the file from At, Got of them arrived.
    qint64 At = 0;
    size_t Wanted = 0;
    size_t Got = 0;
    std::atomic<bool> Ready{false};

    void Reserve(size_t capacity)
    {
        const bool large = capacity >= PageBytes;
        const size_t rounded = large ? (capacity + PageBytes - 1) / PageBytes * PageBytes : std::max<size_t>(capacity, 64);
        char* bytes = static_cast<char*>(large ? std::aligned_alloc(PageBytes, rounded) : std::malloc(rounded));
        if (!bytes)
            throw std::bad_alloc();
        if (large)
            madvise(bytes, rounded, MADV_HUGEPAGE); // a hint: fewer page faults on first use
        Bytes.reset(bytes);
        Capacity = rounded;
    }
};


// One task's entries: Count entries from Offset of Window, the first being entry First of
// the stream and lying at file position Position.
struct TRun
{
    TWindow* Window = nullptr;
    size_t Offset = 0;
    size_t Count = 0;
    size_t Bytes = 0; // that the entries take, all present
    size_t First = 0;
    qint64 Position = 0;
    // Results, written by the task.
    TKXItemTable::TSlice Slice;
    TDBFieldID FirstId = nullptr;
    TDBFieldID LastId = nullptr;
    bool Sorted = true;
    int Deleted = 0;
};

struct TEntryShape
{
    int64_t RecordSize = 0;
    int64_t Strings = 0;
    int64_t Kept = 0; // strings taken into the record, at most StringsPerItem()
    const QString* RelativeTo = nullptr;
};

bool IsUtf16(const char* body, int32_t count)
{
    return count >= 2 && uint8_t(body[0]) == 0xFF && uint8_t(body[1]) == 0xFE;
}

// An entry's strings as the record takes them: the UTF-16 ones as they lie in the stored bytes.
struct TEntryTexts
{
    TDBStoredText Texts[dsCount]; // only those in Present are set
    uint16_t Present = 0;         // the slots with text
    bool Plain = true;            // every kept string is stored as UTF-16
};

// An empty UTF-16 text as stored: the count 2, then FF FE, read as one little-endian number.
constexpr uint64_t EmptyText = 0xFEFF'0000'0002ull;

// Bytes behind the available ones that a padded lay-out may read (never use): the most its
// walk can step past the end before it finds out, and one read more.
constexpr size_t LayOutSlack = 96;

// The size of the entry at 'at', in one pass over its counts, taking the UTF-16 strings on the
// way; 0 when the entry does not lie whole within the available bytes. OurShape: the entry
// holds our strings and no others (known when compiled, so the walk over them is unrolled).
// Padded: LayOutSlack readable bytes follow the available ones, so that the counts are read
// without a bound check each; a walk that stepped past the end is told by where it ended.
template <bool OurShape, bool Padded>
size_t LayOutAs(const char* at, size_t available, const TEntryShape& shape, TEntryTexts& laid)
{
    constexpr int64_t Ours = StringsPerItem();
    static_assert(!Padded || OurShape, "only a known number of strings stays within the room");
    static_assert(LayOutSlack >= 6 * size_t(Ours) + 8);
    // Locals, so that the stores into laid do not make the compiler read the shape again.
    const int64_t strings = OurShape ? Ours : shape.Strings;
    const int64_t kept = OurShape ? Ours : shape.Kept;
    uint16_t present = 0;
    bool plain = true;
    laid.Present = 0;
    if (size_t(shape.RecordSize) > available)
        return 0;
    const char* p = at + shape.RecordSize;
    const char* const limit = at + available;
#pragma GCC unroll 11
    for (int64_t s = 0; s < strings; ++s) {
        if (!Padded && limit - p < 8) {
            if (limit - p < 4)
                return 0;
        } else if ((qFromLittleEndian<uint64_t>(p) & 0xFFFF'FFFF'FFFFull) == EmptyText) {
            // Most strings are empty, stored as a count of 2 and the byte-order mark: both
            // are read and checked in one go.
            p += 6;
            continue;
        }
        const int32_t count = Int32At(p);
        p += 4;
        if (count <= 0)
            continue;
        if (limit - p < ptrdiff_t(count))
            return 0;
        if (s < kept) {
            if (!IsUtf16(p, count)) {
                plain = false;
            } else if (count >= 4) { // more than the byte-order mark of an empty text
                const TDynString slot = KXStoredStrings[s];
                laid.Texts[slot] = {p + 2, size_t(count - 2) / 2, false};
                present |= uint16_t(1u << slot);
            }
        }
        p += count;
    }
    if (Padded && p > limit)
        return 0;
    laid.Present = present;
    laid.Plain = plain;
    return size_t(p - at);
}

// Padded: as LayOutAs; an entry of another shape is read with a bound check per count, since
// its strings (as many as the file says) could step past any room behind the bytes.
template <bool Padded> size_t LayOut(const char* at, size_t available, const TEntryShape& shape, TEntryTexts& laid)
{
    if (shape.Strings == StringsPerItem() && shape.Kept == StringsPerItem())
        return LayOutAs<true, Padded>(at, available, shape, laid);
    return LayOutAs<false, false>(at, available, shape, laid);
}

// Calls take(slot, body, count) for each stored string that the record keeps and that has
// bytes (all of the entry present).
template <class F> void ForEachText(const char* at, const TEntryShape& shape, F&& take)
{
    at += shape.RecordSize;
    for (int64_t s = 0; s < shape.Strings; ++s) {
        const int32_t count = Int32At(at);
        at += 4;
        if (count <= 0)
            continue;
        if (s < shape.Kept)
            take(KXStoredStrings[s], at, count);
        at += count;
    }
}

// MakeRecord for an entry with texts to convert first: stored in the ANSI code page, or a
// path stored relative to the catalogue file.
TDBFieldID MakeConvertedRecord(const char* at, const TEntryShape& shape, TArenaBatch& batch)
{
    TDBStoredText texts[dsCount];
    QString converted[dsCount]; // texts that are not stored as UTF-16
    ForEachText(at, shape, [&](TDynString slot, const char* body, int32_t count) {
        if (IsUtf16(body, count)) {
            texts[slot] = {body + 2, size_t(count - 2) / 2, false};
        } else {
            converted[slot] = AnsiCodePage::ToUnicode(body, count);
            texts[slot] = {converted[slot].utf16(), size_t(converted[slot].size()), true};
        }
    });
    if (shape.RelativeTo) {
        QString stored = converted[dsFilePath];
        const TDBStoredText& path = texts[dsFilePath];
        if (!path.Native) {
            stored.resize(qsizetype(path.Units));
            if (path.Units > 0)
                qFromLittleEndian<uint16_t>(path.Data, qsizetype(path.Units), stored.data());
        }
        converted[dsFilePath] = ExpandRelPath(*shape.RelativeTo, stored);
        texts[dsFilePath] = {converted[dsFilePath].utf16(), size_t(converted[dsFilePath].size()), true};
    }
    TDBFieldID made = NewFieldRec(texts, batch);
    DecodeFixedPart(at, shape.RecordSize, *made);
    return made;
}

// One entry into a record; at is its first byte, laid what LayOut found of it.
TDBFieldID MakeRecord(const char* at, const TEntryTexts& laid, const TEntryShape& shape, TArenaBatch& batch)
{
    if (shape.RelativeTo || !laid.Plain)
        return MakeConvertedRecord(at, shape, batch);
    // Most entries hold UTF-16 texts only: those are taken as they lie in the stored bytes.
    TDBFieldID made = NewFieldRec(laid.Texts, laid.Present, batch);
    DecodeFixedPart(at, shape.RecordSize, *made);
    return made;
}

// ComparePathsWOCase(a, b) <= 0, and the main table's step of b after a: both come from the
// start the two paths share, which is passed once.
bool InPathOrder(QStringView a, QStringView b, uint64_t& step)
{
    const qsizetype shared = CommonPathPrefix(a, b);
    step = TKXItemTable::StepAfter(b, shared);
    return ComparePathsWOCase(a.sliced(shared), b.sliced(shared)) <= 0;
}

// Things kept from task to task (memory warm in the cache, record batches that cut ever
// longer spans), each serving one task at a time.
template <class T> class TTaskPool
{
public:
    template <class... Args> std::unique_ptr<T> Take(Args&&... args)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (!FKept.empty()) {
                std::unique_ptr<T> kept = std::move(FKept.back());
                FKept.pop_back();
                return kept;
            }
        }
        return std::make_unique<T>(std::forward<Args>(args)...);
    }

    void Give(std::unique_ptr<T> kept)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FKept.push_back(std::move(kept));
    }

private:
    std::mutex FLock;
    std::vector<std::unique_ptr<T>> FKept;
};

// A walked load's record batches: one per run would leave much of each span it cuts unused.
using TBatchPool = TTaskPool<TArenaBatch>;

void MakeRun(TRun& run, const TEntryShape& shape, TBatchPool& pool)
{
    std::vector<TDBFieldID> ids;
    std::vector<uint64_t> steps;
    ids.reserve(run.Count);
    std::unique_ptr<TArenaBatch> taken = pool.Take();
    TArenaBatch& batch = *taken;
    try {
        steps.resize(run.Count);
        const char* at = run.Window->Bytes.get() + run.Offset;
        const char* const start = at;
        for (size_t i = 0; i < run.Count; ++i) {
            const qint64 entryAt = run.Position + (at - start);
            TEntryTexts laid;
            const size_t size = LayOut<false>(at, run.Bytes - size_t(at - start), shape, laid);
            TDBFieldID id = MakeRecord(at, laid, shape, batch);
            at += size;
            ids.push_back(id);
            id->BinDataSeek = entryAt <= std::numeric_limits<int32_t>::max() ? int32_t(entryAt) : 0;
            id->BinData.AbsIndex = int32_t(run.First + i); // stored positions are not trusted
            id->SetCustMark(0);
            run.Deleted += id->BinData.Exist ? 0 : 1;
            if (i > 0 && !InPathOrder(ids[i - 1]->FilePath(), id->FilePath(), steps[i]))
                run.Sorted = false;
        }
        run.Slice = TKXItemTable::MakeSlice(ids.data(), ids.size(), steps.data());
    } catch (...) {
        for (TDBFieldID id : ids)
            FreeFieldRec(id);
        run.Window->Users.fetch_sub(1, std::memory_order_release);
        pool.Give(std::move(taken));
        throw;
    }
    pool.Give(std::move(taken));
    run.FirstId = ids.empty() ? nullptr : ids.front();
    run.LastId = ids.empty() ? nullptr : ids.back();
    run.Window->Users.fetch_sub(1, std::memory_order_release);
}

// Walks the entries on the calling thread and hands runs of them to the group.
class TEntryWalk
{
public:
    TEntryWalk(QIODevice& stream, const TKXItemEntriesShape& shape, TKXTaskGroup& group)
        : FStream(stream), FGroup(group), FSequential(stream.isSequential())
    {
        FShape.RecordSize = shape.RecordSize;
        FShape.Strings = shape.StringsPerItem;
        FShape.Kept = std::min<int64_t>(shape.StringsPerItem, StringsPerItem());
        FShape.RelativeTo = shape.RelativeTo.isEmpty() ? nullptr : &shape.RelativeTo;
        FStartPosition = stream.pos();
        FRemaining = FSequential ? 0 : std::max<qint64>(stream.size() - FStartPosition, 0);
        // A file is read by the helpers, a few windows ahead of the walk, so that the walk
        // waits neither for the copy nor for the disk while there are runs to hand out.
        const auto* file = qobject_cast<const QFileDevice*>(&stream);
        if (!FSequential && group.Helpers() > 0 && file && file->handle() >= 0) {
            FHandle = file->handle();
            FNextRead = FStartPosition;
        }
    }

    ~TEntryWalk()
    {
        // A failed walk: no task may still read a window or hold records.
        FGroup.Cancel();
        for (const TRun& run : FRuns)
            run.Slice.ForEach([](TDBFieldID id) { FreeFieldRec(id); });
    }

    void Walk(size_t count, const std::function<void(int)>& progress)
    {
        // The bytes of the run being walked, refreshed whenever more are read.
        const char* run = nullptr;
        size_t present = 0;
        const auto need = [&](size_t upTo) {
            if (upTo > present) {
                Ensure(upTo);
                run = FWindow->Bytes.get() + FStart;
                present = FWindow->Filled - FStart;
            }
        };
        const size_t fixed = size_t(FShape.RecordSize);
        const int64_t strings = FShape.Strings;
        if (count > 0) {
            Ensure(0); // a window to hand runs from, even when the entries take no bytes
            run = FWindow->Bytes.get() + FStart;
        }
        size_t inRun = 0;
        size_t entry = 0; // the entry being walked, relative to the run's start
        for (size_t i = 0; i < count; ++i) {
            if (i % ProgressStep == 0)
                progress(int(i));
            size_t end = entry + fixed;
            for (int64_t s = 0; s < strings; ++s) {
                need(end + 4);
                const int32_t length = Int32At(run + end);
                end += 4 + size_t(std::max(length, 0));
            }
            need(end);
            entry = end;
            if (++inRun == RunEntries || i + 1 == count) {
                Hand(i + 1 - inRun, inRun, entry);
                run = FWindow->Bytes.get() + FStart;
                present = FWindow->Filled - FStart;
                inRun = 0;
                entry = 0;
            }
        }
        FGroup.Wait();
        if (!FSequential && FWindow && !FStream.seek(FStartPosition)) // bytes were read beyond the entries
            Damaged();
    }

    TKXLoadedItems Results()
    {
        TKXLoadedItems loaded;
        TDBFieldID last = nullptr;
        loaded.Table.reserve(FRuns.size());
        for (TRun& run : FRuns) {
            if (!run.Sorted || (last && ComparePathsWOCase(last->FilePath(), run.FirstId->FilePath()) > 0))
                loaded.Sorted = false;
            last = run.LastId;
            loaded.Deleted += run.Deleted;
            loaded.Count += run.Count;
            loaded.Table.push_back(std::move(run.Slice));
        }
        FRuns.clear();
        return loaded;
    }

private:
    // Makes bytes [FStart, FStart + upTo) of the window present.
    void Ensure(size_t upTo)
    {
        if (FHandle >= 0) {
            EnsureAhead(upTo);
            return;
        }
        if (!FWindow)
            NextWindow(upTo);
        while (FWindow->Filled < FStart + upTo) {
            const size_t missing = FStart + upTo - FWindow->Filled;
            if (!FSequential && qint64(missing) > FRemaining)
                Damaged(); // checked before anything is allocated for it
            if (FStart + upTo > FWindow->Capacity)
                NextWindow(upTo);
            const size_t room = FWindow->Capacity - FWindow->Filled;
            // A random-access device fills the window (few large reads keep a cold file
            // streaming from the disk); a sequential one gives only what the walk needs.
            const qint64 want = FSequential ? qint64(std::min(room, FStart + upTo - FWindow->Filled))
                                            : std::min<qint64>(qint64(room), FRemaining);
            const qint64 got = FStream.read(FWindow->Bytes.get() + FWindow->Filled, want);
            if (got <= 0)
                Damaged();
            FWindow->Filled += size_t(got);
            if (!FSequential)
                FRemaining -= got;
        }
    }

    // Moves the bytes of the run being walked to the start of another window that can hold
    // upTo of them.
    void NextWindow(size_t upTo)
    {
        const size_t carry = FWindow ? FWindow->Filled - FStart : 0;
        size_t capacity;
        if (FSequential)
            capacity = std::min(upTo, carry + std::max(carry, SequentialChunk));
        else
            capacity = std::min<size_t>(std::max(WindowBytes, upTo), carry + size_t(FRemaining));
        TWindow* next = FreeWindow();
        if (next->Capacity < capacity)
            next->Reserve(capacity);
        if (carry > 0)
            std::memcpy(next->Bytes.get(), FWindow->Bytes.get() + FStart, carry);
        next->Filled = carry;
        FWindow = next;
        FStart = 0;
    }

    // The same for a file read ahead: the run carried over goes into the room before the next
    // window's bytes, or with them into a window of its own when it is longer.
    void EnsureAhead(size_t upTo)
    {
        while (!FWindow || FWindow->Filled < FStart + upTo) {
            const size_t present = FWindow ? FWindow->Filled - FStart : 0;
            const size_t missing = upTo - present;
            if (qint64(missing) > FRemaining + FAheadBytes)
                Damaged(); // checked before anything is allocated for it
            ReadAhead();
            if (FAhead.empty()) { // nothing left to read: the entries take no bytes
                FWindow = FreeWindow();
                if (FWindow->Capacity == 0)
                    FWindow->Reserve(0);
                FWindow->Filled = FStart = 0;
                return;
            }
            TWindow* ahead = FAhead.front();
            while (!ahead->Ready.load(std::memory_order_acquire))
                FGroup.HelpOnce();
            if (ahead->Got != ahead->Wanted)
                Damaged();
            if (present <= Headroom) {
                if (present > 0)
                    std::memcpy(ahead->Bytes.get() + Headroom - present, FWindow->Bytes.get() + FStart, present);
                ahead->Filled = Headroom + ahead->Got;
                FStart = Headroom - present;
                FWindow = ahead;
                TakeAhead();
            } else {
                TWindow* whole = FreeWindow();
                const size_t more = missing > ahead->Got ? missing - ahead->Got : 0; // read at once
                if (whole->Capacity < present + ahead->Got + more)
                    whole->Reserve(present + ahead->Got + more);
                std::memcpy(whole->Bytes.get(), FWindow->Bytes.get() + FStart, present);
                std::memcpy(whole->Bytes.get() + present, ahead->Bytes.get() + Headroom, ahead->Got);
                whole->Filled = present + ahead->Got;
                TakeAhead();
                if (more > 0) {
                    // What is still missing follows the windows being read ahead.
                    CancelAhead();
                    if (ReadFileAt(FHandle, whole->Bytes.get() + whole->Filled, more, FNextRead) != more)
                        Damaged();
                    whole->Filled += more;
                    FNextRead += qint64(more);
                    FRemaining -= qint64(more);
                }
                FStart = 0;
                FWindow = whole;
            }
            ReadAhead();
        }
    }

    void TakeAhead()
    {
        FAheadBytes -= qint64(FAhead.front()->Wanted);
        FAhead.pop_front();
    }

    // Gives up the windows read ahead (after their reads): a long entry reads the file itself.
    void CancelAhead()
    {
        for (TWindow* window : FAhead)
            while (!window->Ready.load(std::memory_order_acquire))
                FGroup.HelpOnce();
        if (!FAhead.empty()) {
            FNextRead = FAhead.front()->At;
            FRemaining += FAheadBytes;
        }
        FAhead.clear();
        FAheadBytes = 0;
    }

    // Keeps a few windows of the file being read on the helpers, ahead of the walk.
    void ReadAhead()
    {
        while (FRemaining > 0 && FAhead.size() < AheadWindows)
            ReadNext();
    }

    void ReadNext()
    {
        TWindow* window = FreeWindow();
        window->Wanted = size_t(std::min<qint64>(qint64(WindowBytes), FRemaining));
        if (window->Capacity < Headroom + window->Wanted)
            window->Reserve(Headroom + window->Wanted);
        window->At = FNextRead;
        window->Got = 0;
        window->Ready.store(false, std::memory_order_relaxed);
        FNextRead += qint64(window->Wanted);
        FRemaining -= qint64(window->Wanted);
        window->Users.fetch_add(1, std::memory_order_relaxed);
        FAhead.push_back(window);
        FAheadBytes += qint64(window->Wanted);
        const int handle = FHandle;
        FGroup.RunFirst([window, handle] {
            window->Got = ReadFileAt(handle, window->Bytes.get() + Headroom, window->Wanted, window->At);
            window->Ready.store(true, std::memory_order_release);
            window->Users.fetch_sub(1, std::memory_order_release);
        });
    }

    TWindow* FreeWindow()
    {
        for (;;) {
            for (const std::unique_ptr<TWindow>& window : FWindows)
                if (window.get() != FWindow && std::find(FAhead.begin(), FAhead.end(), window.get()) == FAhead.end() &&
                    window->Users.load(std::memory_order_acquire) == 0)
                    return window.get();
            if (FWindows.size() < MaxWindows) {
                FWindows.push_back(std::make_unique<TWindow>());
                return FWindows.back().get();
            }
            FGroup.HelpOnce();
        }
    }

    void Hand(size_t first, size_t count, size_t bytes)
    {
        TRun& run = FRuns.emplace_back();
        run.Window = FWindow;
        run.Offset = FStart;
        run.Count = count;
        run.Bytes = bytes;
        run.First = first;
        run.Position = FStartPosition;
        FStart += bytes;
        FStartPosition += qint64(bytes);
        FWindow->Users.fetch_add(1, std::memory_order_relaxed);
        TRun* task = &run;
        const TEntryShape* shape = &FShape;
        TBatchPool* pool = &FBatches;
        FGroup.Run([task, shape, pool] { MakeRun(*task, *shape, *pool); });
    }

    QIODevice& FStream;
    TKXTaskGroup& FGroup;
    const bool FSequential;
    TEntryShape FShape;
    std::vector<std::unique_ptr<TWindow>> FWindows;
    TWindow* FWindow = nullptr;
    size_t FStart = 0;          // offset in the window of the run being walked
    qint64 FStartPosition = 0;  // its file position
    qint64 FRemaining = 0;      // bytes of a random-access device not read yet
    int FHandle = -1;           // a file read ahead: its descriptor
    qint64 FNextRead = 0;       // and where the next window starts
    std::deque<TWindow*> FAhead; // the windows being read ahead, in file order
    qint64 FAheadBytes = 0;     // the bytes they are to hold
    std::deque<TRun> FRuns;     // deque: a task's run keeps its place while more are added
    TBatchPool FBatches;
};

// --- a large file, read in parts ---
//
// The entries of a large file are split by byte ranges (parts) that the group reads and makes
// into records all at once, so that no thread walks the whole file first. A part does not know
// where its first entry begins: it takes the first place from which a few entries in a row
// parse and carry consecutive stored positions. The parts are then checked in file order:
// each must begin exactly where the one before it ended, and one that does not is read again
// from there. Whatever the file holds, the records are those the walk above would make.

constexpr qint64 PartBytes = qint64(2) << 20;
constexpr size_t CursorBlock = size_t(256) << 10; // what a part reads at a time
constexpr int SyncEntries = 3;                    // entries in a row that place a part's start
constexpr int CacheProbes = 16;                   // places where a file is checked to be in the cache
constexpr qint64 ExistOffset = 4;                 // of the existence flag in the fixed part

// A part's bytes, read a block at a time into memory that stays in the cache.
class TFileCursor
{
public:
    TFileCursor(int handle, qint64 fileEnd) : FHandle(handle), FFileEnd(fileEnd) {}

    // Bytes [at, at + count) of the file, or nil when the file ends before them. Bytes before
    // keepFrom (at most at) are no longer needed.
    const char* Get(qint64 at, size_t count, qint64 keepFrom)
    {
        if (at >= FStart && at + qint64(count) <= FStart + qint64(FFilled))
            return FBytes.get() + (at - FStart);
        return Fill(at, count, keepFrom);
    }

    // The bytes from at that the block holds (nil when it holds none), read nothing.
    const char* Buffered(qint64 at, size_t& available) const
    {
        if (at < FStart || at >= FStart + qint64(FFilled))
            return nullptr;
        available = size_t(FStart + qint64(FFilled) - at);
        return FBytes.get() + (at - FStart);
    }

    // Four bytes anywhere in the file, read without moving the block; false past the end.
    bool Peek32(qint64 at, int32_t& value)
    {
        if (at < 0 || at + 4 > FFileEnd)
            return false;
        if (at >= FStart && at + 4 <= FStart + qint64(FFilled)) {
            value = Int32At(FBytes.get() + (at - FStart));
            return true;
        }
        char raw[4];
        if (ReadFileAt(FHandle, raw, 4, at) != 4)
            return false;
        value = Int32At(raw);
        return true;
    }

private:
    const char* Fill(qint64 at, size_t count, qint64 keepFrom)
    {
        if (at < 0 || at + qint64(count) > FFileEnd)
            return nullptr;
        keepFrom = std::min(keepFrom, at);
        const bool keeps = keepFrom >= FStart && keepFrom <= FStart + qint64(FFilled);
        if (!keeps) {
            FStart = keepFrom;
            FFilled = 0;
        } else if (keepFrom > FStart) {
            const size_t drop = size_t(keepFrom - FStart);
            std::memmove(FBytes.get(), FBytes.get() + drop, FFilled - drop);
            FFilled -= drop;
            FStart = keepFrom;
        }
        const size_t needed = size_t(at - FStart) + count;
        if (needed > FCapacity) {
            const size_t capacity = std::max(needed, std::max(CursorBlock, 2 * FCapacity));
            // Zeroed: a lay-out may read what no fill has written yet (it never uses it).
            std::unique_ptr<char[]> grown(new char[capacity + LayOutSlack]());
            if (FFilled > 0)
                std::memcpy(grown.get(), FBytes.get(), FFilled);
            FBytes = std::move(grown);
            FCapacity = capacity;
        }
        const qint64 filledEnd = FStart + qint64(FFilled);
        const size_t wanted = size_t(std::min<qint64>(qint64(FCapacity - FFilled), FFileEnd - filledEnd));
        const size_t got = ReadFileAt(FHandle, FBytes.get() + FFilled, wanted, filledEnd);
        FFilled += got;
        if (FFilled < needed)
            return nullptr; // the file is shorter than it said
        return FBytes.get() + (at - FStart);
    }

    int FHandle;
    qint64 FFileEnd;
    std::unique_ptr<char[]> FBytes;
    size_t FCapacity = 0; // LayOutSlack more bytes follow
    size_t FFilled = 0;
    qint64 FStart = 0;
};

// What a part's task works with, kept for the next part: memory that is warm in the cache,
// and the record memory its batch holds.
struct TPartTools
{
    TPartTools(int handle, qint64 fileEnd) : Cursor(handle, fileEnd) {}
    TFileCursor Cursor;
    TArenaBatch Batch;
};

// One byte range of the entries and what its task made of it.
struct TPart
{
    qint64 Begin = 0; // entries that begin in [Begin, Limit) belong to the part
    qint64 Limit = 0;
    qint64 First = -1; // where its first entry begins; -1 when no place was found
    qint64 End = 0;    // behind its last entry
    bool Broken = false; // the entry at End runs past the end of the file
    std::vector<TDBFieldID> Ids; // while its records are made
    // Learnt while the records are fresh in the cache.
    std::vector<uint64_t> Steps; // the main table's, of each record after the one before it
    // The records in the main table's chunks, made on joining (each chunk works out its first
    // step again, so the step across two parts is never needed). Made by the joining thread:
    // the system's allocator grows a helper's heap a page at a time for the many small lists
    // of the chunks, each step a change of the mappings that stalls the other threads.
    TKXItemTable::TSlice Slice;
    size_t Count = 0;
    TDBFieldID FirstId = nullptr;
    TDBFieldID LastId = nullptr;
    bool Sorted = true;    // the paths are in our order
    int Deleted = 0;       // records stored marked deleted
    int64_t IndexFrom = 0; // the first record's stored position
    bool Numbered = true;  // the stored positions count up from it
    std::atomic<bool> Done{false};
};

class TFileParts
{
public:
    TFileParts(int handle, qint64 fileEnd, qint64 start, qint64 length, const TEntryShape& shape, size_t count)
        : FHandle(handle), FFileEnd(fileEnd), FStart(start), FRegionEnd(start + length), FShape(shape),
          FCount(count)
    {
        const qint64 parts = std::max<qint64>((length + PartBytes - 1) / PartBytes, 1);
        for (qint64 k = 0; k < parts; ++k) {
            TPart& part = FParts.emplace_back();
            part.Begin = start + k * length / parts;
            part.Limit = start + (k + 1) * length / parts;
        }
        FParts.front().First = start;
    }

    ~TFileParts()
    {
        // A failed load: no task may still make records, and none of them stays.
        if (FGroup)
            FGroup->Cancel();
        for (TPart& part : FParts) {
            FreeAll(part.Ids);
            FreeAll(part.Slice);
        }
        for (TKXItemTable::TSlice& slice : FSlices)
            FreeAll(slice);
    }

    static bool Fits(const QIODevice& stream, const TKXItemEntriesShape& shape, const TKXTaskGroup& group)
    {
        const auto* file = qobject_cast<const QFileDevice*>(&stream);
        if (!file || file->handle() < 0 || stream.isSequential() || group.Helpers() == 0)
            return false;
        const qint64 end = stream.pos() + qint64(shape.Length);
        // Stored positions are 32-bit; a file beyond that is walked as before. So is a file
        // that is not in the cache: parts read side by side would defeat the system's
        // read-ahead, where the walk reads the disc in order.
        return shape.Length > 0 && size_t(shape.Count) >= RunEntries && end <= stream.size() &&
               end <= std::numeric_limits<int32_t>::max() && InCache(file->handle(), stream.pos(), shape.Length);
    }

    // Whether the entries' bytes are in the system's cache, as far as a few places show.
    static bool InCache(int handle, qint64 start, qint64 length)
    {
        for (int k = 0; k < CacheProbes; ++k) {
            char byte;
            iovec place{&byte, 1};
            const ssize_t got = preadv2(handle, &place, 1, off_t(start + k * length / CacheProbes), RWF_NOWAIT);
            if (got < 0 && errno == EAGAIN)
                return false; // a system that cannot tell says otherwise, and the parts are read
        }
        return true;
    }

    // The parts are joined in order as they are done, each made into its slice of the main
    // table while later parts are still being read; the side work is done meanwhile.
    TKXLoadedItems Read(TKXTaskGroup& group, const std::function<void(int)>& progress, const TKXSideWork& sideWork)
    {
        FGroup = &group;
        for (TPart& part : FParts) {
            TPart* task = &part;
            group.Run([this, task] {
                ReadPart(*task);
                task->Done.store(true, std::memory_order_release);
            });
        }
        FSlices.reserve(FParts.size() + 1); // never grows: renumbering tasks hold its slices
        FAt = FStart;
        for (const std::function<void()>& work : sideWork) {
            work();
            // The parts done meanwhile are joined, so that the lists they were made in go
            // back to the helpers for the parts still to make.
            Join(group, progress, false);
        }
        Join(group, progress, true);
        if (FTaken < FCount) {
            // The header gave the entries fewer bytes than they take.
            TPart& rest = FParts.emplace_back();
            MakeEntries(RereadTools(), rest, FAt, FFileEnd + 1, FCount - FTaken);
            FAt = Take(rest, progress, group);
            if (FTaken < FCount)
                Damaged();
        }
        group.Wait();
        FEnd = FAt;
        TKXLoadedItems loaded;
        loaded.Table = std::move(FSlices);
        FSlices.clear(); // the table holds them now
        loaded.Sorted = FSorted;
        loaded.Deleted = FDeleted;
        loaded.Count = FTaken;
        return loaded;
    }

    qint64 End() const { return FEnd; }

private:
    // Joins the parts in order, those done so far or (wait) all of them.
    void Join(TKXTaskGroup& group, const std::function<void(int)>& progress, bool wait)
    {
        for (; FJoined < FParts.size(); ++FJoined) {
            TPart& part = FParts[FJoined];
            if (!part.Done.load(std::memory_order_acquire)) {
                if (!wait)
                    return;
                while (!part.Done.load(std::memory_order_acquire))
                    group.HelpOnce();
            }
            if (FTaken == FCount)
                continue;
            if (part.First != FAt) {
                // Its first entry was guessed wrong: read again from where the last one ended.
                Forget(part);
                MakeEntries(RereadTools(), part, FAt, part.Limit, FCount - FTaken);
            }
            FAt = Take(part, progress, group);
            if (part.Broken && FTaken < FCount)
                Damaged();
        }
    }

    // The tools for parts read again on this thread.
    TPartTools& RereadTools()
    {
        if (!FReread)
            FReread = std::make_unique<TPartTools>(FHandle, FFileEnd);
        return *FReread;
    }

    static void FreeAll(std::vector<TDBFieldID>& ids)
    {
        for (TDBFieldID id : ids)
            FreeFieldRec(id);
        ids.clear();
    }

    static void FreeAll(TKXItemTable::TSlice& slice)
    {
        slice.ForEach([](TDBFieldID id) { FreeFieldRec(id); });
        slice = TKXItemTable::TSlice();
    }

    // Drops what the part's task made of it.
    static void Forget(TPart& part)
    {
        FreeAll(part.Ids);
        FreeAll(part.Slice);
        part.Steps.clear();
        part.Count = 0;
        part.FirstId = part.LastId = nullptr;
        part.Broken = false;
        part.Sorted = part.Numbered = true;
        part.Deleted = 0;
    }

    // Moves the part's records into its slice of the main table; the lists they were made in
    // are given back at once, so that the parts made later take the same memory.
    static void Seal(TPart& part)
    {
        part.Slice = TKXItemTable::MakeSlice(part.Ids.data(), part.Ids.size(), part.Steps.data());
        part.Count = part.Ids.size();
        part.FirstId = part.Ids.empty() ? nullptr : part.Ids.front();
        part.LastId = part.Ids.empty() ? nullptr : part.Ids.back();
        std::vector<TDBFieldID>().swap(part.Ids);
        std::vector<uint64_t>().swap(part.Steps);
    }

    // The size of the entry at 'at' from its string counts, or 0 when it does not fit before
    // bound. Counts near the block are read with it (bytes from keepFrom on stay); a count far
    // ahead, as a false start may give, is read alone.
    qint64 EntrySize(TFileCursor& cursor, qint64 at, qint64 bound, qint64 keepFrom) const
    {
        qint64 end = FShape.RecordSize;
        for (int64_t s = 0; s < FShape.Strings; ++s) {
            int32_t length = 0;
            const qint64 countAt = at + end;
            if (countAt - keepFrom < qint64(4 * CursorBlock)) {
                const char* bytes = cursor.Get(countAt, 4, keepFrom);
                if (!bytes)
                    return 0;
                length = Int32At(bytes);
            } else if (!cursor.Peek32(countAt, length)) {
                return 0;
            }
            end += 4 + std::max(length, 0);
            if (at + end > bound)
                return 0;
        }
        return end;
    }

    // Whether an entry at 'at' looks like one a writer makes: its existence flag 0 or 1 and its
    // path a UTF-16 text. Most false starts end here, before their "counts" send the check to
    // far places of the file.
    bool LooksLikeAStart(TFileCursor& cursor, qint64 at, qint64 keepFrom) const
    {
        if (FShape.RecordSize > ExistOffset) {
            const char* exist = cursor.Get(at + ExistOffset, 1, keepFrom);
            if (!exist || uint8_t(*exist) > 1)
                return false;
        }
        if (FShape.Strings > 0) {
            const char* mark = cursor.Get(at + FShape.RecordSize + 4, 2, keepFrom);
            if (!mark || uint8_t(mark[0]) != 0xFF || uint8_t(mark[1]) != 0xFE)
                return false;
        }
        return true;
    }

    // A part's first entry: the first place from which SyncEntries entries in a row fit and
    // carry consecutive stored positions (or reach the end of the entries exactly); with
    // likely, only among places that LooksLikeAStart. A place found wrong is only read again
    // on joining, so the guess decides the speed, never the records.
    qint64 FindFirst(TFileCursor& cursor, const TPart& part, bool likely) const
    {
        for (qint64 at = part.Begin; at < part.Limit; ++at) {
            int32_t index = 0;
            const char* bytes = cursor.Get(at, 4, part.Begin);
            if (!bytes)
                break;
            index = Int32At(bytes);
            if (index < 0 || size_t(index) >= FCount)
                continue;
            if (likely && !LooksLikeAStart(cursor, at, part.Begin))
                continue;
            qint64 next = at;
            int k = 0;
            for (; k < SyncEntries; ++k) {
                const qint64 size = EntrySize(cursor, next, FRegionEnd, part.Begin);
                if (size == 0)
                    break;
                next += size;
                int32_t following = 0;
                if (next == FRegionEnd || (cursor.Peek32(next, following) && following != index + k + 1))
                    break;
            }
            if (k == SyncEntries || next == FRegionEnd)
                return at;
        }
        return -1;
    }

    void ReadPart(TPart& part)
    {
        std::unique_ptr<TPartTools> tools = FTools.Take(FHandle, FFileEnd);
        tools->Cursor.Get(part.Begin, 0, part.Begin); // the part's first block
        if (part.First < 0)
            part.First = FindFirst(tools->Cursor, part, true);
        if (part.First < 0) // stored in the ANSI code page, or by another writer
            part.First = FindFirst(tools->Cursor, part, false);
        if (part.First >= 0)
            MakeEntries(*tools, part, part.First, part.Limit, std::numeric_limits<size_t>::max());
        FTools.Give(std::move(tools));
    }

    // Makes records of the entries from 'at' until one begins at or beyond limit, or count
    // are made.
    void MakeEntries(TPartTools& tools, TPart& part, qint64 at, qint64 limit, size_t count) const
    {
        TFileCursor& cursor = tools.Cursor;
        TArenaBatch& batch = tools.Batch;
        if (at < limit) { // a long entry before it may have ended beyond the part
            const size_t likely = size_t(std::min<qint64>(limit - at, PartBytes) / 256) + 16;
            part.Ids.reserve(part.Ids.size() + likely);
            part.Steps.reserve(part.Steps.size() + likely);
        }
        TEntryTexts laid;
        while (at < limit && count-- > 0) {
            // Most entries lie whole in the block read: their counts are read once, in place.
            size_t available = 0;
            const char* bytes = cursor.Buffered(at, available);
            size_t size = bytes ? LayOut<true>(bytes, available, FShape, laid) : 0;
            if (size == 0) {
                const qint64 whole = EntrySize(cursor, at, FFileEnd, at);
                bytes = whole > 0 ? cursor.Get(at, size_t(whole), at) : nullptr;
                if (!bytes) {
                    part.Broken = true;
                    break;
                }
                size = LayOut<true>(bytes, size_t(whole), FShape, laid);
            }
            TDBFieldID id = MakeRecord(bytes, laid, FShape, batch);
            try {
                part.Ids.push_back(id);
            } catch (...) {
                FreeFieldRec(id);
                throw;
            }
            id->BinDataSeek = int32_t(at); // within 32 bits: Fits checked the end of the entries
            id->SetCustMark(0);
            Learn(part, id);
            at += qint64(size);
        }
        part.End = at;
    }

    static void Learn(TPart& part, TDBFieldID id)
    {
        const size_t n = part.Ids.size(); // id is the last of them
        uint64_t step = 0; // the first one's is learnt on joining
        if (n == 1) {
            part.IndexFrom = id->BinData.AbsIndex;
        } else {
            if (id->BinData.AbsIndex != part.IndexFrom + int64_t(n - 1))
                part.Numbered = false;
            if (!InPathOrder(part.Ids[n - 2]->FilePath(), id->FilePath(), step))
                part.Sorted = false;
        }
        part.Steps.push_back(step);
        part.Deleted += id->BinData.Exist ? 0 : 1;
    }

    static void Relearn(TPart& part)
    {
        std::vector<TDBFieldID> ids = std::move(part.Ids);
        part.Ids.clear();
        part.Steps.clear();
        part.Sorted = part.Numbered = true;
        part.Deleted = 0;
        for (TDBFieldID id : ids) {
            part.Ids.push_back(id);
            Learn(part, id);
        }
    }

    // Joins the part's records to those before it, up to the count; returns where the next
    // entry begins.
    qint64 Take(TPart& part, const std::function<void(int)>& progress, TKXTaskGroup& group)
    {
        qint64 end = part.End;
        if (const size_t taken = FCount - FTaken; part.Ids.size() > taken) {
            // The entries end within the part: the records behind the count are not entries.
            end = part.Ids[taken]->BinDataSeek;
            for (size_t i = taken; i < part.Ids.size(); ++i)
                FreeFieldRec(part.Ids[i]);
            part.Ids.resize(taken);
            part.Broken = false; // what broke lies beyond the entries
            Relearn(part);
        }
        Seal(part);
        if (part.Count == 0)
            return end;
        const size_t base = FTaken;
        uint64_t step = 0;
        if (base > 0 && !InPathOrder(FLastId->FilePath(), part.FirstId->FilePath(), step))
            FSorted = false;
        FSorted = FSorted && part.Sorted;
        FDeleted += part.Deleted;
        TKXItemTable::TSlice& slice = FSlices.emplace_back(std::move(part.Slice));
        part.Slice = TKXItemTable::TSlice();
        if (!part.Numbered || part.IndexFrom != int64_t(base)) {
            group.Run([&slice, base] {
                size_t i = base;
                slice.ForEach([&i](TDBFieldID id) { id->BinData.AbsIndex = int32_t(i++); }); // stored positions are not trusted
            });
        }
        for (size_t i = (base + ProgressStep - 1) / ProgressStep * ProgressStep; i < base + part.Count; i += ProgressStep)
            progress(int(i));
        FTaken += part.Count;
        FLastId = part.LastId;
        return end;
    }

    const int FHandle;
    const qint64 FFileEnd;
    const qint64 FStart;
    const qint64 FRegionEnd;
    const TEntryShape FShape;
    const size_t FCount;
    std::deque<TPart> FParts; // a deque: parts keep their places while the tasks run
    std::vector<TKXItemTable::TSlice> FSlices; // the parts joined so far
    size_t FJoined = 0;                        // of FParts
    qint64 FAt = 0;                            // where the entry after them begins
    std::unique_ptr<TPartTools> FReread;
    size_t FTaken = 0;                         // their records
    TDBFieldID FLastId = nullptr;              // the last of them
    bool FSorted = true;
    int FDeleted = 0;
    TKXTaskGroup* FGroup = nullptr;
    TTaskPool<TPartTools> FTools; // a batch serves one thread at a time
    qint64 FEnd = 0;
};

} // namespace

size_t ReadFileAt(int handle, char* into, size_t count, qint64 at)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(handle, into + done, count - done, off_t(at + qint64(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

TKXLoadedItems ReadItemEntries(QIODevice& stream, const TKXItemEntriesShape& shape, TKXTaskGroup& group,
                               const std::function<void(int)>& progress, const TKXSideWork& sideWork)
{
    if (shape.Count < 0 || shape.RecordSize < 0 || shape.StringsPerItem < 0)
        Damaged();
    // Every entry takes its fixed part and four bytes per string at the least (and one byte
    // however a writer shaped it, so that a count cannot outgrow the bytes behind it).
    const int64_t least = std::max<int64_t>(int64_t(shape.RecordSize) + 4 * int64_t(shape.StringsPerItem), 1);
    // Compared by division: count and least may each be near their largest values.
    if (!stream.isSequential() && shape.Count > std::max<qint64>(stream.size() - stream.pos(), 0) / least)
        Damaged();
    if (TFileParts::Fits(stream, shape, group)) {
        TEntryShape entry;
        entry.RecordSize = shape.RecordSize;
        entry.Strings = shape.StringsPerItem;
        entry.Kept = std::min<int64_t>(shape.StringsPerItem, StringsPerItem());
        entry.RelativeTo = shape.RelativeTo.isEmpty() ? nullptr : &shape.RelativeTo;
        const auto& file = static_cast<const QFileDevice&>(stream);
        TFileParts parts(file.handle(), stream.size(), stream.pos(), shape.Length, entry, size_t(shape.Count));
        TKXLoadedItems loaded = parts.Read(group, progress, sideWork);
        if (!stream.seek(parts.End()))
            Damaged();
        return loaded;
    }
    for (const std::function<void()>& work : sideWork)
        group.Run(work);
    TEntryWalk walk(stream, shape, group);
    walk.Walk(size_t(shape.Count), progress);
    return walk.Results();
}
