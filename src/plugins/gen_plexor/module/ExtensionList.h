#pragma once
// The extensions the plug-in announces to the host (hcSetExtensions): every format's
// extension list in format order, without dots, separated by commas, no empty entry.
//
// Thread rules: PluginExtList is built at first use and read-only afterwards.

#include <QString>

// Joins the format slots' lists with ";", then drops the dots, turns ";" into "," and removes
// ",," (the pair the last, empty slot leaves).
QString BuildExtensionList();

// The built list, kept for the life of the library; a zero-terminated UTF-16 text.
const QString& PluginExtList();
