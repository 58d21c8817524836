#include "playlists/M3UPlayList.h"

#include "platform/AnsiCodePage.h"
#include "util/BroxPathUtils.h"

#include "platform/DriveTable.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

namespace {

enum class TPlayListKind { Other, M3U, M3U8, Aimp };

const QString kExtM3UHeader = QStringLiteral("#EXTM3U");
const QString kExtInf = QStringLiteral("#EXTINF:");
const QString kAimpName = QStringLiteral("#Name:");
const QString kAimpTrack = QStringLiteral("#Track:");
const QString kCuePart = QStringLiteral(".cuepart");
const QString kLineEnd = QStringLiteral("\r\n");

// Position of the file name inside a path: after its last folder delimiter.
qsizetype NameStart(QStringView path)
{
    return qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1;
}

// The file name without folder and extension.
QString BaseName(QStringView path)
{
    QStringView name = path.mid(NameStart(path));
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)).toString();
}

// The extension with its dot, or empty; the dot must lie in the file name.
QStringView Extension(QStringView path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < NameStart(path) ? QStringView() : path.mid(dot);
}

TPlayListKind KindOf(const QString& fileName)
{
    const QString ext = Extension(fileName).toString().toLower();
    if (ext == u".m3u")
        return TPlayListKind::M3U;
    if (ext == u".m3u8")
        return TPlayListKind::M3U8;
    if (ext == u".aimppl")
        return TPlayListKind::Aimp;
    return TPlayListKind::Other;
}

// Whether a text read from a play list can name a file at all. A NUL would also cut the
// name short where the system takes it, so that a different file would be looked at.
bool CanNameFile(QStringView path)
{
    if (path.isEmpty() || path.size() > TM3UPlayList::kMaxPathLength)
        return false;
    for (QChar c : path)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

bool HasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Calls fn for every line; lines end with CR LF, CR or LF.
template <class TFn>
void ForEachLine(QStringView text, TFn&& fn)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        fn(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        fn(text.mid(start));
}

std::optional<QString> DecodeUtf8(QByteArrayView data)
{
    QStringDecoder decoder(QStringConverter::Utf8); // skips a leading byte-order mark
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// UTF-16LE as it stands (unpaired surrogates kept, a trailing odd byte dropped).
QString DecodeUtf16LE(QByteArrayView data)
{
    if (data.startsWith("\xFF\xFE"))
        data = data.sliced(2);
    QString text(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data.data() + 2 * i));
    return text;
}

QByteArray EncodeUtf16LE(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    bytes.resize(2 + text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 + 2 * i);
    return bytes;
}

std::optional<QString> DecodeText(const QByteArray& data, TPlayListKind kind)
{
    switch (kind) {
    case TPlayListKind::M3U8:
        return DecodeUtf8(data);
    case TPlayListKind::M3U:
        // Many programs write ".m3u" in Unicode with a byte-order mark; the mark says so.
        if (data.startsWith("\xEF\xBB\xBF"))
            return DecodeUtf8(data);
        if (data.startsWith("\xFF\xFE"))
            return DecodeUtf16LE(data);
        return AnsiCodePage::ToUnicode(data);
    default:
        return DecodeUtf16LE(data);
    }
}

// Durations are written in whole seconds, halves rounded to even.
qint64 RoundedSeconds(double duration)
{
    constexpr double kLimit = 1e15;
    if (!std::isfinite(duration))
        return 0;
    return static_cast<qint64>(std::nearbyint(qBound(-kLimit, duration, kLimit)));
}

// The path as an M3U line: relative to the list where that reads back as the same file. A
// relative name that begins with "#" would read back as a comment, so it stays absolute.
QString WrittenPath(const QString& fileName, const QString& path, bool relPaths)
{
    if (!relPaths)
        return path;
    QString relative = MakeRelPath(fileName, path);
    return relative.startsWith(u'#') ? path : relative;
}

// A title from a tag must not break the one-entry-a-line form.
QString SingleLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// AIMP names a cue track as the sheet's path, a colon and the track number; the catalogue
// as the sheet's path, a backslash, the number and ".cuepart".
QString CueTrackFromAimp(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < path.lastIndexOf(u'\\') ||
        !QStringView(path).mid(dot).startsWith(u".cue:", Qt::CaseInsensitive))
        return path;
    const qsizetype colon = dot + 4;
    return path.left(colon) + u'\\' + path.mid(colon + 1) + kCuePart;
}

QString CueTrackToAimp(const QString& path)
{
    if (!path.endsWith(kCuePart, Qt::CaseInsensitive))
        return path;
    const qsizetype slash = path.lastIndexOf(u'\\');
    if (slash < 0)
        return path;
    return path.left(slash) + u':' + BaseName(path);
}

} // namespace

