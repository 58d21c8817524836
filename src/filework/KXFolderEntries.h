#pragma once
// TKXFolderEntries: the entries of one host folder, as the add run walks them: every entry but
// "." and "..", hidden and system ones too, ordered by name as QDir::Name orders them (by
// UTF-16 code units). A link counts as what it points to; a broken link is no folder.
//
// It reads the folder once and asks the file system for an entry's status only where the
// folder listing does not tell its kind, and for the files the caller wants (Status), through
// the open folder, so that a file of the walk costs one status call.
//
// Thread rules: an object serves one thread.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

class TKXFolderEntries
{
public:
    struct TEntry
    {
        QString Name;
        uint32_t NativeName = 0; // where the name as the file system has it starts in the names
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
    // The opened folder's real path, links resolved; empty when that cannot be told.
    QString RealPath() const;
    // The status of an entry (a link followed); false when there is none (a broken link).
    bool Status(const TEntry& entry, struct stat& status) const;

private:
    int FFolder = -1;
    std::vector<TEntry> FEntries;
    // The entries' names as the file system has them, each ended by a zero: one block for the
    // folder, not one a name.
    std::vector<char> FNativeNames;
};
