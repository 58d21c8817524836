#pragma once
// The write procedure the plug-in registers (hcSetWriteTag): the record's fields into the tags
// of the file roFilePath. Each tag kind selected for the format in the tag settings is set
// from the record and saved; with NeedDelTag the format's other kinds are removed. A
// read-only file is written and stays read-only; its last-write time is kept when
// SaveOriginalWriteTime is set, else it becomes the time of writing. A file that could not be
// read is left untouched, times included.
//
// Result: prDone when every selected tag was saved; prFailed for an unknown extension, a file
// that is not readable audio, a tag that could not be saved (or has no tag object in this
// build), or anything raised; prNotSupported when, with no such failure, a selected kind is one
// the plug-in only reads (MP4), so that no write is reported as done that did not happen.
// Never throws.
// Thread rules: any thread, several calls at once, each on its own file.

#include "pluginapi/KXExportHeader.h"

class TTagBase;

int32_t PluginWriteTag(PKXExportData data);

// Sets one tag's fields from the record (the tag is saved by the caller).
void ExportDataToTag(const TKXExportData& Record, TTagBase& Tag);
