/*
 * Reads and replaces string fields of a host record by byte offset. New text goes into a block the
 * host allocates, whose address the host puts straight into the field's cell.
 */
#include "ExportStrings.h"

#include "HostBinding.h"

#include <cstring>

namespace {

char* FieldCell(TKXExportData& Record, size_t Offset)
{
    return reinterpret_cast<char*>(&Record) + Offset;
}

} // namespace

QString RecordText(const TKXExportData& Record, size_t Offset)
{
    return RecordTextView(Record, Offset).toString();
}

bool AllocHostString(TKXExportData& Record, size_t Offset, QStringView Text)
{
    const size_t bytes = (size_t(Text.size()) + 1) * sizeof(char16_t);
    char* cell = FieldCell(Record, Offset);
    // Kept because the request writes into the live field: a refusal, or a success that yields
    // null, must put the old pointer back.
    const KXNativeUInt old = KXGetCell(cell);
    if (SendHostRequest(Record.roHandler, hcAllocMem, bytes, cell) != prDone) {
        KXSetCell(cell, old);
        return false;
    }
    void* block = reinterpret_cast<void*>(KXGetCell(cell));
    if (!block) {
        KXSetCell(cell, old);
        return false;
    }
    // A view's text need not end with a zero: the block's own is written after it.
    std::memcpy(block, Text.utf16(), bytes - sizeof(char16_t));
    // For "abc" the block is 8 bytes: 6 are copied and the zero goes to index 3.
    static_cast<char16_t*>(block)[Text.size()] = u'\0';
    return true;
}

bool AllocHostString(TKXExportData& Record, size_t Offset, const QByteArray& Text)
{
    return AllocHostString(Record, Offset, QString::fromUtf8(Text));
}
