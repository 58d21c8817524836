#pragma once
// The tables of audio formats and tag kinds: names, extension lists and the tag kinds each
// format can carry.
//
// Thread rules: constant tables, safe from any thread.

#include "AudioTypes.h"

#include <QByteArray>
#include <QString>

// The format whose extension list contains Ext (with its dot) as text, in any letter case,
// searching the formats in code order; afUnknown when none does. Because the lists are searched
// as text, ".mp" already gives afMPEG.
TAudioFormat FormatByExtension(QStringView Ext);

QString FormatName(TAudioFormat Format);         // "MPEG"; "Unknown" outside the table
QString FormatExtensions(TAudioFormat Format);   // ".mp3;.mp2"; empty for afUnknown
QString TagKindName(TTagKind Kind);              // "ID3v2"; "Unknown" for other values
TTagKindSet TagKindsOfFormat(TAudioFormat Format);
