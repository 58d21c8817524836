/*
 * Serves update runs by passing their requests to the main window, its settings or a document. The
 * constructor installs the object as host and remembers the one before, which the destructor puts
 * back.
 */
#include "mainwindow/KXRunResults.h"

#include "controls/XPImageList.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainSettings.h"
#include "mainwindow/KXMainWindow.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"

#include <QTabWidget>

TKXRunResults::TKXRunResults(TKorvexMain& window, TKXMainSettings& settings)
    : FWindow(window), FSettings(settings), FPrevious(SetRunResultsHost(this))
{
}

TKXRunResults::~TKXRunResults()
{
    // If another host has been installed since, it stays in place.
    if (RunResultsHost() == this)
        SetRunResultsHost(FPrevious);
}

void TKXRunResults::ShowItemsOnNewPage(const TDBFieldIDList& ids, const QString& title, QChar kind, int imageIndex)
{
    const int page = FWindow.AddPage(title);
    TKXList* list = FWindow.PageList(page);
    if (!list)
        return;
    // The list kind is one byte, so only the low 8 bits of the character are used.
    list->SetItems(ids, uint8_t(kind.unicode()), nullptr, title, false, imageIndex);
    TXPImageList& images = FWindow.MainData().TreeImages();
    // An index outside the image list leaves the tab without an icon.
    if (imageIndex >= 0 && imageIndex < images.Count())
        FWindow.BTabs()->setTabIcon(page, images.Icon(imageIndex));
    // The page comes to the front only after it is filled.
    FWindow.BTabs()->setCurrentIndex(page);
}

bool TKXRunResults::AutoDeleteDeadOnUpdate() const
{
    return FSettings.AutoDeleteDeadOnUpdate;
}

void TKXRunResults::SetAutoDeleteDeadOnUpdate(bool value)
{
    FSettings.AutoDeleteDeadOnUpdate = value;
}

void TKXRunResults::PrepareAddRun(TDBAddFilesThread& run)
{
    FSettings.ApplyToAddRun(run);
}

void TKXRunResults::AddFavouriteFolders(TCustomKXDataSet* dataSet, const QStringList& folders)
{
    auto* document = dynamic_cast<TCustomKXDocument*>(dataSet);
    // A data set that is not a document has no favourites, so the folders are dropped.
    if (!document)
        return;
    for (const QString& folder : folders)
        document->AddFavFolder(folder);
}
