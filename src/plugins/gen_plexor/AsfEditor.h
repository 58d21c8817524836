#pragma once
// The metadata editor of ASF files (".wma", ".asf"): opens a file's header, lists and edits
// its file-wide attributes (AsfAttributes.h) and writes the changes back. It stands in for the
// media editor of the system the plug-in was designed for and offers what the WMA tag kinds
// use of it.
//
// Flush writes only a header whose objects were all understood. A header that shrinks, or grows
// into the padding object it carries, is rewritten in place; one that grows beyond it is
// written with fresh padding into a copy that replaces the file, so a stop at any point leaves
// the old file or the new one. Objects and attributes the editor does not know are kept byte
// for byte, and the audio after the header is never touched.
//
// Thread rules: one object per thread and file.

#include "AsfAttributes.h"

#include <QByteArray>

class TAsfEditor {
public:
    // Reads the header of the named (packed) file; false when it is not an ASF file.
    bool Open(const QByteArray& Name);
    // The same for a file the caller has open already; Flush then writes to Name.
    bool Open(const QByteArray& Name, const TFileHandle& File);

    TAsfAttributeList& Attributes() { return FAttributes; }
    const TAsfAttributeList& Attributes() const { return FAttributes; }

    // Writes the edited attributes; true when there was nothing to write or all was written.
    // False, with the file unchanged, for a damaged header or a failed write.
    bool Flush();

    // Padding given to a header that has to grow, so that later edits fit in place.
    static constexpr qsizetype GrowPadding = 2048;

private:
    QByteArray FName;
    TAsfHeader FHeader;
    int64_t FFileSize = 0;
    bool FWritable = false;
    TAsfAttributeList FAttributes;
};
