#pragma once
// The built-in default lists of a new catalogue document, kept as resources in the same
// stored forms as the catalogue file's sections: "DEFCOLSET" (column sets) and "TREELIST"
// (tree pages, read with stream version 12). scripts/make-default-lists.py writes them.
//
// Thread rules: any thread.

#include <QString>

// The resource path of a built-in list, its resources registered.
QString DefaultListResource(const char* name);
