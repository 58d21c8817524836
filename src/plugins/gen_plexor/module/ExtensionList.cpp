/*
 * Builds the comma-separated extension text once and hands out the same string afterwards.
 */
#include "ExtensionList.h"

#include "AudioFormats.h"

QString BuildExtensionList()
{
    QString list;
    for (int format = 0; format < AudioFormatCount; ++format)
        list += FormatExtensions(TAudioFormat(format)) + QLatin1Char(';');
    list.remove(QLatin1Char('.'));
    list.replace(QLatin1Char(';'), QLatin1Char(','));
    // The last slot's empty list leaves two separators at the end, so "mp3,,"  becomes "mp3".
    list.remove(QStringLiteral(",,"));
    return list;
}

const QString& PluginExtList()
{
    static const QString list = BuildExtensionList();
    return list;
}
