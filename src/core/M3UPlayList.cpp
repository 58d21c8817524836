#include "M3UPlayList.h"

#include "AnsiCodePage.h"
#include "BroxPathUtils.h"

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
qsizetype NameStart(QStringView Path)
{
    return qMax(Path.lastIndexOf(u'\\'), Path.lastIndexOf(u'/')) + 1;
}

// The file name without folder and extension.
QString BaseName(QStringView Path)
{
    QStringView name = Path.mid(NameStart(Path));
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)).toString();
}

// The extension with its dot, or empty; the dot must lie in the file name.
QStringView Extension(QStringView Path)
{
    const qsizetype dot = Path.lastIndexOf(u'.');
    return dot < NameStart(Path) ? QStringView() : Path.mid(dot);
}

TPlayListKind KindOf(const QString& FileName)
{
    const QString ext = Extension(FileName).toString().toLower();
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
bool CanNameFile(QStringView Path)
{
    if (Path.isEmpty() || Path.size() > TM3UPlayList::kMaxPathLength)
        return false;
    for (QChar c : Path)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

bool HasLineBreak(QStringView Text)
{
    return Text.contains(u'\r') || Text.contains(u'\n');
}

// Calls Fn for every line; lines end with CR LF, CR or LF.
template <class TFn>
void ForEachLine(QStringView Text, TFn&& Fn)
{
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        Fn(Text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        Fn(Text.mid(start));
}

std::optional<QString> DecodeUtf8(QByteArrayView Data)
{
    QStringDecoder decoder(QStringConverter::Utf8); // skips a leading byte-order mark
    QString text = decoder.decode(Data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// UTF-16LE as it stands (unpaired surrogates kept, a trailing odd byte dropped).
QString DecodeUtf16LE(QByteArrayView Data)
{
    if (Data.startsWith("\xFF\xFE"))
        Data = Data.sliced(2);
    QString text(Data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(Data.data() + 2 * i));
    return text;
}

QByteArray EncodeUtf16LE(const QString& Text)
{
    QByteArray bytes("\xFF\xFE");
    bytes.resize(2 + Text.size() * 2);
    for (qsizetype i = 0; i < Text.size(); ++i)
        qToLittleEndian<quint16>(Text[i].unicode(), bytes.data() + 2 + 2 * i);
    return bytes;
}

std::optional<QString> DecodeText(const QByteArray& Data, TPlayListKind Kind)
{
    switch (Kind) {
    case TPlayListKind::M3U8:
        return DecodeUtf8(Data);
    case TPlayListKind::M3U:
        // Many programs write ".m3u" in Unicode with a byte-order mark; the mark says so.
        if (Data.startsWith("\xEF\xBB\xBF"))
            return DecodeUtf8(Data);
        if (Data.startsWith("\xFF\xFE"))
            return DecodeUtf16LE(Data);
        return AnsiCodePage::ToUnicode(Data);
    default:
        return DecodeUtf16LE(Data);
    }
}

// Durations are written in whole seconds, halves rounded to even.
qint64 RoundedSeconds(double Duration)
{
    constexpr double kLimit = 1e15;
    if (!std::isfinite(Duration))
        return 0;
    return static_cast<qint64>(std::nearbyint(qBound(-kLimit, Duration, kLimit)));
}

// The path as an M3U line: relative to the list where that reads back as the same file. A
// relative name that begins with "#" would read back as a comment, so it stays absolute.
QString WrittenPath(const QString& FileName, const QString& Path, bool RelPaths)
{
    if (!RelPaths)
        return Path;
    QString relative = MakeRelPath(FileName, Path);
    return relative.startsWith(u'#') ? Path : relative;
}

// A title from a tag must not break the one-entry-a-line form.
QString SingleLine(QString Text)
{
    Text.replace(u'\r', u' ');
    Text.replace(u'\n', u' ');
    return Text;
}

// AIMP names a cue track as the sheet's path, a colon and the track number; the catalogue
// as the sheet's path, a backslash, the number and ".cuepart".
QString CueTrackFromAimp(const QString& Path)
{
    const qsizetype dot = Path.lastIndexOf(u'.');
    if (dot < 0 || dot < Path.lastIndexOf(u'\\') ||
        !QStringView(Path).mid(dot).startsWith(u".cue:", Qt::CaseInsensitive))
        return Path;
    const qsizetype colon = dot + 4;
    return Path.left(colon) + u'\\' + Path.mid(colon + 1) + kCuePart;
}

QString CueTrackToAimp(const QString& Path)
{
    if (!Path.endsWith(kCuePart, Qt::CaseInsensitive))
        return Path;
    const qsizetype slash = Path.lastIndexOf(u'\\');
    if (slash < 0)
        return Path;
    return Path.left(slash) + u':' + BaseName(Path);
}

} // namespace

int TM3UPlayList::Add(const QString& FileName, const QString& Title, double Duration)
{
    auto data = std::make_unique<TM3UItemData>();
    data->Title = Title.isEmpty() ? BaseName(FileName) : Title;
    data->Duration = Duration;
    FEntries.push_back({FileName, std::move(data)});
    return Count() - 1;
}

QString TM3UPlayList::GetFile(int Index) const
{
    return FEntries.at(static_cast<size_t>(Index)).Path;
}

const TM3UItemData* TM3UPlayList::GetItemData(int Index) const
{
    return FEntries.at(static_cast<size_t>(Index)).Data.get();
}

void TM3UPlayList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("TM3UPlayList::Delete: index out of range");
    FEntries.erase(FEntries.begin() + Index);
}

void TM3UPlayList::Clear()
{
    FEntries.clear();
}

bool TM3UPlayList::LoadFromFile(const QString& FileName)
{
    Clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return false;
    // The size of a special file may say nothing, so the read itself is bounded too.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError || data.size() > kMaxFileBytes)
        return false;
    return LoadFromBytes(data, FileName);
}

bool TM3UPlayList::LoadFromBytes(const QByteArray& Data, const QString& FileName)
{
    Clear();
    const TPlayListKind kind = KindOf(FileName);
    if (kind == TPlayListKind::Other)
        return true;
    const std::optional<QString> text = DecodeText(Data, kind);
    if (!text)
        return false;
    if (kind == TPlayListKind::Aimp)
        ReadAimpLines(*text, FileName);
    else
        ReadM3ULines(*text, FileName);
    return true;
}

// Readers check the raw text first, so that a huge junk line is never copied.
void TM3UPlayList::AddRead(const QString& Path, const QString& ListFile)
{
    QString absolute = ExpandRelPathEx(Path, ListFile);
    if (CanNameFile(absolute))
        FEntries.push_back({std::move(absolute), nullptr});
}

void TM3UPlayList::ReadM3ULines(const QString& Text, const QString& ListFile)
{
    ForEachLine(Text, [&](QStringView line) {
        if (!line.startsWith(u'#') && CanNameFile(line))
            AddRead(line.toString(), ListFile);
    });
}

void TM3UPlayList::ReadAimpLines(const QString& Text, const QString& ListFile)
{
    ForEachLine(Text, [&](QStringView line) {
        if (!line.startsWith(kAimpTrack, Qt::CaseInsensitive))
            return;
        const qsizetype first = line.indexOf(u'|');
        if (first < 0)
            return;
        const qsizetype second = line.indexOf(u'|', first + 1);
        const QStringView path = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
        if (CanNameFile(path))
            AddRead(CueTrackFromAimp(path.toString()), ListFile);
    });
}

bool TM3UPlayList::SaveToFile(const QString& FileName)
{
    const std::optional<QByteArray> bytes = SaveToBytes(FileName);
    if (!bytes)
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> TM3UPlayList::SaveToBytes(const QString& FileName)
{
    if (FileName.isEmpty())
        return std::nullopt;
    switch (KindOf(FileName)) {
    case TPlayListKind::M3U:
        return WriteM3U(FileName, false);
    case TPlayListKind::M3U8:
        return WriteM3U(FileName, true);
    case TPlayListKind::Aimp:
        return WriteAimp(FileName);
    default:
        return std::nullopt;
    }
}

QByteArray TM3UPlayList::WriteM3U(const QString& FileName, bool Utf8) const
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
        text += WrittenPath(FileName, entry.Path, RelPaths) + kLineEnd;
    }
    if (Utf8)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return AnsiCodePage::FromUnicode(text);
}

QByteArray TM3UPlayList::WriteAimp(const QString& FileName)
{
    QString text = kAimpName + BaseName(FileName) + kLineEnd;
    for (TEntry& entry : FEntries) {
        entry.Path = CueTrackToAimp(entry.Path);
        // "|" separates the fields of a track line.
        if (HasLineBreak(entry.Path) || entry.Path.contains(u'|'))
            continue;
        text += kAimpTrack + QStringLiteral("1|") + entry.Path + kLineEnd;
    }
    return EncodeUtf16LE(text);
}
