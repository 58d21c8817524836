#pragma once
// What the catalogue lists know of their columns apart from any one list: the default column
// set, each field's cell alignment, the fields whose tooltip has several lines, and the icon
// of a file type.
//
// Thread rules: main thread only.

#include "browse/KXColumnSets.h"
#include "items/KXFields.h"

#include <QString>
#include <Qt>

TKXListColumns DefaultListColumnSet();
Qt::Alignment ListColumnAlignment(int32_t field);
bool IsMultiLineField(int32_t field);

// The shell icon index of a file type in the process's system image list, looked up once per
// extension for the life of the program; the virtual cue tracks ("cuepart") give -3.
int FileTypeImageIndex(const QString& extension);
constexpr int CuePartImageIndex = -3;
