#pragma once
// A tree node's path on a removable disc ("[Диск]:\Музыка") mapped to the drive that holds
// the disc now. The disc is known by the serial of the first catalogue item stored under the
// same root; while no drive holds it, the catalogue's "insert the disc" query is asked again
// until the disc is there or the answer skips or aborts. Any other path, a disc no item names
// or a failure gives the path back unchanged.
//
// Thread rules: main thread only.

#include <QString>

class TKXDataBase;
struct TKXMultiQueryParam;

QString MapDiscPathToDrive(const QString& path, TKXDataBase& dataBase, void* ownerForm, TKXMultiQueryParam& query);
