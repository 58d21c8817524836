#pragma once
// Picture files beside the music: the extensions that count as pictures and the listing of a
// folder's pictures, used by the read procedure, the picture frame and the picture editor.
//
// Thread rules: PictureExtensions is built once and read-only afterwards; safe from any thread.

#include <QString>
#include <QStringList>

// ".gif", ".jpeg", ".jpg", ".png", sorted.
const QStringList& PictureExtensions();

// True when Name's extension, in lower case, is one of PictureExtensions.
bool HasPictureExtension(const QString& Name);

// Clears List, then adds Folder + name for every entry of Folder that is not a folder and has
// a picture extension, in the order the system lists them. Folder ends with a separator.
void ListFolderPictures(const QString& Folder, QStringList& List);
