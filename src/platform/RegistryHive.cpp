/*
 * Holds the registry as a tree in memory, backed by one text file that several processes may
 * share. Reads take the mutex, compare the file's stamp with the one last loaded and reload if
 * they differ. Changes go through Modify, which also takes a lock file, brings the tree up to
 * date, runs a callback on it and replaces the whole file. FStamp and FGeneration record which
 * state of the file FRoot matches, and FUnreadable stops a save over a file that could not be
 * read. Methods whose names end in Locked expect the caller to hold FLock.
 */
#include "platform/RegistryHive.h"

#include "platform/FileLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// A separate file, because each save replaces the hive file: a lock on the old file would not stop
// a writer that opens the new one.
QString LockFileOf(const QString& hiveFile)
{
    return hiveFile + QStringLiteral(".lock");
}

} // namespace

// Made absolute once, so a later change of the working directory does not move the hive.
TRegistryHive::TRegistryHive(const QString& filePath) : FFilePath(QFileInfo(filePath).absoluteFilePath()) {}

TRegistryHive& TRegistryHive::Default()
{
    // Built on first use, so the environment variable read by DefaultPath has no effect on this
    // object after that.
    static TRegistryHive hive(DefaultPath());
    return hive;
}

QString TRegistryHive::DefaultPath()
{
    const QString chosen = qEnvironmentVariable("KORVEX_REGISTRY_HIVE");
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/korvex/registry.reg");
}

