#pragma once
// The read procedure the plug-in registers (hcSetReadTag): the technical data and the tags of
// the file roFilePath into the record, every text through a host block (ExportStrings.h).
// Which tag is taken follows the tag settings (TagSettings.h): the preferred kind when its
// tag exists with a title, else the first tag found in slot order.
//
// Result: prDone when read; prFailed for an extension no format claims, a file that cannot be
// opened or is not audio of its format, or anything raised on the way. Never throws.
// Thread rules: any thread, several calls at once, each on its own record.

#include "pluginapi/KXExportHeader.h"

#include <QString>

class TTagBase;
struct TAudioFile;

int32_t PluginReadTag(PKXExportData data);

// Copies one tag's values into the record: an empty tag value never clears a record field.
void TagToExportData(const TTagBase& Tag, TKXExportData& Record);

// "MPEG (LAME 3.100), 16 bit, 2 ch", or without the brackets when Encoder is empty.
QString CodecText(const TAudioFile& AudioFile, const QString& Encoder);
// CodecText into Text, in place of what it held.
void CodecTextInto(const TAudioFile& AudioFile, const QString& Encoder, QString& Text);
