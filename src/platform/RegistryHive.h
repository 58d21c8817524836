#pragma once
// The per-user registry: one text file in the registry editor's version 5 syntax (UTF-8),
// by default "korvex/registry.reg" in the user's config folder (XDG_CONFIG_HOME); the
// environment variable KORVEX_REGISTRY_HIVE names another file, and tests pass their own path.
//
// Every change is one atomic step: under an exclusive lock on "<file>.lock" the writer takes
// in what other writers saved, applies its change and replaces the file (temporary file,
// flush, rename). Readers reload the file whenever another writer has replaced it, so host,
// plug-in (each with its own hive object on the same file) and a second process all see one
// registry. A file that cannot be read as registry text is renamed to
// "<file>.damaged-<time>" and reported through DamagedCopy() and OnDamaged; the hive then
// starts empty, and the damaged text is never overwritten. A hive file that exists but cannot
// be read (or a damaged one that cannot be moved aside) reads as empty and refuses writes.
//
// Key paths are canonical full paths ("HKEY_CURRENT_USER\Software\BROX\Korvex"); names
// compare without case. Thread rules: every call may come from any thread.

#include "platform/RegFileText.h"
#include "platform/RegistryKeyTree.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TRegistryHive {
public:
    explicit TRegistryHive(const QString& filePath);
    TRegistryHive(const TRegistryHive&) = delete;
    TRegistryHive& operator=(const TRegistryHive&) = delete;

    // The process's hive at DefaultPath(), made at first use.
    static TRegistryHive& Default();
    static QString DefaultPath();

    QString FilePath() const { return FFilePath; }

    bool KeyExists(const QString& keyPath);
    std::optional<TRegValue> Value(const QString& keyPath, const QString& name);
    QStringList SubKeyNames(const QString& keyPath);
    QStringList ValueNames(const QString& keyPath);
    // A copy of the key with its sub-tree (nullopt when missing).
    std::optional<TRegKey> Snapshot(const QString& keyPath);

    // Writes; each returns false (and sets LastError) when the file cannot be replaced or the
    // key lies deeper than MaxRegKeyDepth, in which case nothing changed.
    bool CreateKey(const QString& keyPath);
    bool DeleteKey(const QString& keyPath); // false also when the key does not exist
    bool SetValue(const QString& keyPath, const TRegValue& value);
    bool DeleteValue(const QString& keyPath, const QString& name); // false when missing
    // Several changes as one step. The function works on the hive's own tree and returns
    // false, before changing anything, to write nothing.
    bool Modify(const std::function<bool(TRegKey& root)>& change);

    // Imports registry text of either version as one step. A malformed text, or one larger
    // than MaxImportBytes, changes nothing and returns false with the reason in *error.
    static constexpr qint64 MaxImportBytes = 64 * 1024 * 1024;
    bool Import(const QByteArray& regText, QString* error = nullptr);
    bool ImportFile(const QString& fileName, QString* error = nullptr);
    // Exports a key with its sub-tree (the whole registry for an empty path).
    QByteArray Export(const QString& keyPath, TRegFileFormat format);
    bool ExportFile(const QString& fileName, const QString& keyPath, TRegFileFormat format);

    QString LastError() const;
    QString DamagedCopy() const; // where a damaged hive file was kept, empty when none
    // Called with the hive locked: the handler must not call back into the hive.
    std::function<void(const QString& damagedCopy, const QString& reason)> OnDamaged;

private:
    struct TFileStamp {
        qint64 Device = -1, Inode = -1, Size = -1, ModifiedNs = -1;
        bool operator==(const TFileStamp&) const = default;
    };

    static QString TooLargeMessage();
    bool ImportParsed(const QByteArray& regText, QString* error);
    bool RefuseTooDeep(const QString& keyPath); // sets LastError when it refuses
    static TFileStamp StampOf(const QString& fileName);
    void RefreshLocked();           // FLock held
    void LoadLocked(bool writerLock); // FLock held
    bool SaveLocked(const TRegKey& tree);
    void SetDamaged(const QString& copy, const QString& reason);

    const QString FFilePath;
    mutable QMutex FLock;
    TRegKey FRoot;
    TFileStamp FStamp;
    uint64_t FGeneration = 0;
    bool FUnreadable = false; // the file exists but could not be read or kept aside
    QString FLastError;
    QString FDamagedCopy;
};
