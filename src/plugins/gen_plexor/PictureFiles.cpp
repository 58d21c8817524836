#include "PictureFiles.h"

#include <QDir>

const QStringList& PictureExtensions()
{
    static const QStringList extensions = {QStringLiteral(".gif"), QStringLiteral(".jpeg"),
                                           QStringLiteral(".jpg"), QStringLiteral(".png")};
    return extensions;
}

bool HasPictureExtension(const QString& Name)
{
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && PictureExtensions().contains(Name.mid(dot).toLower());
}

void ListFolderPictures(const QString& Folder, QStringList& List)
{
    List.clear();
    const QDir folder(Folder);
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : entries)
        if (HasPictureExtension(name))
            List.append(Folder + name);
}
