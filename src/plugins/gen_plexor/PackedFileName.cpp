#include "PackedFileName.h"

#include "platform/AnsiCodePage.h"

#include <cstdint>
#include <cstring>

namespace {

QByteArray PackedThroughQt(const QString& Path)
{
    const QByteArray utf8 = Path.toUtf8();
    QByteArray packed(utf8.size() + 2, Qt::Uninitialized);
    packed[0] = '\0';
    packed[1] = '\0';
    std::memcpy(packed.data() + 2, utf8.constData(), size_t(utf8.size()));
    return packed;
}

} // namespace

QByteArray PackFileName(const QString& Path)
{
    // Every read packs its path: the mark and the text go into one block, encoded straight
    // there, runs of ASCII four units at a time. A path with a surrogate goes through Qt,
    // which settles lone ones its own way.
    const qsizetype units = Path.size();
    const auto* in = reinterpret_cast<const char16_t*>(Path.utf16());
    QByteArray packed(2 + 3 * units, Qt::Uninitialized);
    char* out = packed.data();
    *out++ = '\0';
    *out++ = '\0';
    for (qsizetype i = 0; i < units;) {
        uint64_t four;
        if (i + 4 <= units && (std::memcpy(&four, in + i, 8), (four & 0xFF80FF80FF80FF80u) == 0)) {
            for (int k = 0; k < 4; ++k)
                out[k] = char(in[i + k]);
            out += 4;
            i += 4;
            continue;
        }
        const char16_t unit = in[i++];
        if (unit < 0x80) {
            *out++ = char(unit);
        } else if (unit < 0x800) {
            *out++ = char(0xC0 | unit >> 6);
            *out++ = char(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return PackedThroughQt(Path);
        } else {
            *out++ = char(0xE0 | unit >> 12);
            *out++ = char(0x80 | (unit >> 6 & 0x3F));
            *out++ = char(0x80 | (unit & 0x3F));
        }
    }
    packed.truncate(out - packed.constData());
    return packed;
}

bool IsPackedUtf8(const QByteArray& Name)
{
    return Name.size() >= 3 && Name[0] == '\0' && Name[1] == '\0' && QByteArrayView(Name).sliced(2).isValidUtf8();
}

QString UnpackFileName(const QByteArray& Name)
{
    if (Name.size() >= 3 && Name[0] == '\0' && Name[1] == '\0')
        return QString::fromUtf8(Name.constData() + 2, Name.size() - 2);
    return AnsiCodePage::ToUnicode(Name);
}
