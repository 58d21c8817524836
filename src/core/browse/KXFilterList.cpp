/*
 * Keeps an ordered list of owned filters and moves it to and from a little-endian byte stream.
 * Loading from a file or from the built-in resource first takes all bytes into memory, then hands
 * them to LoadFromStream, which appends the acceptable records, refreshes the whole list and
 * reports the change. Assign and Refresh work through every filter before they raise the first
 * EKXError, so one bad pattern does not leave the others unprepared. Callers may hold plain filter
 * pointers, which stay valid while the list grows or is reordered and end with Del, Clear, Assign
 * or SetFilter.
 */
#include "browse/KXFilterList.h"

#include "browse/KXDefaultLists.h"
#include "catalogue/KXFieldCompare.h"
#include "platform/DriveTable.h"
#include "util/BroxStreamUtils.h"
#include "util/KXError.h"
#include "util/LogFile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {

constexpr QByteArrayView Signature("Korvex FilterList bin data");
// One byte of field code, two int32, two doubles and three single bytes: 1 + 8 + 16 + 3 = 28. The
// offsets in WriteFrame and ReadFrame must change together with it.
constexpr int FrameBytes = 28;

bool WriteAll(QIODevice& stream, const void* data, qint64 size)
{
    return stream.write(static_cast<const char*>(data), size) == size;
}

bool WriteInt32(QIODevice& stream, int32_t value)
{
    const int32_t le = qToLittleEndian(value);
    return WriteAll(stream, &le, 4);
}

bool ReadInt32(QIODevice& stream, int32_t& value)
{
    char bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    value = qFromLittleEndian<int32_t>(bytes);
    return true;
}

// The text counts as written only when the returned total is six bytes plus two for each UTF-16
// unit, so "AB" must give 10.
bool WriteText(QIODevice& stream, const QString& text)
{
    return WriteStreamString(text, stream) == 4 + 2 + 2 * text.size();
}

// Bytes are placed by offset, so neither the padding of the record nor the byte order of the
// machine reaches the file. What Refresh derives (data type, lines, expressions) is not stored.
bool WriteFrame(QIODevice& stream, const TFilterFrameRecS& frame)
{
    uchar bytes[FrameBytes];
    bytes[0] = frame.Field;
    qToLittleEndian(frame.MaxValue, bytes + 1);
    qToLittleEndian(frame.MinValue, bytes + 5);
    qToLittleEndian(frame.StartDate, bytes + 9);
    qToLittleEndian(frame.EndDate, bytes + 17);
    bytes[25] = frame.Mode;
    bytes[26] = frame.Revers ? 1 : 0;
    bytes[27] = frame.CaseSens ? 1 : 0;
    return WriteAll(stream, bytes, FrameBytes) && WriteText(stream, frame.StringValue);
}

// False when the stream ended inside the frame's fixed bytes.
bool ReadFrame(QIODevice& stream, int32_t streamVer, TFilterFrameRecS& frame)
{
    uchar bytes[FrameBytes];
    if (stream.read(reinterpret_cast<char*>(bytes), FrameBytes) != FrameBytes)
        return false;
    frame.Field = TFields(RenumberFilterField(bytes[0], streamVer));
    frame.MaxValue = qFromLittleEndian<int32_t>(bytes + 1);
    frame.MinValue = qFromLittleEndian<int32_t>(bytes + 5);
    frame.StartDate = qFromLittleEndian<double>(bytes + 9);
    frame.EndDate = qFromLittleEndian<double>(bytes + 17);
    frame.Mode = bytes[25];
    frame.Revers = bytes[26] != 0;
    frame.CaseSens = bytes[27] != 0;
    ReadStreamString(frame.StringValue, stream);
    return true;
}

} // namespace

// The second step tests the result of the first, so their order matters. At version 7, code 32
// becomes 41 and then 48, while code 31 becomes 40 and stays there; at version 8, code 41 becomes
// 48.
uint8_t RenumberFilterField(uint8_t code, int32_t streamVer)
{
    int c = code;
    if (streamVer < 8 && c > 30)
        c += 9;
    if (streamVer < 9 && c > 40)
        c += 7;
    return uint8_t(c);
}

