/*
 * Builds filter menus whose items call a TKXFilterCommands method chosen by member pointer,
 * refilling them on aboutToShow.
 */
#include "mainwindow/KXFilterMenus.h"

#include "controls/KXIconTheme.h"
#include "mainwindow/KXFilterCommands.h"

#include <QMenu>

void FillFilterMenu(QMenu& menu, TKXFilterCommands& commands, TFilterCommand command)
{
    menu.clear();
    for (const QString& name : commands.FilterNames()) {
        QAction* item = menu.addAction(ThemeIcon(QStringLiteral("view-filter")), name);
        // The name is copied, but commands is held by reference and must outlive the menu. With
        // the menu as context, the connection ends when the menu is destroyed.
        QObject::connect(item, &QAction::triggered, &menu, [&commands, command, name] { (commands.*command)(name); });
    }
}

void AttachFilterMenu(QMenu& menu, TKXFilterCommands& commands, TFilterCommand command)
{
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &commands, command] {
        FillFilterMenu(menu, commands, command);
    });
}
