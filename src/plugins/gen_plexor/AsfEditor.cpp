/*
 * Opens a file's header, hands its attributes out for editing and writes the result back at the
 * smallest cost. Open reads the header and decides whether it may be written; Flush has the list
 * build a new header, fits padding to the old size where it can, and then loads the list again
 * from what was written.
 */
#include "AsfEditor.h"

#include "AsfGuids.h"
#include "FileHead.h"
#include "FileHelpers.h"

#include <algorithm>

namespace {

constexpr qsizetype FileSizeOffset = 16; // in the file properties object's contents
constexpr qsizetype FlagsOffset = 64;
constexpr uint32_t BroadcastFlag = 1;

void DropPadding(TAsfHeader& Header)
{
    auto& objects = Header.Children.Objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const TAsfObject& o) { return o.Is(AsfGuids::Padding); }),
                  objects.end());
}

void AddPadding(TAsfHeader& Header, qsizetype ContentSize)
{
    Header.Children.Objects.push_back({AsfGuids::View(AsfGuids::Padding).toByteArray(), QByteArray(ContentSize, '\0')});
}

// The file properties carry the size of the whole file unless the file is a broadcast.
void SetFileSize(TAsfHeader& Header, int64_t Size)
{
    // Swaps 8 bytes for 8, so a header size measured before the call still holds.
    for (TAsfObject& object : Header.Children.Objects) {
        if (!object.Is(AsfGuids::FileProperties) || object.Contents.size() < FlagsOffset + 4)
            continue;
        const TByteView view(object.Contents);
        if (!(ReadASFNumber(view, FlagsOffset, 4) & BroadcastFlag))
            object.Contents.replace(FileSizeOffset, 8, AsfNumberBytes(uint64_t(Size), 8));
    }
}

} // namespace

bool TAsfEditor::Open(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    return Open(Name, file);
}

bool TAsfEditor::Open(const QByteArray& Name, const TFileHandle& file)
{
    FName = Name;
    FWritable = false;
    if (!file)
        return false;
    std::optional<TAsfHeader> header = ReadAsfHeader(file);
    if (!header)
        return false;
    FHeader = std::move(*header);
    FFileSize = file.Size();
    // A damaged header still opens for reading; only Flush refuses it.
    FWritable = FAttributes.Load(FHeader) && FHeader.Children.Complete;
    return true;
}

bool TAsfEditor::Flush()
{
    if (!FAttributes.Changed())
        return true;
    if (!FWritable)
        return false;
    TAsfHeader header = FAttributes.Build(FHeader);
    // Old padding goes first, so that needed is the size of the content alone.
    DropPadding(header);
    const qsizetype needed = BuildAsfHeader(header).size();
    const int64_t old = FHeader.StoredSize;
    // Padding needs room for its own object header. With 5000 old bytes and 4000 needed, it holds
    // 5000 - 4000 - 24 = 976.
    if (needed + AsfObjectHeaderSize <= old)
        AddPadding(header, qsizetype(old - needed - AsfObjectHeaderSize));
    else if (needed != old) {
        // Also taken when fewer bytes are left over than a padding object's header: 4990 of 5000
        // grows to 4990 + 24 + 2048 = 7062. An exact fit needs no padding at all.
        AddPadding(header, GrowPadding);
        SetFileSize(header, FFileSize - old + needed + AsfObjectHeaderSize + GrowPadding);
    }
    const QByteArray bytes = BuildAsfHeader(header);
    const TFileTimes times = GetFileTimesP(FName);
    const bool written = ReplaceFileHead(FName, old, bytes);
    SetFileTimesP(FName, times);
    if (!written)
        return false;
    FFileSize += bytes.size() - old;
    FHeader = std::move(header);
    FHeader.StoredSize = bytes.size();
    // Loading again clears the change marks, so a second Flush has nothing to write.
    return FAttributes.Load(FHeader);
}
