#pragma once
// The catalogue stream: the whole catalogue as one binary stream, which the catalogue document
// writes first into the catalogue file (so every position it records is a file offset) and
// follows with its own sections. Numbers are little-endian; strings are stream strings
// (BroxStreamUtils.h).
//
//   part           bytes                 content
//   signature      26                    "Korvex v2.0 data base file", no length
//   creator        stream string         names the writing program; readers ignore it
//   comment        stream string         DataBaseComment
//   header         33                    below; rewritten complete once the items stand
//   dictionaries   13 blocks             KXDictionaries.h, in TKXDictionaryKind order
//   items          ItemsLength           ItemCount entries in main-table order
//   play history   play-list record      KXPlayLists.h, without a destination name
//   reserve        4 x (10005 - H)       Int32 zeros, H the history's entries (version 12)
//   play lists     play-list block       with the catalogue file as destination when the
//                                        paths are stored relative and a name is known; a
//                                        stream that ends before it holds no play lists
//
// Header: HeaderSize 33, Version 12, ItemsOffset, ItemsLength, StringsPerItem 11, reserved 0,
// RecordSize 149, ItemCount (all Int32), RelativeFileNames (1 byte).
// Item entry: the fixed part (offsets in KXDataBaseStream.cpp), then the strings FilePath,
// Title, Comment, URL, Additional1, Additional2, Copyright, CUESheet, Track, Lirics, TrackList.
//
// Older versions: 1 to 7 hold eight dictionaries; 8 adds full album names; 9 channel modes and
// encoders; 10 and 11 publishers and composers; 12 the history reserve and in-place writing.
// Newer numbers (the version is unsigned) read as 12 without in-place writing; so does a
// version-12 file whose record size or strings per item are not the writer's own. IDs into
// dictionaries that the stored version lacks are cleared on load.
//
// Loading trusts nothing it reads: counts and sizes are checked against the bytes that remain
// before anything is allocated, stored positions and transient marks are replaced, and a
// stream that is damaged or ends early leaves the catalogue empty. A catalogue whose stored
// path order is not ours (a file written on Windows) is sorted after loading; its IDs stay and
// the catalogue counts as changed.
//
// Thread rules: main thread only; workers may read the catalogue meanwhile (the structure is
// changed under the write lock).

#include "items/KXItemRecord.h"

#include <QByteArray>

#include <cstdint>

class QIODevice;
class QString;
class TKXDataBase;

// Process-wide settings of the catalogue file, set by the main window from the registry.
extern bool OptUseBackupFiles; // "KXUseBacupFiles": the document keeps a ".dkbbak" copy
extern bool OptSaveViaMemory;  // the document builds the file in memory before writing it

constexpr int32_t KXStreamVersion = 12;
constexpr int32_t KXFixedPartSize = 149;
constexpr int32_t KXHistoryCapacity = 10005; // history entries plus reserve, in Int32 slots
constexpr int32_t KXMaxHistoryEntries = 10000; // the history never holds more
QByteArray CatalogueStreamSignature();

// The stored fixed part of an item, exactly as the record holds it.
void EncodeFixedPart(const TDBFieldRec& record, char* out);
// Takes the first min(size, 149) stored bytes; the rest keeps the values record holds.
void DecodeFixedPart(const char* in, int64_t size, TDBFieldRec& record);

class TKXDataBaseStream
{
public:
    // As TKXDataBase::SaveToStream and LoadFromStream.
    static uint32_t Save(TKXDataBase& db, QIODevice& stream, const QString& destFileName);
    static uint32_t Load(TKXDataBase& db, QIODevice& stream, uint32_t& fileVersion,
                         const QString& sourceFileName);
};
