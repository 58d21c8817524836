// The catalogue-wide items of the "База данных" menu that act on the play lists' files and on
// the flagged items.
#include "mainwindow/KXMainWindow.h"

#include "catalogue/KXDataBase.h"
#include "controls/NotificationHost.h"
#include "mainwindow/KXMainData.h"
#include "views/list/KXList.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

constexpr int FlaggedImage = 125;

} // namespace

// Each item is inserted directly in front of the same action, so the menu shows them in the order
// of the calls here, with the separator closing the group.
void TKorvexMain::AddCatalogueCommands(QMenu& file, QAction* before)
{
    const auto item = [&file, before](const QString& caption) {
        // The menu is the action's parent and deletes it, so the pointer handed back is for
        // connecting only.
        auto* action = new QAction(caption, &file);
        file.insertAction(before, action);
        return action;
    };
    connect(item(QStringLiteral("Сохранить изменения всех списков")), &QAction::triggered, this,
            [this] { FCommands->SaveChangedPlayLists(this); });
    connect(item(QStringLiteral("Обновить все списки из файлов")), &QAction::triggered, this,
            [this] { FCommands->UpdatePlayListsFromFiles(this); });
    connect(item(QStringLiteral("Показать помеченые")), &QAction::triggered, this, &TKorvexMain::ShowFlagged);
    connect(item(QStringLiteral("Выделить все помеченые")), &QAction::triggered, this, [this] {
        // The list with the focus wins, even if it is not in a page tab; the current tab's list is
        // the fallback. With neither, the command does nothing and shows no message.
        TKXList* list = qobject_cast<TKXList*>(QApplication::focusWidget());
        if (!list)
            list = PageList(FTabs->currentIndex());
        if (list && !list->SelForUserFlag())
            ShowNotification(QStringLiteral("В списке нет помеченных элементов."), 0);
    });
    file.insertSeparator(before);
}

void TKorvexMain::ShowFlagged()
{
    const TDBFieldIDList flagged = FCommands->FlaggedItems();
    if (flagged.empty()) {
        ShowNotification(QStringLiteral("В базе нет помеченных элементов."), 0);
        return;
    }
    // The result takes the place of what the current tab lists, and no play list is passed with
    // it. A current tab without a list is left alone.
    if (TKXList* list = PageList(FTabs->currentIndex()))
        list->SetItems(flagged, kxlkFound, nullptr, QStringLiteral("Помеченные элементы"), false, FlaggedImage);
}
