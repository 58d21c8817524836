#pragma once
// Picture files beside the music: the extensions that count as pictures and the listing of a
// folder's pictures, used by the read procedure, the picture frame and the picture editor.
//
// Thread rules: PictureExtensions is built once and read-only afterwards; safe from any thread.
// FolderHasPictures keeps its answer per thread, so threads never share or lock it.

#include <QString>
#include <QStringList>

// ".gif", ".jpeg", ".jpg", ".png", sorted.
const QStringList& PictureExtensions();

// True when Name's extension, in lower case, is one of PictureExtensions.
bool HasPictureExtension(const QString& Name);

// Clears List, then adds Folder + name for every entry of Folder that is not a folder and has
// a picture extension, in the order the system lists them. Folder ends with a separator.
void ListFolderPictures(const QString& Folder, QStringList& List);

// True when Folder holds an entry that is not a folder and has a picture extension. A run
// reads the files of one folder one after another, so the answer for the last folder asked on
// this thread is kept and reused while the folder's change and modification times stay the
// same; a folder changed too recently for its times to tell a later change is listed again
// (within 3 s of its last change, or 100 ms where its times are kept finer than 10 ms).
bool FolderHasPictures(QStringView Folder);
