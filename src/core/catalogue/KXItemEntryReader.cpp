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

#include <cerrno>

#include <sys/mman.h>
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

// Reads count bytes of the file from position at, as far as they go; the number read.
size_t ReadAt(int handle, char* into, size_t count, qint64 at)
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

// One task's entries: Count entries from Offset of Window, the first being entry First of
// the stream and lying at file position Position.
struct TRun
{
    TWindow* Window = nullptr;
    size_t Offset = 0;
    size_t Count = 0;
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

// One entry into a record; at is its first byte, and the walk of the calling thread has
// checked that all of it is present. Returns the byte behind it.
const char* MakeRecord(const char* at, const TEntryShape& shape, TArenaBatch& batch, TDBFieldID& made)
{
    const char* fixed = at;
    at += shape.RecordSize;
    TDBStoredText texts[dsCount];
    QString converted[dsCount]; // texts that are not stored as UTF-16
    for (int64_t s = 0; s < shape.Strings; ++s) {
        const int32_t count = Int32At(at);
        at += 4;
        if (count <= 0)
            continue;
        const char* body = at;
        at += count;
        if (s >= shape.Kept)
            continue;
        const TDynString slot = KXStoredStrings[s];
        if (count >= 2 && uint8_t(body[0]) == 0xFF && uint8_t(body[1]) == 0xFE) {
            texts[slot] = {body + 2, size_t(count - 2) / 2, false};
        } else {
            converted[slot] = AnsiCodePage::ToUnicode(body, count);
            texts[slot] = {converted[slot].utf16(), size_t(converted[slot].size()), true};
        }
    }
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
    made = NewFieldRec(texts, batch);
    DecodeFixedPart(fixed, shape.RecordSize, *made);
    return at;
}

void MakeRun(TRun& run, const TEntryShape& shape)
{
    std::vector<TDBFieldID> ids;
    ids.reserve(run.Count);
    try {
        TArenaBatch batch;
        const char* at = run.Window->Bytes.get() + run.Offset;
        const char* const start = at;
        for (size_t i = 0; i < run.Count; ++i) {
            const qint64 entryAt = run.Position + (at - start);
            TDBFieldID id = nullptr;
            at = MakeRecord(at, shape, batch, id);
            ids.push_back(id);
            id->BinDataSeek = entryAt <= std::numeric_limits<int32_t>::max() ? int32_t(entryAt) : 0;
            id->BinData.AbsIndex = int32_t(run.First + i); // stored positions are not trusted
            id->SetCustMark(0);
            run.Deleted += id->BinData.Exist ? 0 : 1;
            if (run.Sorted && i > 0 && ComparePathsWOCase(ids[i - 1]->FilePath(), id->FilePath()) > 0)
                run.Sorted = false;
        }
        run.Slice = TKXItemTable::MakeSlice(ids.data(), ids.size());
    } catch (...) {
        for (TDBFieldID id : ids)
            FreeFieldRec(id);
        run.Window->Users.fetch_sub(1, std::memory_order_release);
        throw;
    }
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
                    if (ReadAt(FHandle, whole->Bytes.get() + whole->Filled, more, FNextRead) != more)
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
            window->Got = ReadAt(handle, window->Bytes.get() + Headroom, window->Wanted, window->At);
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
        run.First = first;
        run.Position = FStartPosition;
        FStart += bytes;
        FStartPosition += qint64(bytes);
        FWindow->Users.fetch_add(1, std::memory_order_relaxed);
        TRun* task = &run;
        const TEntryShape* shape = &FShape;
        FGroup.Run([task, shape] { MakeRun(*task, *shape); });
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
};

} // namespace

TKXLoadedItems ReadItemEntries(QIODevice& stream, const TKXItemEntriesShape& shape, TKXTaskGroup& group,
                               const std::function<void(int)>& progress)
{
    if (shape.Count < 0 || shape.RecordSize < 0 || shape.StringsPerItem < 0)
        Damaged();
    // Every entry takes its fixed part and four bytes per string at the least (and one byte
    // however a writer shaped it, so that a count cannot outgrow the bytes behind it).
    const int64_t least = std::max<int64_t>(int64_t(shape.RecordSize) + 4 * int64_t(shape.StringsPerItem), 1);
    // Compared by division: count and least may each be near their largest values.
    if (!stream.isSequential() && shape.Count > std::max<qint64>(stream.size() - stream.pos(), 0) / least)
        Damaged();
    TEntryWalk walk(stream, shape, group);
    walk.Walk(size_t(shape.Count), progress);
    return walk.Results();
}
