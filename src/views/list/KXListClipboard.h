#pragma once
// What a catalogue list puts on the clipboard and into its drags: its rows in the program's own
// form, and the rows' files for the file managers.
//
// Formats of one data object:
//   "application/x-korvex-rows"    UTF-8 lines: "korvex-rows 1", the process ID, the catalogue's
//                                  key (hexadecimal), then one main-table position per row, in
//                                  row order. Rows can be read back only by the process and
//                                  the catalogue that wrote them: positions mean nothing else.
//   "text/uri-list"                the files as file URLs (host paths), CR LF after each
//   "x-special/gnome-copied-files" "copy", then one file URL per line (GNOME, Caja, Nemo, Thunar)
//   "text/plain"                   the files' host paths, one per line
//
// Thread rules: main thread (positions are read from the catalogue).

#include "items/KXIDLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;
class TKXDataBase;

inline const QString ListRowsMimeType = QStringLiteral("application/x-korvex-rows");
inline const QString GnomeCopiedFilesMimeType = QStringLiteral("x-special/gnome-copied-files");

QByteArray EncodeListRows(TKXDataBase& db, const TDBFieldIDList& items);
// The rows of data when this process and this catalogue wrote them; false otherwise (also for
// a damaged text). Positions outside the catalogue are left out.
bool DecodeListRows(TKXDataBase& db, const QMimeData* data, TDBFieldIDList& items);
// The usable paths of the records (program paths), asking no question for a disc that is not
// inserted; with existingOnly only those of files that exist.
QStringList UsableListFiles(TKXDataBase& db, const TDBFieldIDList& items, bool existingOnly, void* owner);
// files: program paths; those without a host path are left out of the file formats.
QMimeData* MakeListMimeData(TKXDataBase* db, const TDBFieldIDList& items, const QStringList& files);
// The files of a data object in program paths: its file URLs, or the copied-files list of a
// file manager when it has no URLs.
QStringList ReadListMimeFiles(const QMimeData* data);
