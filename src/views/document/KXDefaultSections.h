#pragma once
// The built-in defaults of the document's sections, each in its section's own form:
// "TREELIST" and "FILTERS" (read as stream version 12), "DEFCOLSET", "LISTPAT" (user
// templates), "TAGPAT" and "RENAMEPAT" (one stream string of lines each); and their export
// into a folder as "treelist.bin", "filters.bin", "listpat.txt", "tagpat.txt",
// "RenamePat.txt" and "DefColSet.bin", the same bytes as the catalogue file's sections.
//
// Without a folder the export goes to the user's own data folder ("korvex/config" in the
// XDG data folder): the program's folder is not the user's to write.
//
// The document's LoadDef..., LoadAdditionalData and SaveAdditionalData are implemented here.
//
// Thread rules: main thread.

#include <QByteArray>
#include <QString>

// The resource bytes of one of the template defaults ("LISTPAT", "TAGPAT", "RENAMEPAT").
QByteArray DefaultTemplateResource(const char* name);

// The folder the defaults are exported to when none is given (a host path).
QString DefaultExportFolder();
