// Registry text from outside (.reg files given to the import, a hand-edited hive): parsing
// must never crash, and whatever parses must write out and parse again.
#include "platform/RegFileText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TRegFileParse parsed = ParseRegFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!parsed.Ok)
        return 0;
    TRegKey root;
    ApplyRegOps(root, parsed.Ops);
    for (TRegFileFormat format : {TRegFileFormat::rfVersion5Utf16, TRegFileFormat::rfVersion5Utf8})
        if (!ParseRegFile(WriteRegFile(root, QString(), format)).Ok)
            std::abort();
    return 0;
}
