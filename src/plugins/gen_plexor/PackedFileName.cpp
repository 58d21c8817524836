#include "PackedFileName.h"

#include "TextCodec.h"
#include "platform/AnsiCodePage.h"

#include <cstring>

QByteArray PackFileName(const QString& Path)
{
    // Every read packs its path: the mark and the text go into one block, encoded there.
    return StringToUtf8(Path, QByteArrayView("\0\0", 2));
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
