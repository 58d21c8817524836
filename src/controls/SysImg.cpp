/*
 * Turns paths into icon indexes and indexes into pictures. ImageIndexOf expands the path, tries
 * the owned TExeImageList when an icon number follows, then the path cache, and on a miss asks
 * ShellIconNames for theme names, which TShellIconTable turns into an index. Icon goes the other
 * way, from index to names to a theme icon kept in FIcons. The table is shared by the lists of the
 * process and guarded by its mutex, while FIcons belongs to one list, has no lock and is emptied
 * when the set or size changes.
 */
#include "controls/SysImg.h"

#include "platform/DriveTable.h"
#include "platform/SpecialFolders.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QStyle>

#include <array>

namespace {

// The shell's icons of the process: each distinct list of icon names once, index 0 the plain
// document that stands for anything unknown. Indexes never move, so every thread may keep them.
class TShellIconTable
{
public:
    static TShellIconTable& Instance()
    {
        // C++ makes the first initialisation of a local static thread-safe, so no lock is needed
        // here.
        static TShellIconTable table;
        return table;
    }

    // Search and append happen under one lock; otherwise two threads with the same names could add
    // them twice. The constructor has already taken index 0, so the first list added here gets 1.
    int IndexOf(const QStringList& names)
    {
        QMutexLocker lock(&FLock);
        const QString key = names.join(u'|');
        if (auto found = FIndexes.constFind(key); found != FIndexes.constEnd())
            return found.value();
        FNames.append(names);
        FIndexes.insert(key, int(FNames.size()) - 1);
        return int(FNames.size()) - 1;
    }

    // Returns a copy, because another thread may append to FNames once the lock is released. An
    // index out of range gives an empty list.
    QStringList NamesOf(int index) const
    {
        QMutexLocker lock(&FLock);
        return index >= 0 && index < FNames.size() ? FNames.at(index) : QStringList();
    }

    int Count() const
    {
        QMutexLocker lock(&FLock);
        return int(FNames.size());
    }

    // The index a path stood for the last time, or -1.
    int Cached(const QString& key) const
    {
        QMutexLocker lock(&FLock);
        return FPathCache.value(key, -1);
    }

    // The lock is not held between Cached and Cache, so two threads may resolve the same path at
    // once; the later insert simply replaces the earlier.
    void Cache(const QString& key, int index)
    {
        QMutexLocker lock(&FLock);
        FPathCache.insert(key, index);
    }

private:
    TShellIconTable() { FNames.append({QStringLiteral("application-octet-stream"), QStringLiteral("unknown")}); }

    mutable QMutex FLock;
    // Only ever appended to: removing or reordering entries would change the meaning of indexes
    // that callers and FPathCache hold.
    QList<QStringList> FNames;
    QHash<QString, int> FIndexes;
    QHash<QString, int> FPathCache;
};

struct TSpecialFolderIcon {
    TSpecialFolder Folder;
    const char* IconName;
};

// Earlier entries win when two folders are the same (the desktop may be the home folder).
constexpr std::array<TSpecialFolderIcon, 5> SpecialFolderIcons = {{
    {TSpecialFolder::sfDesktop, "user-desktop"},
    {TSpecialFolder::sfMyMusic, "folder-music"},
    {TSpecialFolder::sfMyPictures, "folder-pictures"},
    {TSpecialFolder::sfPersonal, "folder-documents"},
    {TSpecialFolder::sfProfile, "user-home"},
}};

// A lone "/" is kept, as chopping it would leave an empty path. "C:\" becomes "C:", a form that
// IsDriveRoot accepts.
QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(u'\\') || path.endsWith(u'/')))
        path.chop(1);
    return path;
}

// The special folders' host paths with their icons, built once (the static's initialisation
// is the lock).
const QList<std::pair<QString, QString>>& SpecialFolderList()
{
    static const QList<std::pair<QString, QString>> list = [] {
        QList<std::pair<QString, QString>> folders;
        for (const TSpecialFolderIcon& entry : SpecialFolderIcons) {
            const QString path = WithoutTrailingSeparator(SpecialFolderHostPath(entry.Folder));
            // Compares in the same way as SpecialFolderIcon, without trailing separators and
            // ignoring case, so a folder listed twice would never reach its second entry.
            const bool known = std::any_of(folders.cbegin(), folders.cend(), [&](const auto& folder) {
                return folder.first.compare(path, Qt::CaseInsensitive) == 0;
            });
            if (!path.isEmpty() && !known)
                folders.append({path, QString::fromLatin1(entry.IconName)});
        }
        return folders;
    }();
    return list;
}

