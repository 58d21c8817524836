/*
 * Looks up saved filters by name and applies them to the active list or to the whole catalogue.
 * The two list commands leave the filtering to TKXList and only report a false result;
 * FiltrateBase tests the catalogue's items itself and hands the passing ones to the main list. The
 * lists and the toast are reached through callbacks, and an unset one simply means no list or no
 * message.
 */
#include "mainwindow/KXFilterCommands.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "util/KXUpdateScope.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"

namespace {

constexpr int ToastImage = 0;

} // namespace

QString TKXFilterCommands::NoneInListText(const QString& filterName)
{
    return QStringLiteral("В списке нет элементов удовлетворяющих условиям фильтра ") + filterName;
}

QString TKXFilterCommands::NoneInBaseText(const QString& filterName)
{
    return QStringLiteral("В базен нет элементов удовлетворяющих условиям филтра + \"%1\".").arg(filterName);
}

void TKXFilterCommands::TellUser(const QString& text) const
{
    if (Toast)
        Toast(text, ToastImage);
}

QStringList TKXFilterCommands::FilterNames() const
{
    QStringList names;
    // A document without a filter list gives an empty list of names.
    if (const TFilterList* filters = FDocument.FilterList())
        for (int i = 0; i < filters->Count(); ++i)
            names << filters->GetFilter(i)->FilterName();
    return names;
}

void TKXFilterCommands::SelectByFilter(const QString& filterName)
{
    TKXList* list = ActiveList ? ActiveList() : nullptr;
    if (list && !list->SelForFilter(filterName))
        TellUser(NoneInListText(filterName));
}

void TKXFilterCommands::FiltrateList(const QString& filterName)
{
    TKXList* list = ActiveList ? ActiveList() : nullptr;
    if (list && !list->Filtrate(filterName))
        TellUser(NoneInListText(filterName));
}

// Gathers the passing items in catalogue order. If 3 of 500 pass, the main list receives those 3;
// if none do, it is not even asked for.
void TKXFilterCommands::FiltrateBase(const QString& filterName)
{
    TKXDataBase& dataBase = FDocument.DataBase();
    TDBFieldIDList passed;
    {
        // The inner block ends this scope before SetItems runs, so the list is filled with the
        // catalogue's update already closed. The early returns end it too.
        TKXUpdateScope update(dataBase); // ended also when a filter raises
        const TFilterList* filters = FDocument.FilterList();
        const int index = filters ? filters->IndexOf(filterName) : -1;
        // An unknown name ends the command silently; the toast is kept for a filter that ran and
        // found nothing.
        if (index < 0)
            return;
        TKXFilter* filter = filters->GetFilter(index);
        // Done once before the loop, so the whole pass uses the filter in the same refreshed
        // state.
        filter->Refresh();
        for (int i = 0; i < dataBase.Count(); ++i) {
            const TDBFieldID item = dataBase.Items(i);
            if (filter->Calculate(dataBase, item))
                passed.push_back(item);
        }
        if (passed.empty()) {
            TellUser(NoneInBaseText(filterName));
            return;
        }
    }
    if (TKXList* list = MainList ? MainList() : nullptr)
        list->SetItems(passed, kxlkFound, nullptr, QStringLiteral("Фильтр \"%1\"").arg(filterName), false,
                       FoundImageIndex);
}
