// The tree file ".kxt" on arbitrary bytes behind its signature (so they begin with the stored
// version). A load either succeeds, and the document then saves, loads and saves again to the
// same bytes, or fails and leaves the document's tree pages and filters as they were. Run with
// -malloc_limit_mb to catch counts that allocate beyond the input.
#include "DocumentFuzzSupport.h"

#include <cstdint>

namespace {

QByteArray TreeFileBytes(TCustomKXDocument& document, const QString& fileName)
{
    Check(document.SaveTreeFile(fileName));
    return FileBytes(fileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString fileName = ScratchFile("pages.kxt");
    const QString saved = ScratchFile("saved.kxt");
    auto document = NewFuzzDocument();
    document->LoadAdditionalData(QString());
    const QByteArray before = TreeFileBytes(*document, saved);

    const QByteArray signature("K\0X\0T\0r\0e\0", 10);
    WriteBytes(fileName, signature + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!document->LoadTreeFile(fileName)) {
        Check(TreeFileBytes(*document, saved) == before);
        return 0;
    }
    const QByteArray first = TreeFileBytes(*document, saved);
    auto again = NewFuzzDocument();
    Check(again->LoadTreeFile(saved));
    Check(TreeFileBytes(*again, saved) == first);
    return 0;
}