QString SpecialFolderIcon(const QString& hostPath)
{
    const QString path = WithoutTrailingSeparator(hostPath);
    for (const auto& [folder, icon] : SpecialFolderList())
        if (folder.compare(path, Qt::CaseInsensitive) == 0)
            return icon;
    return {};
}

// Accepts "/", "C:" and "C:\", but not "C:x" or a longer path.
bool IsDriveRoot(const QString& path)
{
    return path == QLatin1String("/") ||
           (path.size() <= 3 && path.size() >= 2 && path.at(0).isLetter() && path.at(1) == u':' &&
            (path.size() == 2 || path.at(2) == u'\\'));
}

// The drive table is asked with a full root, so "D:" becomes "D:\" and the host root "/" is looked
// up as drive Z.
QStringList DriveIconNames(const QString& path)
{
    const QString root = path == QLatin1String("/") ? QStringLiteral("Z:\\") : path.left(2) + QLatin1Char('\\');
    switch (TDriveTable::Current().DriveType(root)) {
    case dtRemovable:
        return {QStringLiteral("drive-removable-media"), QStringLiteral("drive-harddisk")};
    case dtCDRom:
        return {QStringLiteral("media-optical"), QStringLiteral("drive-optical")};
    case dtRemote:
        return {QStringLiteral("folder-network"), QStringLiteral("folder-remote")};
    default:
        return {QStringLiteral("drive-harddisk")};
    }
}

// Runs from the most specific name to the most general, since ThemeIcon takes the first one the
// theme has.
QStringList MimeIconNames(const QMimeType& mime)
{
    return {mime.iconName(), mime.genericIconName(), QStringLiteral("application-octet-stream")};
}

// What a file manager shows for the path, as icon names; empty when it cannot tell.
QStringList ShellIconNames(const QString& expanded, bool openIcon)
{
    const QString hostPath = TDriveTable::Current().ToHostPath(expanded);
    if (hostPath.isEmpty())
        return {};
    // Tested before the directory branch, because a special folder is a directory too and would
    // get the plain folder icon.
    if (const QString special = SpecialFolderIcon(hostPath); !special.isEmpty())
        return {special, QStringLiteral("folder")};
    const QFileInfo info(hostPath);
    if (info.isDir()) {
        // The drive test reads the path as it was before ToHostPath, so a drive letter is
        // recognised whatever host directory it maps to; isRoot covers the root of the host.
        if (IsDriveRoot(WithoutTrailingSeparator(expanded)) || info.isRoot())
            return DriveIconNames(WithoutTrailingSeparator(expanded));
        return openIcon ? QStringList{QStringLiteral("folder-open"), QStringLiteral("folder")}
                        : QStringList{QStringLiteral("folder")};
    }
    static const QMimeDatabase mimes; // QMimeDatabase may be used from any thread
    // For an existing file the MIME database may look at the content as well as the name.
    if (info.exists())
        return MimeIconNames(mimes.mimeTypeForFile(info));
    // A missing file is named by its extension, as files of that type are shown.
    if (!info.suffix().isEmpty())
        return MimeIconNames(mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension));
    return {};
}

// Standard toolbar pictures: the standard ones, then the view ones, then the history ones.
const QStringList& ToolbarIconNames()
{
    // The position is the image index: 0 is cut, 15 the first view picture, 28 the first history
    // one. Inserting a name would shift those after it, and "view-list-tree" stands twice because
    // two indexes show it.
    static const QStringList names = {
        QStringLiteral("edit-cut"), QStringLiteral("edit-copy"), QStringLiteral("edit-paste"),
        QStringLiteral("edit-undo"), QStringLiteral("edit-redo"), QStringLiteral("edit-delete"),
        QStringLiteral("document-new"), QStringLiteral("document-open"), QStringLiteral("document-save"),
        QStringLiteral("document-print-preview"), QStringLiteral("document-properties"),
        QStringLiteral("help-contents"), QStringLiteral("edit-find"), QStringLiteral("edit-find-replace"),
        QStringLiteral("document-print"),
        QStringLiteral("view-list-icons"), QStringLiteral("view-list-details"), QStringLiteral("view-list-text"),
        QStringLiteral("view-list-tree"), QStringLiteral("view-sort-ascending-name"),
        QStringLiteral("view-sort-ascending"), QStringLiteral("view-calendar"), QStringLiteral("view-sort"),
        QStringLiteral("go-parent-folder"), QStringLiteral("network-connect"),
        QStringLiteral("network-disconnect"), QStringLiteral("folder-new"), QStringLiteral("view-choose"),
        QStringLiteral("go-previous"), QStringLiteral("go-next"), QStringLiteral("bookmarks"),
        QStringLiteral("bookmark-new"), QStringLiteral("view-list-tree"),
    };
    return names;
}

