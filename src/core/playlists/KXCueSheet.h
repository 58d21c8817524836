#pragma once
// TCueParser: reads a cue sheet (the text of a ".cue" file, or one embedded in an audio file's
// tags) into album data and one TCueItemData per track, in sheet order.
//
// Times: a track starts at its first INDEX line (INDEX 00 when it comes first, else INDEX 01),
// in seconds from the beginning of its own audio file (the FILE line in force at that INDEX);
// the sheet's first track starts at 0. Duration is the distance to the next track of the same
// file; the last track of a file has no length in the sheet, and by convention its Duration is
// its own start (the player takes the rest of the file).
//
// Sheets come from outside: lines that are not understood, INDEX times that are not times
// (other characters, fields too long to be a real time) and tracks without any INDEX line are
// skipped; nothing of a sheet makes the parser fail.
//
// Thread rules: none of its own; one parser belongs to one thread at a time.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct TCueItemData
{
    QString Artist;
    QString Title;
    double Duration = 0; // seconds; see above for the last track of a file
    int32_t Index = 0;   // 1-based position of the TRACK line in the sheet
    double Start = 0;    // seconds from the beginning of FileName
    QString FileName;    // the FILE name in force for this track, as written in the sheet
    bool LastInFile = false;
};
using PCueItemData = TCueItemData*;

class TCueParser
{
public:
    // Sheets beyond this are refused by LoadFromFile: real ones stay far below it.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    const QString& Artist() const { return FArtist; }
    const QString& Cue() const { return FCue; }
    void SetCue(const QString& text);
    const QString& Album() const { return FAlbum; }
    // The file named by the sheet's (last) FILE line; each track knows its own in FileName.
    const QString& SourceFileName() const { return FSourceFileName; }
    const QString& Data() const { return FData; } // REM DATE
    const QString& Comment() const { return FComment; }
    const QString& Genre() const { return FGenre; }

    // Reads the file (a byte-order mark selects UTF-8 or UTF-16, otherwise the ANSI code page)
    // and parses it; false, with the parser cleared, when it cannot be read. The name is in
    // the program's path form.
    bool LoadFromFile(const QString& fileName);
    static QString DecodeSheet(const QByteArray& data);

    int32_t Count() const { return int32_t(FItems.size()); }
    // Throw EKXError outside 0..Count()-1.
    PCueItemData GetItem(int32_t index) const;
    // Copies Artist, Title, Duration and Index into the track at index.
    void SetItem(int32_t index, const TCueItemData& value);
    void Clear();

    // The seconds of an INDEX time word ("mm:ss:ff", hours in front allowed); false when the
    // word is no time.
    static bool ParseIndexTime(const QString& word, double& seconds);

private:
    struct TParseState;
    void ParseLine(const QString& line, TParseState& state);
    void FinishTracks();

    QString FArtist;
    QString FCue;
    QString FAlbum;
    QString FSourceFileName;
    QString FData;
    QString FComment;
    QString FGenre;
    std::vector<std::unique_ptr<TCueItemData>> FItems;
};
