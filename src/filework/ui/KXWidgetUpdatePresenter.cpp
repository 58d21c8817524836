/*
 * Forwards the update sessions' requests for windows and messages to the real widgets, and gives
 * out the presenter in use. UpdatePresenter falls back to a built-in widget presenter unless
 * SetUpdatePresenter has put in another.
 */
#include "filework/ui/KXWidgetUpdatePresenter.h"

#include "controls/NotificationHost.h"
#include "filework/ui/DbUpdater.h"
#include "filework/ui/DeadViewerDlg.h"
#include "filework/ui/TagWriteQueryDlg.h"

namespace {

IKXUpdatePresenter* Installed = nullptr;

} // namespace

std::unique_ptr<IKXUpdateView> TKXWidgetUpdatePresenter::CreateView(TKXUpdateSession& session)
{
    return std::make_unique<TDbUpdater>(session);
}

void TKXWidgetUpdatePresenter::Toast(const QString& text)
{
    ShowNotification(text, 0);
}

// The :: in these forwards is needed: without it the name would find the method itself, which
// would call itself endlessly.
void TKXWidgetUpdatePresenter::ShowAddedFiles(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList)
{
    ::ShowAddedFiles(ids, db, onMainList);
}

void TKXWidgetUpdatePresenter::ShowDeadLinks(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList)
{
    ::ShowDeadLinks(ids, db, onMainList);
}

void TKXWidgetUpdatePresenter::ShowTagWriteQuery(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TTagQueryDlgType type)
{
    ::ShowTagWriteQuery(dataSet, ids, type);
}

IKXUpdatePresenter& UpdatePresenter()
{
    static TKXWidgetUpdatePresenter widgets;
    return Installed ? *Installed : widgets;
}

// Ownership stays with the caller, who can restore the returned pointer later; nullptr brings the
// widget presenter back.
IKXUpdatePresenter* SetUpdatePresenter(IKXUpdatePresenter* presenter)
{
    IKXUpdatePresenter* previous = Installed;
    Installed = presenter;
    return previous;
}