// When the theme has none of the names, the style's file icon is used, so an index in range still
// gets a picture.
QIcon ThemeIcon(const QStringList& names)
{
    for (const QString& name : names)
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

} // namespace

// The 16 matches the initial isSmallIcons; from then on SetIconSize keeps the two sizes equal.
TSysImageList::TSysImageList(QObject* parent) : TKXImageList(parent), FExeImageList(16, this) {}

void TSysImageList::SetIconSet(TIconSet set)
{
    if (set == FIconSet)
        return;
    FIconSet = set;
    // FIcons is keyed by index alone, and the same index means another picture in the other set.
    FIcons.clear();
}

void TSysImageList::SetIconSize(TIconSize size)
{
    if (size == FIconSize)
        return;
    FIconSize = size;
    // Width() reads FIconSize, so this must come after the assignment above.
    FExeImageList.SetIconSize(Width());
    FIcons.clear();
}

int TSysImageList::Width() const
{
    return FIconSize == isSmallIcons ? 16 : 32;
}

// The shell count grows as new name lists are met. Program icons are not included.
int TSysImageList::Count() const
{
    return FIconSet == isToolbar ? int(ToolbarIconNames().size()) : TShellIconTable::Instance().Count();
}

QStringList TSysImageList::IconNamesOf(int index)
{
    return TShellIconTable::Instance().NamesOf(index);
}

int TSysImageList::ImageIndexOf(const QString& path, bool openIcon)
{
    if (path.isEmpty())
        return -1;
    const QString expanded = ExpandEnvironmentStrings(path);
    // A program icon: the drive's colon (the second character) does not count.
    if (const qsizetype colon = expanded.indexOf(u':', 2); colon >= 0) {
        // In "C:\a.exe:3" the search from position 2 finds the colon at 8, giving the program
        // "C:\a.exe" and icon number 3.
        bool isNumber = false;
        const int number = expanded.mid(colon + 1).toInt(&isNumber);
        // If the text is no number, is negative or yields no icon, the whole string is looked up
        // below as an ordinary path.
        if (isNumber && number >= 0) {
            const int icon = FExeImageList.IconIndexOf(expanded.left(colon), number);
            if (icon >= 0)
                return ExeIndexBase + icon;
        }
    }
    TShellIconTable& table = TShellIconTable::Instance();
    // The ending keeps the open and closed icons of a folder apart. The key is built after
    // expansion, so a path written with a variable shares its entry with the plain one.
    const QString key = expanded.toUpper() + (openIcon ? QLatin1String("|open") : QLatin1String("|closed"));
    // Cached entries are never dropped, so a path keeps its first index even if the file system
    // changes later.
    if (const int cached = table.Cached(key); cached >= 0)
        return cached;
    const QStringList names = ShellIconNames(expanded, openIcon);
    // Index 0 is cached as well, which spares unknown paths another visit to the file system.
    const int index = names.isEmpty() ? 0 : table.IndexOf(names);
    table.Cache(key, index);
    return index;
}

QIcon TSysImageList::Icon(int index) const
{
    // Must come before the range check, because these indexes lie far above Count().
    if (index >= ExeIndexBase)
        return FExeImageList.Icon(index - ExeIndexBase);
    if (index < 0 || index >= Count())
        return {};
    if (auto found = FIcons.constFind(index); found != FIcons.constEnd())
        return found.value();
    const QIcon icon = FIconSet == isToolbar ? ThemeIcon({ToolbarIconNames().at(index)})
                                             : ThemeIcon(TShellIconTable::Instance().NamesOf(index));
    FIcons.insert(index, icon);
    return icon;
}

// The style reaches program icons only; theme icons use just the enabled flag. An invalid index
// gives a null icon and draws nothing.
void TSysImageList::Draw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const
{
    if (index >= ExeIndexBase) {
        FExeImageList.Draw(painter, index - ExeIndexBase, x, y, style, enabled);
        return;
    }
    const QIcon icon = Icon(index);
    if (!icon.isNull())
        icon.paint(&painter, QRect(x, y, Width(), Height()), Qt::AlignCenter,
                   enabled ? QIcon::Normal : QIcon::Disabled);
}
