/*
 * Turns cue sheet text into album fields and a list of tracks. LoadFromFile reads and decodes the
 * bytes and hands the text to SetCue, which feeds it line by line to ParseLine; a TParseState
 * carries the current track and file from one line to the next. FinishTracks has to come last,
 * because a track's duration depends on the start of the one after it.
 */
#include "playlists/KXCueSheet.h"

#include "platform/AnsiCodePage.h"
#include "platform/DriveTable.h"
#include "util/KXError.h"

#include <QFile>
#include <QStringList>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A time field longer than this is no time of an audio file (and would overflow).
constexpr qsizetype kMaxTimeFieldDigits = 9;

// The value of a TITLE, PERFORMER or FILE line: between its first and last double quotes; an
// unquoted value is the rest of the line after the key word.
QString LineValue(const QString& line, qsizetype keyLength)
{
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    if (first < 0)
        return line.mid(keyLength).trimmed();
    // With a single quote both searches find the same position, and everything after it is the
    // value: TITLE "Abc gives Abc.
    const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
    if (last <= first)
        return line.mid(first + 1);
    return line.mid(first + 1, last - first - 1);
}

// Upper-cased so that key words match in any case. A line without a blank gives an empty string,
// so a bare TITLE matches no key and changes nothing.
QString FirstWord(const QString& line)
{
    qsizetype blank = 0;
    while (blank < line.size() && line[blank] != QLatin1Char(' ') && line[blank] != QLatin1Char('\t'))
        ++blank;
    return blank == line.size() ? QString() : line.left(blank).toUpper();
}

QString LastWord(const QString& line)
{
    qsizetype i = line.size();
    while (i > 0 && line[i - 1] != QLatin1Char(' ') && line[i - 1] != QLatin1Char('\t'))
        --i;
    return line.mid(i);
}

} // namespace

struct TCueParser::TParseState
{
    // Owned by FItems; null until the first TRACK line, and while it is null TITLE and PERFORMER
    // describe the album.
    TCueItemData* Current = nullptr;
    bool Waiting = false; // the current track has not had its INDEX line yet
    // Not taken back when a track is dropped, so if the first TRACK has no INDEX, the first item
    // kept has Index 2.
    int32_t Position = 1;
    QString File;
};

bool TCueParser::ParseIndexTime(const QString& word, double& seconds)
{
    for (QChar c : word)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char(':'))
            return false;
    const QStringList fields = word.split(QLatin1Char(':'));
    if (word.isEmpty() || fields.size() > 4)
        return false;
    // Fields are taken from the right, so the scale fits however many there are: "03:25:30" is
    // 30/75 + 25 + 3*60 = 205.4 seconds. An empty field counts as zero.
    static constexpr double kScale[] = {1.0 / 75, 1, 60, 3600}; // frames, seconds, minutes, hours
    double total = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields[fields.size() - 1 - i];
        if (field.size() > kMaxTimeFieldDigits)
            return false;
        total += (field.isEmpty() ? 0 : field.toLongLong()) * kScale[i];
    }
    seconds = total;
    return true;
}

