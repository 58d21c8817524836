#include "PackedFileName.h"

#include "platform/AnsiCodePage.h"


QByteArray PackFileName(const QString& Path)
{
    // Every read packs its path: the mark goes in front of the text in the text's own block,
    // which Qt makes with room to spare.
    QByteArray packed = Path.toUtf8();
    packed.prepend(2, '\0');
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
