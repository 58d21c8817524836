#pragma once
// TKXFolderEntries: the entries of one host folder, as the add run walks them: every entry but
// "." and "..", hidden and system ones too, ordered by name as QDir::Name orders them (by
// UTF-16 code units). A link counts as what it points to; a broken link is no folder.
//
// It reads the folder once and asks the file system for an entry's status only where the
// folder listing does not tell its kind, and for the files the caller wants (Status), through
// the open folder, so that a file of the walk costs one status call. The names lie in one
// text for the whole folder (Names), each entry telling where its own stands: a folder of
// a thousand files costs a few blocks of memory, not a thousand.
//
// Thread rules: an object serves one thread.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

class TKXFolderEntries
{
public:
    struct TEntry
    {
        uint32_t NameStart = 0;  // in Names
        uint32_t NameLength = 0;
        uint32_t NativeName = 0; // where the name as the file system has it starts in the native names
        bool IsFolder = false;
        bool IsLink = false; // or of a kind the listing does not tell
    };

    // An unreadable folder has no entries.
    explicit TKXFolderEntries(const QString& hostFolder);
    ~TKXFolderEntries();
    TKXFolderEntries(const TKXFolderEntries&) = delete;
    TKXFolderEntries& operator=(const TKXFolderEntries&) = delete;

    // Whether the folder could be opened (an unreadable or missing one could not).
    bool Opened() const { return FFolder >= 0; }
    const std::vector<TEntry>& Entries() const { return FEntries; }
    // Every entry's name, one after the other, in the order the folder gave them.
    const QString& Names() const { return FNames; }
    QStringView Name(const TEntry& entry) const { return QStringView(FNames).mid(entry.NameStart, entry.NameLength); }
    // The name as the file system has it, ended by a zero.
    const char* NativeName(const TEntry& entry) const { return FNativeNames.data() + entry.NativeName; }
    // The opened folder's real path, links resolved; empty when that cannot be told.
    QString RealPath() const;
    // The status of an entry (a link followed); false when there is none (a broken link).
    bool Status(const TEntry& entry, struct stat& status) const;

private:
    void ReadEntries();
    void AddName(const char* native, size_t length);

    int FFolder = -1;
    std::vector<TEntry> FEntries;
    QString FNames;
    // The entries' names as the file system has them, each ended by a zero: one block for the
    // folder, not one a name.
    std::vector<char> FNativeNames;
};
