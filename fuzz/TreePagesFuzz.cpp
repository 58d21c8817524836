// Feeds arbitrary bytes to the tree-pages reader at every stored version, from a file-like
// buffer and from a pipe-like device, and checks that whatever it reads saves and reads back
// unchanged at the current version, and that a pipe reads what a file does. Run with -malloc_limit_mb to catch counts that allocate
// beyond the input.
#include "browse/KXTreePages.h"

#include "FuzzPipeDevice.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SamePages(const TKXTreePagesList& a, const TKXTreePagesList& b)
{
    if (a.Count() != b.Count() || a.VisibleList() != b.VisibleList() ||
        a.FormatStrList().FormatStrs() != b.FormatStrList().FormatStrs())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!(*a.GetItem(i) == *b.GetItem(i)))
            return false;
    return true;
}

void CheckRoundTrip(const TKXTreePagesList& list)
{
    QBuffer saved;
    saved.open(QIODevice::ReadWrite);
    Check(list.SaveToStream(saved));
    saved.seek(0);
    TKXTreePagesList again;
    Check(again.LoadFromStream(saved, KXTreePagesStreamVersion));
    Check(saved.atEnd());
    Check(SamePages(list, again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t version = 6 + data[0] % 7; // 6 to 12
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    TKXTreePagesList fromFile;
    const bool loaded = fromFile.LoadFromStream(file, version);
    Check(fromFile.Count() >= 3);
    if (loaded)
        CheckRoundTrip(fromFile);

    PipeDevice pipe(bytes);
    TKXTreePagesList fromPipe;
    // Counts cannot be checked ahead on a pipe, so a failed read may keep other pages there.
    Check(fromPipe.LoadFromStream(pipe, version) == loaded);
    if (loaded)
        Check(SamePages(fromFile, fromPipe));
    return 0;
}
