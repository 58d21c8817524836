#pragma once
// Play-list files: M3U in the ANSI code page (".m3u"), M3U in UTF-8 (".m3u8") and AIMP's
// format in UTF-16LE (".aimppl"). A TM3UPlayList is an ordered list of file paths in the
// program's path form; entries added by the program carry a title and a duration, entries
// read from a file carry none.
//
// Reading resolves relative entries against the play-list file; writing stores paths inside
// the list's folder relative to it, paths on its drive root-relative, others absolute. Files
// from outside are untrusted: lines that cannot name a file (too long, control characters,
// empty) are skipped, an ".m3u8" that is not valid UTF-8 and files beyond kMaxFileBytes are
// refused. Files are written whole to a temporary file and then moved over the old one, so a
// failed save leaves the old file as it was. The entries' paths are only text here; the list
// file's own name is in the program's path form too and is opened through the drive table.
//
// Thread rules: none of its own; one list belongs to one thread at a time.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct TM3UItemData
{
    QString Title;
    double Duration = 0; // seconds
};

class TM3UPlayList
{
public:
    // A play list larger than this is refused on reading: real ones stay far below it.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    // The longest path the file system can name; longer lines are no paths.
    static constexpr qsizetype kMaxPathLength = 32767;

    // Write the extended form (#EXTM3U, #EXTINF) and paths relative to the written file.
    bool ExtM3U = true;
    bool RelPaths = true;

    // Appends an entry with item data; an empty title becomes the file name without folder
    // and extension. Returns the entry's index.
    int Add(const QString& fileName, const QString& title, double duration);

    int Count() const { return static_cast<int>(FEntries.size()); }
    // The entry's path (absolute after reading). Throws std::out_of_range for a bad index.
    QString GetFile(int index) const;
    // The entry's title and duration, or nullptr for an entry read from a file.
    const TM3UItemData* GetItemData(int index) const;
    void Delete(int index);
    void Clear();

    // Clears the list and reads the file; false (and an empty list) when it cannot be read
    // or decoded. A file of another extension (a PLS list, say) adds nothing and gives true.
    bool LoadFromFile(const QString& fileName);
    // Writes the file in the form its extension selects (created or replaced); false when it
    // cannot be written, when fileName is empty or when its extension is none of the three
    // (nothing is written then).
    bool SaveToFile(const QString& fileName);

    // The same two without the file system: the contents of a file named fileName.
    bool LoadFromBytes(const QByteArray& data, const QString& fileName);
    // The file's bytes, or nothing for an empty name or an unknown extension. For ".aimppl"
    // this rewrites virtual cue-track entries in the list to AIMP's cue form.
    std::optional<QByteArray> SaveToBytes(const QString& fileName);

private:
    struct TEntry
    {
        QString Path;
        std::unique_ptr<TM3UItemData> Data;
    };

    void AddRead(const QString& path, const QString& listFile);
    void ReadM3ULines(const QString& text, const QString& listFile);
    void ReadAimpLines(const QString& text, const QString& listFile);
    QByteArray WriteM3U(const QString& fileName, bool utf8) const;
    QByteArray WriteAimp(const QString& fileName);

    std::vector<TEntry> FEntries;
};
