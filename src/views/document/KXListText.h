#pragma once
// A string list as one text, the way the catalogue file stores the tag-format, rename-template
// and favourite-folder lists: every line followed by CR LF; on reading, CR LF, CR or LF end a
// line and a last line without an end counts.
//
// Thread rules: any thread.

#include <QString>
#include <QStringList>

QString ListText(const QStringList& lines);
QStringList ListFromText(const QString& text);
