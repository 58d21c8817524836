#pragma once
// A file type of the program on this desktop, in place of the classes registry: a MIME type
// known by its file-name pattern (a shared-mime-info package in the user's data folder), an
// application entry that opens such files, and that entry as the user's default for the type
// (mimeapps.list in the user's config folder). The desktop's caches are refreshed by starting
// update-mime-database and update-desktop-database where they exist.
//
// Main thread (programs start through the desktop launcher, which tests replace).

#include <QString>

struct TFileTypeInfo {
    QString MimeType;    // "application/x-korvex-catalogue"
    QString Comment;     // "База данных Korvex v2"
    QString Pattern;     // "*.dkb"
    QString DesktopId;   // "korvex.desktop"
    QString ProgramName; // "Korvex"
    QString Program;     // host path of the program; files are passed as its one argument
};

// Everything written again each time, so registering twice leaves the same files.
bool RegisterFileType(const TFileTypeInfo& info);
// Whether the user's default for the type is the program's entry.
bool IsFileTypeRegistered(const TFileTypeInfo& info);
// Takes the program's entry away as the type's default (the type and entry stay).
bool UnregisterFileTypeHandler(const TFileTypeInfo& info);
