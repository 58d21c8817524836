#pragma once
// The catalogue file ".dkb": the catalogue stream and the document's sections, each directly
// after the previous one, little-endian:
//
//   #  section            form
//   1  catalogue stream   KXDataBaseStream.h ("Korvex v2.0 data base file", version inside)
//   2  filters            KXFilterList.h ("Korvex FilterList bin data"), read with the version
//   3  user templates     KXTemplateList.h: one stream string
//   4  tag formats        one stream string, every line followed by CR LF
//   5  rename templates   one stream string, likewise
//   6  column sets        KXColumnSets.h ("KXColListSig"); below version 9 the built-in ones
//   7  favourite folders  the 10 bytes "FavFolders", then one stream string of lines
//   8  tree pages         KXTreePages.h ("Korvex tree pages bin data"), read with the version
//   9  owner's block      written and read by the document's owner
//
// Saving builds the whole file in memory and puts it in place through KXFileReplace.h, so the
// old file stays whole until the one rename; a failed rename is a failed save and the catalogue
// stays marked unsaved. Loading reads the whole file first, then reads it once into a trial
// document without views: anything short of a complete read there is a failed load that
// leaves the open catalogue, its sections and its file as they were (no notification, no
// backup). Only then is the document itself read and the owner's block handed to the owner;
// a document without an owner skips that block. After a complete load the backup ".dkbbak"
// (a copy of the loaded file) is rewritten when OptUseBackupFiles is on.
//
// The document's methods (KXDataSet.h) are implemented here.

#include <QString>

// The backup copy's name: the extension replaced by ".dkbbak".
QString BackupFileNameOf(const QString& fileName);

// The caption and the first line of the message shown when the new file cannot replace the old.
extern const char16_t* const KXSaveFailedCaption;