TFilterList::~TFilterList() = default;

void TFilterList::Changed()
{
    if (OnChange)
        OnChange(this);
}

TKXFilter* TFilterList::GetFilter(int index) const
{
    return index >= 0 && index < Count() ? FItem[size_t(index)].get() : nullptr;
}

void TFilterList::SetFilter(int index, std::unique_ptr<TKXFilter> value)
{
    if (index < 0 || index >= Count() || !value)
        return;
    FItem[size_t(index)] = std::move(value);
    TKXFilter& filter = *FItem[size_t(index)];
    // The new filter is already in place when its refresh fails. Listeners are told of the change
    // before the error goes on, so they do not keep showing the freed filter.
    try {
        filter.Refresh();
    } catch (...) {
        Changed();
        throw;
    }
    Changed();
}

TKXFilter* TFilterList::Add(const QString& name)
{
    FItem.push_back(std::make_unique<TKXFilter>(name));
    TKXFilter* filter = FItem.back().get();
    Changed();
    return filter;
}

void TFilterList::Assign(const TFilterList& source)
{
    // Clearing the list would destroy the source when both are the same.
    if (&source == this)
        return;
    FItem.clear();
    QString error;
    for (const auto& from : source.FItem) {
        // The name goes in through the constructor because TKXFilter::Assign copies the frames and
        // not the name.
        FItem.push_back(std::make_unique<TKXFilter>(from->FilterName()));
        try {
            FItem.back()->Assign(*from);
        } catch (const EKXError& e) {
            if (error.isEmpty())
                error = e.Message();
        }
    }
    Changed();
    if (!error.isEmpty())
        throw EKXError(error);
}

void TFilterList::Clear()
{
    FItem.clear();
    Changed();
}

void TFilterList::Del(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The handler runs while the filter still exists, so it can let go of its pointers. The index
    // is used again afterwards, so the handler must not shorten or reorder the list.
    if (OnDelete)
        OnDelete(this, FItem[size_t(index)].get());
    FItem.erase(FItem.begin() + index);
    Changed();
}

// Swaps ownership alone: the filters keep their addresses, and OnChange is not raised. An index
// out of range leaves the list as it was.
void TFilterList::Exchange(int index1, int index2)
{
    if (index1 >= 0 && index1 < Count() && index2 >= 0 && index2 < Count())
        std::swap(FItem[size_t(index1)], FItem[size_t(index2)]);
}

TKXFilter* TFilterList::Filter(const QString& filterName) const
{
    return GetFilter(IndexOf(filterName));
}

int TFilterList::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareTexts(FItem[size_t(i)]->FilterName(), name, tcAsciiFolded) == 0)
            return i;
    return -1;
}

int TFilterList::IndexOf(const TKXFilter* filter) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItem[size_t(i)].get() == filter)
            return i;
    return -1;
}

// The search ignores the case of A to Z, so "Video" is refused while "VIDEO" is in the list.
bool TFilterList::IsValidName(const QString& name) const
{
    return !name.isEmpty() && IndexOf(name) < 0;
}

void TFilterList::Refresh()
{
    QString error;
    for (const auto& filter : FItem) {
        try {
            filter->Refresh();
        } catch (const EKXError& e) {
            // Only EKXError is put off to the end; another exception leaves the loop at once.
            if (error.isEmpty())
                error = e.Message();
        }
    }
    if (!error.isEmpty())
        throw EKXError(error);
}