TRegistryHive::TFileStamp TRegistryHive::StampOf(const QString& fileName)
{
    struct stat info {};
    // A file that cannot be examined gives the default stamp, which LoadLocked takes as no hive
    // yet.
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return TFileStamp{};
    // The time is joined into nanoseconds: 2 s and 5 ns give 2000000005. A save that swaps in a
    // new file usually changes the inode too, so even two quick saves of equal size differ.
    return TFileStamp{qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                      qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void TRegistryHive::RefreshLocked()
{
    if (StampOf(FFilePath) != FStamp)
        LoadLocked(false);
}

// Replaces FRoot with the file's contents, or leaves it empty when there is no file or it cannot
// be used. writerLock tells whether the caller already holds the lock file, so that it is not
// taken twice.
void TRegistryHive::LoadLocked(bool writerLock)
{
    // Taken before reading: if the file is replaced in between, the older stamp no longer matches
    // and the next access reloads. A stamp taken afterwards would hide the replacement.
    const TFileStamp stamp = StampOf(FFilePath);
    FRoot = TRegKey();
    FStamp = stamp;
    FUnreadable = false;
    if (stamp.Inode < 0)
        return; // no hive yet: an empty registry
    QFile file(FFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        FLastError = QStringLiteral("Файл реестра %1 не читается: %2").arg(FFilePath, file.errorString());
        // As FStamp is already set, reads do not try again until the file's stamp changes, but
        // Modify retries on each call.
        FUnreadable = true; // never written over: its settings would be lost
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    TRegFileParse parsed = ParseRegFile(bytes);
    if (parsed.Ok) {
        ApplyRegOps(FRoot, parsed.Ops);
        return;
    }
    // Keep the damaged text aside before anything can write over it. Under the writers' lock,
    // check that it is still the same file (another writer may have replaced it meanwhile).
    std::optional<TFileLock> lock;
    if (!writerLock)
        lock.emplace(LockFileOf(FFilePath));
    // The file changed since the stamp was taken, so its new contents may be good; start over. The
    // lock taken above lives until the inner call returns, hence true.
    if (StampOf(FFilePath) != stamp)
        return LoadLocked(true);
    const QString copy = FFilePath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    // QFile::rename does not overwrite, so an earlier copy of the same name survives and the call
    // fails instead.
    if (!QFile::rename(FFilePath, copy)) {
        FLastError = QStringLiteral("Файл реестра %1 повреждён и не может быть отложен").arg(FFilePath);
        FUnreadable = true;
        return;
    }
    // The hive file is gone now, and the empty stamp matches that, so the next read keeps the
    // empty tree without loading again.
    FStamp = TFileStamp{};
    SetDamaged(copy, parsed.Error);
}

void TRegistryHive::SetDamaged(const QString& copy, const QString& reason)
{
    FDamagedCopy = copy;
    FLastError = QStringLiteral("Файл реестра повреждён (%1); он сохранён как %2").arg(reason, copy);
    qWarning("%s", qUtf8Printable(FLastError));
    // Runs while FLock is held, so a handler must not wait for another thread that uses this hive.
    if (OnDamaged)
        OnDamaged(copy, reason);
}

bool TRegistryHive::SaveLocked(const TRegKey& tree)
{
    QDir().mkpath(QFileInfo(FFilePath).absolutePath());
    const bool fresh = !QFileInfo::exists(FFilePath);
    // Data goes to a temporary file that replaces the hive on commit, so other processes see
    // either the old text or the new one, never a part.
    QSaveFile file(FFilePath);
    if (!file.open(QIODevice::WriteOnly)) {
        FLastError = file.errorString();
        return false;
    }
    if (fresh) // settings are the user's own; later copies keep these permissions
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result needs no check here: QSaveFile remembers a write error and commit then fails.
    file.write(WriteRegFile(tree, QString(), TRegFileFormat::rfVersion5Utf8));
    if (!file.commit()) {
        FLastError = file.errorString();
        return false;
    }
    // Records our own save, so the next read does not load back what is already in memory.
    FStamp = StampOf(FFilePath);
    return true;
}

// Runs the change with FLock and then the lock file held, so no other writer comes between loading
// and saving. The callback returns true to save. False means nothing to write and must leave the
// tree as it was, because it is not reloaded then. The caller gets false both for that and for a
// failure.
bool TRegistryHive::Modify(const std::function<bool(TRegKey& root)>& change)
{
    QMutexLocker locker(&FLock);
    TFileLock lock(LockFileOf(FFilePath));
    if (!lock.Locked()) {
        FLastError = QStringLiteral("Нет доступа к файлу реестра: %1").arg(lock.Error());
        return false;
    }
    // The counter catches replacements that the file's stamp alone could miss.
    if (FUnreadable || lock.Counter() != FGeneration || StampOf(FFilePath) != FStamp)
        LoadLocked(true);
    if (FUnreadable)
        return false;
    // Changed in place; a change that cannot be saved is undone by reading the file again.
    bool changed = false;
    try {
        changed = change(FRoot);
    } catch (...) {
        LoadLocked(true); // drop whatever the change did before it failed
        throw;
    }
    if (!changed)
        return false;
    if (!SaveLocked(FRoot)) {
        // Reloading may set FLastError itself, so the reason for the failed save is kept and put
        // back.
        const QString error = FLastError;
        LoadLocked(true);
        FLastError = error;
        return false;
    }
    // Raised only after a successful save and still under the lock, so other hive objects see a
    // new count and reload before their next change. Our own copy follows it, so this save does
    // not look foreign.
    lock.BumpCounter();
    FGeneration = lock.Counter();
    return true;
}

bool TRegistryHive::KeyExists(const QString& keyPath)
{
    QMutexLocker locker(&FLock);
    RefreshLocked();
    return FRoot.Find(SplitRegPath(keyPath)) != nullptr;
}

std::optional<TRegValue> TRegistryHive::Value(const QString& keyPath, const QString& name)
{
    QMutexLocker locker(&FLock);
    RefreshLocked();
    const TRegKey* key = FRoot.Find(SplitRegPath(keyPath));
    const TRegValue* value = key ? key->Value(name) : nullptr;
    if (!value)
        return std::nullopt;
    // Returned as a copy, since a pointer into FRoot would not survive the next reload.
    return *value;
}

QStringList TRegistryHive::SubKeyNames(const QString& keyPath)
{
    QMutexLocker locker(&FLock);
    RefreshLocked();
    const TRegKey* key = FRoot.Find(SplitRegPath(keyPath));
    return key ? key->ChildNames() : QStringList();
}

QStringList TRegistryHive::ValueNames(const QString& keyPath)
{
    QMutexLocker locker(&FLock);
    RefreshLocked();
    const TRegKey* key = FRoot.Find(SplitRegPath(keyPath));
    return key ? key->ValueNames() : QStringList();
}

std::optional<TRegKey> TRegistryHive::Snapshot(const QString& keyPath)
{
    QMutexLocker locker(&FLock);
    RefreshLocked();
    const TRegKey* key = FRoot.Find(SplitRegPath(keyPath));
    if (!key)
        return std::nullopt;
    return *key;
}

// Returns true when the path is refused. It runs before Modify, so a refused path costs no file
// lock and leaves the tree alone.
bool TRegistryHive::RefuseTooDeep(const QString& keyPath)
{
    if (!RegPathTooDeep(SplitRegPath(keyPath)))
        return false;
    QMutexLocker locker(&FLock);
    // The path may be very long, so only its first 200 characters go into the message.
    FLastError = QStringLiteral("Раздел реестра %1…: %2").arg(keyPath.left(200), RegPathTooDeepMessage());
    return true;
}

// Modify gives false both for a key already present and for a failure; the closing KeyExists tells
// them apart, so an existing key counts as success.
bool TRegistryHive::CreateKey(const QString& keyPath)
{
    if (RefuseTooDeep(keyPath))
        return false;
    return Modify([&](TRegKey& root) {
        const QStringList parts = SplitRegPath(keyPath);
        if (root.Find(parts))
            return false; // already there: nothing to write
        root.FindOrCreate(parts);
        return true;
    }) || KeyExists(keyPath);
}

bool TRegistryHive::DeleteKey(const QString& keyPath)
{
    return Modify([&](TRegKey& root) { return root.Remove(SplitRegPath(keyPath)); });
}

bool TRegistryHive::SetValue(const QString& keyPath, const TRegValue& value)
{
    if (RefuseTooDeep(keyPath))
        return false;
    return Modify([&](TRegKey& root) {
        // Creates the key if missing, so callers need not call CreateKey first. The file is saved
        // on each call, even when the value is the same as before.
        root.FindOrCreate(SplitRegPath(keyPath)).SetValue(value);
        return true;
    });
}

bool TRegistryHive::DeleteValue(const QString& keyPath, const QString& name)
{
    return Modify([&](TRegKey& root) {
        TRegKey* key = root.Find(SplitRegPath(keyPath));
        // A missing key or value gives false, and the file is not rewritten.
        return key && key->RemoveValue(name);
    });
}

bool TRegistryHive::ImportParsed(const QByteArray& regText, QString* error)
{
    // Parsed before any lock is taken, so malformed text changes nothing; good text is applied
    // whole in a single save.
    const TRegFileParse parsed = ParseRegFile(regText);
    if (!parsed.Ok) {
        if (error)
            *error = parsed.Error;
        return false;
    }
    const bool done = Modify([&](TRegKey& root) {
        ApplyRegOps(root, parsed.Ops);
        return true;
    });
    // Modify has released FLock by now, so LastError can take it.
    if (!done && error)
        *error = LastError();
    return done;
}

bool TRegistryHive::Import(const QByteArray& regText, QString* error)
{
    if (regText.size() > MaxImportBytes) {
        if (error)
            *error = TooLargeMessage();
        return false;
    }
    return ImportParsed(regText, error);
}

QString TRegistryHive::TooLargeMessage()
{
    // Whole megabytes of 1024 * 1024 bytes; a remainder is dropped.
    return QStringLiteral("Файл реестра больше %1 МБ не импортируется").arg(MaxImportBytes / (1024 * 1024));
}

bool TRegistryHive::ImportFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The size of a special file may say nothing, so the read itself is bounded too.
    const QByteArray text = file.size() > MaxImportBytes ? QByteArray() : file.read(MaxImportBytes + 1);
    // The read asked for one byte over the limit: a text of exactly MaxImportBytes passes, and a
    // longer one is noticed without reading it to the end.
    if (file.size() > MaxImportBytes || text.size() > MaxImportBytes) {
        if (error)
            *error = TooLargeMessage();
        return false;
    }
    // A failed read can return only the first part of the file, which must not be imported as if
    // it were the whole.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return Import(text, error);
}

QByteArray TRegistryHive::Export(const QString& keyPath, TRegFileFormat format)
{
    QMutexLocker locker(&FLock);
    RefreshLocked();
    return WriteRegFile(FRoot, keyPath, format);
}

bool TRegistryHive::ExportFile(const QString& fileName, const QString& keyPath, TRegFileFormat format)
{
    // Export releases FLock before returning, so a slow disk does not hold up other users of the
    // hive.
    const QByteArray text = Export(keyPath, format);
    QSaveFile file(fileName);
    // Unless commit succeeds, an existing file of that name keeps its old contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        QMutexLocker locker(&FLock);
        FLastError = file.errorString();
        return false;
    }
    return true;
}

QString TRegistryHive::LastError() const
{
    // Success does not clear the text, so it is meaningful only right after a failed call.
    QMutexLocker locker(&FLock);
    return FLastError;
}

QString TRegistryHive::DamagedCopy() const
{
    // Stays set once a file has been put aside; later loads and saves do not clear it.
    QMutexLocker locker(&FLock);
    return FDamagedCopy;
}