QString TCueParser::DecodeSheet(const QByteArray& data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringConverter::Utf8).decode(data);
    if (data.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(data);
    if (data.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(data);
    return AnsiCodePage::ToUnicode(data);
}

bool TCueParser::LoadFromFile(const QString& fileName)
{
    Clear();
    QFile file(TDriveTable::Current().ToHostPath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size of a special file may say nothing, so the read itself is bounded.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    // The one byte asked for beyond the limit tells a file of exactly kMaxFileBytes, which is
    // accepted, from a longer one.
    if (file.error() != QFileDevice::NoError || data.size() > kMaxFileBytes)
        return false;
    SetCue(DecodeSheet(data));
    return true;
}

void TCueParser::SetCue(const QString& text)
{
    Clear();
    FCue = text;
    TParseState state;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Running to i == n also ends a last line that has no line break. CR LF yields an empty piece
    // between its two characters, which the length test skips.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            continue;
        if (i > start)
            ParseLine(text.mid(start, i - start).trimmed(), state);
        start = i + 1;
    }
    if (state.Waiting && !FItems.empty())
        FItems.pop_back(); // a track without INDEX has no place in the file
    FinishTracks();
}

void TCueParser::ParseLine(const QString& line, TParseState& state)
{
    const QString upper = line.toUpper();
    if (upper.startsWith(QLatin1String("REM GENRE "))) {
        FGenre = line.mid(10).trimmed();
        return;
    }
    if (upper.startsWith(QLatin1String("REM DATE "))) {
        FData = line.mid(9).trimmed();
        return;
    }
    if (upper.startsWith(QLatin1String("REM COMMENT "))) {
        FComment = line.mid(12).trimmed();
        return;
    }
    const QString key = FirstWord(line);
    if (key == QLatin1String("TITLE")) {
        (state.Current ? state.Current->Title : FAlbum) = LineValue(line, key.size());
    } else if (key == QLatin1String("PERFORMER")) {
        (state.Current ? state.Current->Artist : FArtist) = LineValue(line, key.size());
    } else if (key == QLatin1String("FILE")) {
        FSourceFileName = LineValue(line, key.size());
        state.File = FSourceFileName;
    } else if (key == QLatin1String("TRACK")) {
        // While Waiting is set, the last item is the current track. Removing it leaves
        // state.Current dangling until it is set again below, so nothing may use it in between.
        if (state.Waiting)
            FItems.pop_back(); // the track before had no INDEX line
        auto track = std::make_unique<TCueItemData>();
        track->Index = state.Position++;
        // The album's performer as known so far is the default; a PERFORMER line inside the track
        // replaces it.
        track->Artist = FArtist;
        track->FileName = state.File;
        state.Current = track.get();
        state.Waiting = true;
        FItems.push_back(std::move(track));
    } else if (key == QLatin1String("INDEX") && state.Waiting) {
        double seconds = 0;
        // Three words are required, or the "01" of "INDEX 01" would be taken for a time of one
        // frame. After a rejected line Waiting stays set, so a later INDEX line can still place
        // the track.
        if (line.simplified().count(QLatin1Char(' ')) < 2 || !ParseIndexTime(LastWord(line), seconds))
            return;
        state.Current->Start = FItems.size() == 1 ? 0 : seconds;
        // Set again because a FILE line may stand between TRACK and INDEX.
        state.Current->FileName = state.File;
        state.Waiting = false;
    }
}

void TCueParser::FinishTracks()
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        TCueItemData& track = *FItems[i];
        const TCueItemData* next = i + 1 < FItems.size() ? FItems[i + 1].get() : nullptr;
        // Starts in different files cannot be subtracted, so a change of name ends the run. Within
        // a file, a next track that starts earlier gives 0 rather than a negative duration.
        track.LastInFile = next == nullptr || next->FileName != track.FileName;
        track.Duration = track.LastInFile ? track.Start : std::max(0.0, next->Start - track.Start);
    }
}

// The parser keeps ownership: the pointer is good only until Clear, SetCue or LoadFromFile.
PCueItemData TCueParser::GetItem(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Неверный номер трека: %1").arg(index));
    return FItems[size_t(index)].get();
}

// Start, FileName and LastInFile stay as parsed, and no other track's duration is worked out
// again.
void TCueParser::SetItem(int32_t index, const TCueItemData& value)
{
    TCueItemData& track = *GetItem(index);
    track.Artist = value.Artist;
    track.Title = value.Title;
    track.Duration = value.Duration;
    track.Index = value.Index;
}

void TCueParser::Clear()
{
    FItems.clear();
    for (QString* text : {&FArtist, &FCue, &FAlbum, &FSourceFileName, &FData, &FComment, &FGenre})
        text->clear();
}
