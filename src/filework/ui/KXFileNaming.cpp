/*
 * Builds the names that renaming, moving and copying give to files and folders. Text comes from
 * the catalogue or a rendered template, passes through the string processor and is then made safe
 * as a path part, and file names fall back to the item's own when nothing is left. UniqueFileName
 * settles clashes afterwards against the paths already planned.
 */
#include "filework/ui/KXFileNaming.h"

#include "catalogue/KXDataBase.h"
#include "templates/KXTemplates.h"
#include "util/KXError.h"
#include "util/KXStringProcessor.h"

#include <algorithm>

namespace {

QString Rendered(const TKXDataBase& db, TDBFieldID id, const QString& templ)
{
    if (templ.isEmpty())
        return QString();
    try {
        return db.Format(templ, id);
    } catch (const EKXError&) {
        return QString(); // a template with an unknown field gives no name
    }
}

QString Processed(const QString& name, const TFileNamingRules& rules)
{
    if (!rules.Processor)
        return name;
    try {
        return rules.Processor->GetProcessedString(name);
    } catch (const EKXError&) {
        return name; // rules that would grow the name past all bounds leave it alone
    }
}

bool LessCI(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// A binary search, so the list must be sorted by LessCI. lower_bound gives only the first entry
// not less than path, hence the second comparison for a real match.
bool ContainsCI(const QStringList& sorted, const QString& path)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), path, LessCI);
    return it != sorted.end() && it->compare(path, Qt::CaseInsensitive) == 0;
}

// "." and the item's file type, or nothing for a file without one.
QString TypeSuffix(const TKXDataBase& db, TDBFieldID id)
{
    const QString type = db.FileType(id);
    return type.isEmpty() || type == QLatin1String(".") ? QString() : u'.' + type;
}

} // namespace

// For "E:\Music\old.mp3", type "mp3" and name "new" this gives "E:\Music\new.mp3". Without a
// backslash lastIndexOf returns -1 and the folder part is empty.
QString PathWithNewName(const TKXDataBase& db, TDBFieldID id, const QString& name)
{
    const QString path = db.FilePath(id);
    return path.left(path.lastIndexOf(QLatin1Char('\\')) + 1) + name + TypeSuffix(db, id);
}

QString StoredFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

QString RenameDialogNewName(const TKXDataBase& db, TDBFieldID id, const TFileNamingRules& rules)
{
    QString name = rules.Template.isEmpty() ? db.FileName(id) : Rendered(db, id, rules.Template);
    name = SafeFileNameComponent(Processed(name, rules));
    return name.isEmpty() ? db.FileName(id) : name;
}

QString MoveCopyFileName(const TKXDataBase& db, TDBFieldID id, bool rename, const TFileNamingRules& rules)
{
    const QString stored = StoredFileName(db.FilePath(id));
    if (!rename)
        return stored;
    QString name = stored;
    const QString rendered = SafeFileNameComponent(Rendered(db, id, rules.Template));
    // The type is added before processing, so the processor's rules see the extension as well and
    // can change it.
    if (!rendered.isEmpty())
        name = rendered + TypeSuffix(db, id);
    name = SafeFileNameComponent(Processed(name, rules));
    return name.isEmpty() ? stored : name;
}

QString MoveCopyFolderName(const QString& name, bool processFolders, const TFileNamingRules& rules)
{
    // The result can be empty, unlike a file name, so the caller has to supply a replacement, as
    // PlanByLeaves does with "_".
    return SafeFileNameComponent(processFolders ? Processed(name, rules) : name);
}

QString UniqueFileName(const QString& folder, const QString& name, const QStringList& plannedSortedCI)
{
    if (!ContainsCI(plannedSortedCI, folder + name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not start an extension: "Song.mp3" becomes "Song_(2).mp3", but
    // ".mp3" becomes ".mp3_(2)".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral("_(%1)").arg(n) + extension;
        if (!ContainsCI(plannedSortedCI, folder + candidate))
            return candidate;
    }
}