int TM3UPlayList::Add(const QString& fileName, const QString& title, double duration)
{
    auto data = std::make_unique<TM3UItemData>();
    data->Title = title.isEmpty() ? BaseName(fileName) : title;
    data->Duration = duration;
    FEntries.push_back({fileName, std::move(data)});
    return Count() - 1;
}

QString TM3UPlayList::GetFile(int index) const
{
    return FEntries.at(static_cast<size_t>(index)).Path;
}

const TM3UItemData* TM3UPlayList::GetItemData(int index) const
{
    return FEntries.at(static_cast<size_t>(index)).Data.get();
}

void TM3UPlayList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TM3UPlayList::Delete: index out of range");
    FEntries.erase(FEntries.begin() + index);
}

void TM3UPlayList::Clear()
{
    FEntries.clear();
}

bool TM3UPlayList::LoadFromFile(const QString& fileName)
{
    Clear();
    QFile file(TDriveTable::Current().ToHostPath(fileName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return false;
    // The size of a special file may say nothing, so the read itself is bounded too.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError || data.size() > kMaxFileBytes)
        return false;
    return LoadFromBytes(data, fileName);
}

bool TM3UPlayList::LoadFromBytes(const QByteArray& data, const QString& fileName)
{
    Clear();
    const TPlayListKind kind = KindOf(fileName);
    if (kind == TPlayListKind::Other)
        return true;
    const std::optional<QString> text = DecodeText(data, kind);
    if (!text)
        return false;
    if (kind == TPlayListKind::Aimp)
        ReadAimpLines(*text, fileName);
    else
        ReadM3ULines(*text, fileName);
    return true;
}

// Readers check the raw text first, so that a huge junk line is never copied.
void TM3UPlayList::AddRead(const QString& path, const QString& listFile)
{
    QString absolute = ExpandRelPathEx(path, listFile);
    if (CanNameFile(absolute))
        FEntries.push_back({std::move(absolute), nullptr});
}

void TM3UPlayList::ReadM3ULines(const QString& text, const QString& listFile)
{
    ForEachLine(text, [&](QStringView line) {
        if (!line.startsWith(u'#') && CanNameFile(line))
            AddRead(line.toString(), listFile);
    });
}

void TM3UPlayList::ReadAimpLines(const QString& text, const QString& listFile)
{
    ForEachLine(text, [&](QStringView line) {
        if (!line.startsWith(kAimpTrack, Qt::CaseInsensitive))
            return;
        const qsizetype first = line.indexOf(u'|');
        if (first < 0)
            return;
        const qsizetype second = line.indexOf(u'|', first + 1);
        const QStringView path = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
        if (CanNameFile(path))
            AddRead(CueTrackFromAimp(path.toString()), listFile);
    });
}

bool TM3UPlayList::SaveToFile(const QString& fileName)
{
    const std::optional<QByteArray> bytes = SaveToBytes(fileName);
    if (!bytes)
        return false;
    const QString hostName = TDriveTable::Current().ToHostPath(fileName);
    if (hostName.isEmpty())
        return false;
    QSaveFile file(hostName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> TM3UPlayList::SaveToBytes(const QString& fileName)
{
    if (fileName.isEmpty())
        return std::nullopt;
    switch (KindOf(fileName)) {
    case TPlayListKind::M3U:
        return WriteM3U(fileName, false);
    case TPlayListKind::M3U8:
        return WriteM3U(fileName, true);
    case TPlayListKind::Aimp:
        return WriteAimp(fileName);
    default:
        return std::nullopt;
    }
}

QByteArray TM3UPlayList::WriteM3U(const QString& fileName, bool utf8) const
{
    QString text;
    if (ExtM3U)
        text += kExtM3UHeader + kLineEnd;
    for (const TEntry& entry : FEntries) {
        // A name with a line break cannot be one line of the list; it would read back as
        // other entries.
        if (HasLineBreak(entry.Path))
            continue;
        if (ExtM3U && entry.Data)
            text += kExtInf + QString::number(RoundedSeconds(entry.Data->Duration)) + u',' +
                    SingleLine(entry.Data->Title) + kLineEnd;
        text += WrittenPath(fileName, entry.Path, RelPaths) + kLineEnd;
    }
    if (utf8)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return AnsiCodePage::FromUnicode(text);
}

QByteArray TM3UPlayList::WriteAimp(const QString& fileName)
{
    QString text = kAimpName + BaseName(fileName) + kLineEnd;
    for (TEntry& entry : FEntries) {
        entry.Path = CueTrackToAimp(entry.Path);
        // "|" separates the fields of a track line.
        if (HasLineBreak(entry.Path) || entry.Path.contains(u'|'))
            continue;
        text += kAimpTrack + QStringLiteral("1|") + entry.Path + kLineEnd;
    }
    return EncodeUtf16LE(text);
}
