// Date formats come from stored templates (tree pages, column sets, the catalogue file), so
// any text may arrive as one, with any stored day count: eight bytes of a double, then the
// format as UTF-8. Nothing may crash, and the text grows at most linearly with the format.
#include "util/KXFormatUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(double))
        return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof value),
                                             static_cast<qsizetype>(size - sizeof value));
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString text = FormatDateTime(format, value, russian);
    // The longest expansion of one format letter is the locale's long date and time.
    if (text.size() > 64 * (format.size() + 1))
        std::abort();
    if (FloatToStr(value, russian).isEmpty())
        std::abort();
    return 0;
}
