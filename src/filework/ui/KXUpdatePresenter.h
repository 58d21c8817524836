#pragma once
// What an update run shows of itself: its progress window, the toast at its end and the
// result windows. The starters reach the windows only through this interface, so the queue
// and the starters run without windows under a fake; the program uses the widget presenter
// (KXWidgetUpdatePresenter.h), which is the default.
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"

#include <QString>

#include <memory>

class TCustomKXDataSet;
class TKXDataBase;
class TKXUpdateSession;

enum TTagQueryDlgType : uint8_t { tqWrite, tqWriteError, tqReadError };

// The progress window of one run.
class IKXUpdateView
{
public:
    virtual ~IKXUpdateView() = default;
    virtual void ShowView() = 0;
    virtual void HideView() = 0;
    virtual bool IsShown() const = 0;
    // Draws the user's attention to a window already open.
    virtual void Flash() = 0;
    // The window that owns the run's questions (a QObject), nil for none.
    virtual void* QuestionOwner() { return nullptr; }
};

class IKXUpdatePresenter
{
public:
    virtual ~IKXUpdatePresenter() = default;
    // The window of a new run (not shown yet); nullptr for none.
    virtual std::unique_ptr<IKXUpdateView> CreateView(TKXUpdateSession& session) = 0;
    virtual void Toast(const QString& text) = 0;
    virtual void ShowAddedFiles(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList) = 0;
    virtual void ShowDeadLinks(const TDBFieldIDList& ids, TKXDataBase& db, bool onMainList) = 0;
    virtual void ShowTagWriteQuery(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TTagQueryDlgType type) = 0;
};

// The presenter in use: the installed one, else the widget presenter.
IKXUpdatePresenter& UpdatePresenter();
// Installs a presenter (nullptr: back to the widget presenter); returns the previous one.
IKXUpdatePresenter* SetUpdatePresenter(IKXUpdatePresenter* presenter);
