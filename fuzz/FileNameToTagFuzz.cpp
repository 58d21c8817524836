// File-name-to-tag templates come from the user and from stored lists, paths from the disk:
// any template over any path must end without a crash, give the same values twice, and take
// every value from the path itself. The input is UTF-16: the template, U+0000, the path.
#include "templates/FileNameToTagProcessor.h"
#include "util/KXError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const qsizetype split = input.indexOf(QChar(0));
    const QString script = split < 0 ? input : input.left(split);
    const QString path = split < 0 ? QString() : input.mid(split + 1);
    TFileNameToTagProcessor processor;
    try {
        processor.SetScript(script);
    } catch (const EKXError&) {
        return 0;
    }
    if (!processor.Execute(path))
        return 0;
    const std::vector<TDBValue> first = processor.ValueArray;
    if (!processor.Execute(path) || processor.ValueArray.size() != first.size())
        std::abort();
    for (size_t i = 0; i < first.size(); ++i) {
        if (processor.ValueArray[i].Value != first[i].Value || processor.ValueArray[i].Field != first[i].Field)
            std::abort();
        if (!path.contains(first[i].Value))
            std::abort();
    }
    return 0;
}