// Exceptions become false here. Bytes written before the failure stay in the stream, so the caller
// has to discard its target.
bool TFilterList::SaveToStream(QIODevice& stream) const
{
    try {
        if (!WriteAll(stream, Signature.data(), Signature.size()) || !WriteInt32(stream, 1) ||
            !WriteInt32(stream, Count()))
            return false;
        for (const auto& filter : FItem) {
            if (!WriteText(stream, filter->FilterName()) || !WriteInt32(stream, filter->Count()))
                return false;
            for (int i = 0; i < filter->Count(); ++i)
                if (!WriteFrame(stream, *filter->GetItem(i)))
                    return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TFilterList::SaveToFile(const QString& fileName) const
{
    QSaveFile file(TDriveTable::Current().ToHostPath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        throw EKXError(QStringLiteral("Не удаётся создать файл %1").arg(fileName));
    // QSaveFile replaces the target only on commit. When writing fails the commit is skipped, and
    // a file that was there before keeps its contents.
    return SaveToStream(file) && file.commit();
}

// One filter record. Returns false when the filter is to be dropped; countShort tells that
// the stream ended inside the frame count.
bool TFilterList::ReadFilter(QIODevice& stream, int32_t streamVer, bool& countShort)
{
    auto filter = std::make_unique<TKXFilter>();
    QString name;
    ReadStreamString(name, stream);
    filter->SetFilterName(name);
    int32_t frames = 0;
    // A failed read leaves the frame count at 0, so the loop below does not run; neither does it
    // for a negative count.
    countShort = !ReadInt32(stream, frames);
    // Frames are read while the stream holds them: a damaged count costs no more than the
    // bytes that are there.
    for (int32_t i = 0; i < frames; ++i) {
        TFilterFrameRecS frame;
        // A frame cut off in its fixed bytes ends the reading, but the frames before it are kept
        // and the filter can still be added.
        if (!ReadFrame(stream, streamVer, frame))
            break;
        filter->AddFrame(frame);
    }
    // The name is judged only after the frames are read; leaving earlier would put the stream in
    // the middle of this record and spoil the next one.
    if (!IsValidName(name))
        return false;
    FItem.push_back(std::move(filter));
    return true;
}

bool TFilterList::LoadFromStream(QIODevice& stream, int32_t streamVer)
{
    const QByteArray signature = stream.read(Signature.size());
    // With a foreign signature nothing is loaded, refreshed or reported.
    if (signature != Signature)
        return false;
    bool result = true;
    bool countShort = false;
    try {
        int32_t version = 0, count = 0;
        ReadInt32(stream, version);
        ReadInt32(stream, count);
        // The end of the stream also ends the loop, so a count larger than the records present
        // does no harm.
        for (int32_t i = 0; i < count && !stream.atEnd(); ++i) {
            try {
                ReadFilter(stream, streamVer, countShort);
            } catch (...) {
                // A filter that cannot be read is dropped; the next one may still be whole.
                LogTrace(QStringLiteral("TFilterList.LoadFromStream: фильтр не прочитан и пропущен"));
            }
        }
    } catch (...) {
        result = false;
    }
    try {
        // This covers the filters that were in the list before loading too, so an old bad pattern
        // also makes the result false.
        Refresh();
    } catch (...) {
        result = false; // a pattern that does not compile; its filter stays for the editor
    }
    Changed();
    return result && !countShort;
}

bool TFilterList::LoadFromFile(const QString& fileName, int32_t streamVersion)
{
    QFile file(TDriveTable::Current().ToHostPath(fileName));
    QByteArray bytes;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        bytes = file.readAll();
        // readAll gives back what it got even after an error, so the error state decides whether
        // the bytes are complete.
        read = file.error() == QFileDevice::NoError;
    }
    if (!read) {
        // The filters already in the list are still prepared for use when the file cannot be read.
        RefreshQuietly();
        Changed();
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromStream(buffer, streamVersion);
}

void TFilterList::RefreshQuietly()
{
    try {
        Refresh();
    } catch (...) {
        LogTrace(QStringLiteral("TFilterList.RefreshQuietly: исключение при обновлении фильтров пропущено"));
    }
}

bool LoadDefaultFilters(TFilterList& list)
{
    QFile resource(DefaultListResource("FILTERS"));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = resource.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The resource uses the current field numbering, so passing the current version leaves its
    // codes unchanged.
    return list.LoadFromStream(buffer, KXCurrentStreamVersion);
}
