// The catalogue-wide items of the "База данных" menu: adding files, the dead-link and tag
// runs, relative paths, the play lists' files and the flagged items.
#include "mainwindow/KXMainWindow.h"

#include "catalogue/KXDataBase.h"
#include "controls/KXIconTheme.h"
#include "controls/NotificationHost.h"
#include "filework/ui/KXUpdateStarters.h"
#include "filework/ui/UpdateChoiseDlg.h"
#include "mainwindow/KXMainData.h"
#include "views/list/KXList.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

constexpr int FlaggedImage = 125;

} // namespace

void TKorvexMain::AddCatalogueCommands(QMenu& file)
{
    TKXDataSet& dataSet = FData.KXDataSet();
    TKXDataBase& dataBase = dataSet.DataBase();
    QAction* addFiles = file.addAction(ThemeIcon(QStringLiteral("list-add")), QStringLiteral("Добавить файлы"));
    connect(addFiles, &QAction::triggered, this, [this, &dataSet] {
        ShowUpdateChoiceDlg(&dataSet, this);
        if (!FCommands->FDBFileName.isEmpty())
            UpdateCaption();
    });
    QAction* deadLinks = file.addAction(ThemeIcon(QStringLiteral("edit-clear")), QStringLiteral("Удалить неработающие ссылки"));
    connect(deadLinks, &QAction::triggered, this, [&dataSet] { StartDeadLinkCheck(&dataSet); });
    QAction* reread = file.addAction(ThemeIcon(QStringLiteral("view-refresh")), QStringLiteral("Перечитать теги всех файлов"));
    connect(reread, &QAction::triggered, this, [&dataSet] { StartTagRead(&dataSet, {}); });
    QAction* relative = file.addAction(QStringLiteral("Относительные пути к файлам"));
    relative->setCheckable(true);
    connect(relative, &QAction::toggled, this, [&dataBase](bool on) { dataBase.RelativeFileNames = on; });
    file.addSeparator();
    connect(file.addAction(QStringLiteral("Сохранить изменения всех списков")), &QAction::triggered, this,
            [this] { FCommands->SaveChangedPlayLists(this); });
    connect(file.addAction(QStringLiteral("Обновить все списки из файлов")), &QAction::triggered, this,
            [this] { FCommands->UpdatePlayListsFromFiles(this); });
    connect(file.addAction(QStringLiteral("Показать помеченые")), &QAction::triggered, this, &TKorvexMain::ShowFlagged);
    connect(file.addAction(QStringLiteral("Выделить все помеченые")), &QAction::triggered, this, [this] {
        TKXList* list = qobject_cast<TKXList*>(QApplication::focusWidget());
        if (!list)
            list = PageList(FTabs->currentIndex());
        if (list && !list->SelForUserFlag())
            ShowNotification(QStringLiteral("В списке нет помеченных элементов."), 0);
    });
    // What can run depends on the catalogue at the moment the menu opens.
    connect(&file, &QMenu::aboutToShow, this, [deadLinks, relative, &dataBase] {
        deadLinks->setEnabled(dataBase.Count() > 0);
        relative->setChecked(dataBase.RelativeFileNames);
    });
}

void TKorvexMain::ShowFlagged()
{
    const TDBFieldIDList flagged = FCommands->FlaggedItems();
    if (flagged.empty()) {
        ShowNotification(QStringLiteral("В базе нет помеченных элементов."), 0);
        return;
    }
    if (TKXList* list = PageList(FTabs->currentIndex()))
        list->SetItems(flagged, kxlkFound, nullptr, QStringLiteral("Помеченные элементы"), false, FlaggedImage);
}
