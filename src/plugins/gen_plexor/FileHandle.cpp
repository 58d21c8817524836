#include "FileHandle.h"

#include "WriteSteps.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileHandle::TFileHandle(const QString& Path, TMode Mode)
{
    Open(QFile::encodeName(Path).constData(), Mode);
}

TFileHandle TFileHandle::OfLocalPath(const QByteArray& LocalPath, TMode Mode)
{
    return OfLocalPath(LocalPath.constData(), Mode);
}

TFileHandle TFileHandle::OfLocalPath(const char* LocalPath, TMode Mode)
{
    TFileHandle file;
    file.Open(LocalPath, Mode);
    return file;
}

void TFileHandle::Open(const char* LocalPath, TMode Mode)
{
    int flags = O_CLOEXEC;
    switch (Mode) {
    case fmRead: flags |= O_RDONLY; break;
    case fmReadWrite: flags |= O_RDWR; break;
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    do
        FDescriptor = ::open(LocalPath, flags, 0666);
    while (FDescriptor < 0 && errno == EINTR);
    struct stat info;
    if (FDescriptor >= 0 && (::fstat(FDescriptor, &info) != 0 || !S_ISREG(info.st_mode)))
        Close();
    else if (FDescriptor >= 0)
        FSize = info.st_size;
    FCached = Mode == fmRead;
}

TFileHandle::~TFileHandle()
{
    Close();
}

TFileHandle::TFileHandle(TFileHandle&& Other) noexcept
    : FDescriptor(Other.FDescriptor), FSize(Other.FSize), FCached(Other.FCached), FHead(std::move(Other.FHead)),
      FTail(std::move(Other.FTail)), FMiddle(std::move(Other.FMiddle))
{
    Other.FDescriptor = -1;
    Other.FSize = -1;
    Other.FHead = {};
    Other.FTail = {};
    Other.FMiddle = {};
}

TFileHandle& TFileHandle::operator=(TFileHandle&& Other) noexcept
{
    if (this != &Other) {
        Close();
        FDescriptor = Other.FDescriptor;
        FSize = Other.FSize;
        FCached = Other.FCached;
        FHead = std::move(Other.FHead);
        FTail = std::move(Other.FTail);
        FMiddle = std::move(Other.FMiddle);
        Other.FDescriptor = -1;
        Other.FSize = -1;
        Other.FHead = {};
        Other.FTail = {};
        Other.FMiddle = {};
    }
    return *this;
}

int64_t TFileHandle::Size() const
{
    return FDescriptor < 0 ? -1 : FSize;
}

namespace {

// Each window is copied out of the system's cache whole, which costs more than its bytes are
// worth beyond what the readers look at there: a small tag and the audio's first frames at
// the head, the tags that end a file at the tail.
constexpr int64_t HeadWindowBytes = 8192;
constexpr int64_t TailWindowBytes = 1024;
// Enough for a tag's last frames, its padding and the audio's first frames that follow.
constexpr int64_t MiddleWindowBytes = 8192;

// The kept windows' blocks of the handles a thread closed, for the next files it opens: a
// tag read opens one file after the other, and a fresh block of kilobytes costs more to get and
// give back than most of the read.
struct TSpareBlocks {
    std::array<QByteArray, 3> Blocks;

    // The smallest block that holds Size: a window of one size never takes the block the
    // next window needs, so the blocks stay the same from file to file.
    QByteArray Take(qsizetype Size)
    {
        QByteArray* best = nullptr;
        for (QByteArray& block : Blocks)
            if (!block.isNull() && block.capacity() >= Size && (!best || block.capacity() < best->capacity()))
                best = &block;
        if (!best)
            return QByteArray(Size, Qt::Uninitialized);
        QByteArray taken = std::move(*best);
        *best = QByteArray();
        taken.resize(Size);
        return taken;
    }
    void Give(QByteArray& Block)
    {
        if (Block.capacity() < std::min(TailWindowBytes, MiddleWindowBytes) || Block.capacity() > 2 * HeadWindowBytes || !Block.isDetached())
            return;
        for (QByteArray& spare : Blocks)
            if (spare.isNull()) {
                spare = std::move(Block);
                Block = QByteArray();
                return;
            }
    }
};

// Out of line, so that a caller asks for the thread's blocks once rather than at every use.
[[gnu::noinline]] TSpareBlocks& SpareBlocks()
{
    thread_local TSpareBlocks spares;
    return spares;
}

} // namespace

const TFileHandle::TWindow* TFileHandle::LoadedWindow(TWindow& Window, int64_t Start, int64_t Bytes) const
{
    if (Window.Offset < 0) {
        QByteArray bytes = SpareBlocks().Take(qsizetype(Bytes));
        if (ReadFromFile(Start, bytes.data(), Bytes) != Bytes) {
            SpareBlocks().Give(bytes);
            return nullptr;
        }
        Window = {Start, std::move(bytes)};
    }
    return &Window;
}

void TFileHandle::GiveBackWindows()
{
    if (FHead.Offset < 0 && FTail.Offset < 0 && FMiddle.Offset < 0)
        return;
    TSpareBlocks& spares = SpareBlocks();
    for (TWindow* window : {&FHead, &FTail, &FMiddle}) {
        spares.Give(window->Bytes);
        *window = {};
    }
}

bool TFileHandle::ServeFromWindow(TWindow& Window, int64_t Start, int64_t Bytes, int64_t Offset, char* Buffer,
                                  int64_t Length) const
{
    if (Bytes <= 0 || Offset < Start || Offset + Length > Start + Bytes)
        return false;
    const TWindow* window = LoadedWindow(Window, Start, Bytes);
    if (!window)
        return false;
    if (Length > 0)
        std::memcpy(Buffer, window->Bytes.constData() + (Offset - window->Offset), size_t(Length));
    return true;
}

bool TFileHandle::ServeFromMiddle(int64_t Offset, char* Buffer, int64_t Length) const
{
    if (Length > MiddleWindowBytes)
        return false;
    const auto covers = [&] {
        return FMiddle.Offset >= 0 && Offset >= FMiddle.Offset
            && Offset + Length <= FMiddle.Offset + FMiddle.Bytes.size();
    };
    if (!covers()) {
        const int64_t bytes = std::min(MiddleWindowBytes, FSize - Offset);
        SpareBlocks().Give(FMiddle.Bytes);
        FMiddle = {};
        if (!LoadedWindow(FMiddle, Offset, bytes))
            return false;
    }
    if (Length > 0)
        std::memcpy(Buffer, FMiddle.Bytes.constData() + (Offset - FMiddle.Offset), size_t(Length));
    return true;
}

int64_t TFileHandle::ReadInto(int64_t Offset, char* Buffer, int64_t Length) const
{
    if (FDescriptor < 0 || Offset < 0 || Length < 0)
        return -1;
    if (FCached && FSize >= 0) {
        // Reads past the end give what the file holds, as a read from the file does.
        const int64_t length = std::min(Length, std::max<int64_t>(FSize - Offset, 0));
        const int64_t head = std::min(HeadWindowBytes, FSize);
        const int64_t tailStart = std::max<int64_t>(FSize - TailWindowBytes, 0);
        if (ServeFromWindow(FHead, 0, head, Offset, Buffer, length) ||
            ServeFromWindow(FTail, tailStart, FSize - tailStart, Offset, Buffer, length) ||
            (length > 0 && ServeFromMiddle(Offset, Buffer, length)))
            return length;
    }
    return ReadFromFile(Offset, Buffer, Length);
}

TByteView TFileHandle::ReadView(int64_t Offset, int64_t Length, QByteArray& Scratch) const
{
    if (FCached && FSize >= 0 && Offset >= 0 && Length > 0 && Offset < FSize) {
        const int64_t length = std::min(Length, FSize - Offset);
        const int64_t head = std::min(HeadWindowBytes, FSize);
        const int64_t tailStart = std::max<int64_t>(FSize - TailWindowBytes, 0);
        const auto viewOf = [&](TWindow& Window, int64_t Start, int64_t Bytes) -> const TWindow* {
            if (Bytes <= 0 || Offset < Start || Offset + length > Start + Bytes)
                return nullptr;
            return LoadedWindow(Window, Start, Bytes);
        };
        const TWindow* window = viewOf(FHead, 0, head);
        if (!window)
            window = viewOf(FTail, tailStart, FSize - tailStart);
        if (window)
            return TByteView(window->Bytes.constData() + (Offset - window->Offset), qsizetype(length));
    }
    Scratch = Read(Offset, Length);
    return TByteView(Scratch);
}

TByteView TFileHandle::HeadView() const
{
    if (!FCached || FSize <= 0)
        return {};
    const TWindow* window = LoadedWindow(FHead, 0, std::min(HeadWindowBytes, FSize));
    return window ? TByteView(window->Bytes) : TByteView();
}

int64_t TFileHandle::ReadFromFile(int64_t Offset, char* Buffer, int64_t Length) const
{
    int64_t done = 0;
    while (done < Length) {
        const ssize_t got = ::pread(FDescriptor, Buffer + done, size_t(Length - done), off_t(Offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

QByteArray TFileHandle::Read(int64_t Offset, int64_t Length) const
{
    if (Length <= 0)
        return {};
    // Never allocate more than the file can hold: sizes come from untrusted headers.
    const int64_t size = Size();
    if (size < 0 || Offset >= size)
        return {};
    Length = std::min(Length, size - Offset);
    QByteArray out(qsizetype(Length), Qt::Uninitialized);
    const int64_t got = ReadInto(Offset, out.data(), Length);
    out.resize(got < 0 ? 0 : qsizetype(got));
    return out;
}

bool TFileHandle::Write(int64_t Offset, QByteArrayView Bytes)
{
    if (FDescriptor < 0 || Offset < 0)
        return false;
    WriteSteps::Announce();
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t put = ::pwrite(FDescriptor, Bytes.data() + done, size_t(Bytes.size() - done), off_t(Offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    FSize = std::max<int64_t>(FSize, Offset + Bytes.size());
    return true;
}

bool TFileHandle::Truncate(int64_t Length)
{
    if (FDescriptor < 0 || Length < 0)
        return false;
    WriteSteps::Announce();
    if (::ftruncate(FDescriptor, off_t(Length)) != 0)
        return false;
    FSize = Length;
    return true;
}

bool TFileHandle::Flush()
{
    return FDescriptor >= 0 && ::fsync(FDescriptor) == 0;
}

void TFileHandle::Close()
{
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    FDescriptor = -1;
    FSize = -1;
    GiveBackWindows();
}
