#pragma once
// Registry editor text (.reg files and the hive file itself).
//
//   Windows Registry Editor Version 5.00      header of version 5 (UTF-16LE with BOM, or UTF-8;
//                                             text that is not valid UTF-8 is read as ANSI)
//   REGEDIT4                                  header of version 4 (ANSI code page)
//   [HKEY_CURRENT_USER\Software\BROX]        a key (created with its parents)
//   [-HKEY_CURRENT_USER\Software\Old]        a key deleted with its sub-tree
//   "Name"="text"                            string; \\ and \" are the only escapes
//   @="text"                                 the key's default value
//   "Count"=dword:0000002a                   32-bit number, hexadecimal
//   "Bytes"=hex:01,02,ff                     binary; hex(N): any other type N (hex digits)
//   "Gone"=-                                 a value deleted
//   ; comment; a line ending in \ continues on the next one
//
// In version 4 the bytes of hex(1), hex(2) and hex(7) values are ANSI text; in version 5 they
// are UTF-16LE. Pure functions, safe on any thread.

#include "platform/RegistryKeyTree.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum class TRegFileFormat {
    rfVersion5Utf16, // what the Windows registry editor writes
    rfVersion5Utf8,  // the hive file
    rfVersion4,      // ANSI code page
};

struct TRegFileOp {
    enum TKind { okKey, okDeleteKey, okValue, okDeleteValue };
    TKind Kind = okKey;
    QString KeyPath; // canonical (see CanonicalRegKeyPath)
    TRegValue Value; // okValue; okDeleteValue uses only the name
};

struct TRegFileParse {
    bool Ok = false;
    QString Error; // Russian, with the line number
    std::vector<TRegFileOp> Ops;
};

// Reads a whole file's bytes; the encoding follows the byte-order mark and the header. Nothing
// is returned but the error when any line is malformed.
TRegFileParse ParseRegFile(const QByteArray& bytes);

// Applies parsed operations to a tree whose children are the roots ("HKEY_CURRENT_USER").
void ApplyRegOps(TRegKey& root, const std::vector<TRegFileOp>& ops);

// Writes the key at keyPath (canonical) with its values and sub-keys, parents before children;
// an empty keyPath writes every root of the tree. Lines end in CR LF.
QByteArray WriteRegFile(const TRegKey& root, const QString& keyPath, TRegFileFormat format);
