#pragma once
// The cue cache: per cue sheet, the audio file of every track and the track's start and end
// seconds, and ResolveCuePart, which turns a virtual track path ("<sheet>\<n>.cuepart", n the
// 0-based track number; the sheet is a ".cue" file or an audio file that embeds one) into the
// audio file and the times the player needs.
//
// It lives here and not with the sheet parser in core because a sheet embedded in an audio
// file is read by the format plug-ins (the file-support list of the plug-in host), and the
// candidate names of an audio file come from the extensions those plug-ins support. The
// player, above this layer, only calls ResolveCuePart.
//
// A sheet may name several FILEs: each track keeps the times of its own file and resolves to
// that file. A relative FILE name is taken against the sheet's folder. The last track of a file
// ends open (EndTime is kCueOpenEnd): it plays to the end of its audio file.
//
// One cache exists per process (SetCueFilesCashe, by the main data module once the plug-ins
// are set up). Thread rules: main thread only; reading an embedded sheet calls the plug-ins
// on it. No locks.

#include "playlists/KXCueSheet.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <vector>

class TFileSupportPlugInList;
class TKXDataBase;
struct TDBFieldRec;

inline constexpr double kCueOpenEnd = std::numeric_limits<double>::infinity();

struct TTimeParam
{
    double StartTime = 0;
    double EndTime = 0;
    QString SourceFile; // the track's audio file
};
using TTimeParamArray = std::vector<TTimeParam>;

class TCueParam
{
public:
    TCueParam(const QString& aSourceFile, const TTimeParamArray& aItems);
    // The audio file of the sheet's first track.
    const QString& SourceFile() const { return FSourceFile; }
    int32_t Count() const { return int32_t(FItems.size()); }
    // Throws EKXError outside 0..Count()-1.
    const TTimeParam& GetTimeParam(int32_t index) const;

private:
    QString FSourceFile;
    TTimeParamArray FItems;
};

class TCueFilesCashe
{
public:
    explicit TCueFilesCashe(TFileSupportPlugInList& aFileSupport);
    ~TCueFilesCashe();
    TCueFilesCashe(const TCueFilesCashe&) = delete;
    TCueFilesCashe& operator=(const TCueFilesCashe&) = delete;

    int32_t IndexOf(const QString& fileName) const; // without case; -1 when absent
    // (Re)reads the sheet of the file (a ".cue" file, or the sheet embedded in an audio file)
    // into the cache; the entry's index, or -1 (and no entry) when it cannot be read.
    int32_t Add(const QString& fileName);
    int32_t Count() const { return int32_t(FFiles.size()); }
    const TCueParam& GetItem(int32_t index) const { return *FFiles.at(size_t(index)).Param; }

    // The audio file of FILE name f of a sheet: the first existing of f as written (against
    // the sheet's folder when relative), f with each supported audio extension, f's file
    // name in the sheet's folder with each, and the sheet's own name with each; the last
    // candidate when none exists.
    QString FindCueAudioFile(const QString& sheetFile, const QString& f);

private:
    struct TEntry
    {
        QString FileName;
        std::unique_ptr<TCueParam> Param;
    };

    QString SheetText(const QString& fileName);
    std::unique_ptr<TCueParam> ReadParam(const QString& fileName);
    QStringList AudioExtensions();
    int32_t LowerBound(const QString& fileName) const;

    std::unique_ptr<TKXDataBase> fakedb;
    TDBFieldRec* fakeid = nullptr;
    TFileSupportPlugInList& FileSupport;
    std::vector<TEntry> FFiles; // sorted by file name without case
};

// The process's cue cache, or nullptr; the caller keeps ownership.
TCueFilesCashe* CueFilesCashe();
void SetCueFilesCashe(TCueFilesCashe* cache);

// False when no cache exists, the path is not "<existing sheet>\<n>.cuepart" with n a number,
// the sheet cannot be read or has no track n.
bool ResolveCuePart(const QString& path, double& start, double& endTime, QString& sourceFile);
