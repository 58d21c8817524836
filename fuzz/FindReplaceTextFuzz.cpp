// The text form of find/replace pairs (the rename frame's memo, stored settings): any lines
// must parse without a crash, and every pair read must be written in a form that reads back as
// the same pair. The input is UTF-16 text, one line of the form per line.
#include "util/KXStringProcessor.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SamePair(const TFindReplaceListItem& a, const TFindReplaceListItem& b)
{
    return a.FStr == b.FStr && a.RStr == b.RStr && a.CaseSens == b.CaseSens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    TFindReplaceList list;
    list.SetItems(input.split(QLatin1Char('\n')));
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Items(i).FStr.isEmpty())
            std::abort();
        // The line is one string here: a pair read from it comes back from its written form.
        TFindReplaceList single;
        if (!single.AddString(list.GetStrItem(i)) || !SamePair(single.Items(0), list.Items(i)))
            std::abort();
    }
    QStringList lines;
    list.GetItems(lines);
    TFindReplaceList again;
    if (again.SetItems(lines) != -1 || again.Count() != list.Count())
        std::abort();
    QStringList relines;
    again.GetItems(relines);
    if (relines != lines)
        std::abort();
    return 0;
}
