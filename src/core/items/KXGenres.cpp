#include "items/KXGenres.h"

#include "platform/AnsiCodePage.h"

#include <QFile>

static void InitGenreResources()
{
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(KXGenres);
}

namespace {

QStringList LoadHierarchy()
{
    InitGenreResources();
    QFile file(QStringLiteral(":/korvex/GENRES"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = AnsiCodePage::ToUnicode(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the line break after the last line ends it, it starts no line
    return lines;
}

QStringList LastComponents(const QStringList& lines)
{
    QStringList names;
    names.reserve(lines.size());
    for (const QString& line : lines) {
        const qsizetype cut = std::max(line.lastIndexOf(u'\\'), line.lastIndexOf(u':'));
        names.append(cut < 0 ? line : line.mid(cut + 1));
    }
    return names;
}

} // namespace

const QStringList& GenreHierarchy()
{
    static const QStringList lines = LoadHierarchy();
    return lines;
}

const QStringList& GenreHierarchyNames()
{
    static const QStringList names = LastComponents(GenreHierarchy());
    return names;
}
