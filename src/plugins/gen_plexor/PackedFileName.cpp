#include "PackedFileName.h"

#include "platform/AnsiCodePage.h"

#include <cstring>

QByteArray PackFileName(const QString& Path)
{
    // Every read packs its path: the mark and the text go into one block of their own.
    const QByteArray utf8 = Path.toUtf8();
    QByteArray packed(utf8.size() + 2, Qt::Uninitialized);
    packed[0] = '\0';
    packed[1] = '\0';
    std::memcpy(packed.data() + 2, utf8.constData(), size_t(utf8.size()));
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
