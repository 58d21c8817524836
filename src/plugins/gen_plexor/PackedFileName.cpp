#include "PackedFileName.h"

#include "platform/AnsiCodePage.h"

QByteArray PackFileName(const QString& Path)
{
    return QByteArray(2, '\0') + Path.toUtf8();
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
