#include "controls/KXIconTheme.h"

#include <QStandardPaths>
#include <QStringList>

namespace {

const QString ProgramIconTheme = QStringLiteral("breeze");

} // namespace

void UseProgramIconTheme()
{
    if (QIcon::themeName() == ProgramIconTheme)
        return;
    // The desktop's own theme may be missing or elsewhere, and some platforms (offscreen,
    // minimal) look only in the resources: look in every data folder.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = folder + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(ProgramIconTheme);
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon ThemeIcon(const QString& name)
{
    UseProgramIconTheme();
    return QIcon::fromTheme(name);
}
