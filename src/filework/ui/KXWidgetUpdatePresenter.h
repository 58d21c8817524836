#pragma once
// The presenter of the program: the progress window TDbUpdater, a toast, and the result
// windows (DeadViewerDlg.h, TagWriteQueryDlg.h).
//
// Thread rules: main thread only.

#include "filework/ui/KXUpdatePresenter.h"

class TKXWidgetUpdatePresenter final : public IKXUpdatePresenter
{
public:
    std::unique_ptr<IKXUpdateView> CreateView(TKXUpdateSession& session) override;
    void Toast(const QString& text) override;
    void ShowAddedFiles(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList) override;
    void ShowDeadLinks(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList) override;
    void ShowTagWriteQuery(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TTagQueryDlgType type) override;
};
