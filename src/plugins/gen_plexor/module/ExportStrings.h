#pragma once
// The string fields of an exchange record as the plug-in reads and changes them. Fields are
// named by their offset in TKXExportData (offsetof), since most of them are unaligned.
//
// Thread rules: safe from any thread that runs a read or write procedure on its own record.

#include "pluginapi/KXExportHeader.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>

// The text of the field at Offset; a null pointer reads as empty.
QString RecordText(const TKXExportData& Record, size_t Offset);
// The same without a copy, valid while the record's block stays. In line: every text a read
// gives the record is compared with the record's first.
inline QStringView RecordTextView(const TKXExportData& Record, size_t Offset)
{
    const auto* text = reinterpret_cast<const char16_t*>(KXGetCell(reinterpret_cast<const char*>(&Record) + Offset));
    return text ? QStringView(text) : QStringView();
}

// Stores Text (UTF-8) into the field at Offset through a new host block (hcAllocMem with the
// record's roHandler). The old block is the host's and is left alone. A refused request
// leaves the field as it was; false then.
bool AllocHostString(TKXExportData& Record, size_t Offset, const QByteArray& Text);
bool AllocHostString(TKXExportData& Record, size_t Offset, QStringView Text);
