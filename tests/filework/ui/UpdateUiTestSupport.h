#pragma once
// Helpers of the update-run window tests: a music folder of real MP3 files with Cyrillic
// names, a presenter that records what the runs would show instead of opening windows, a
// results host standing in for the main window, and a wait for every run to end.

#include "FileOpTestSupport.h"
#include "UpdateRunTestSupport.h"

#include "filework/ui/KXRunResultsHost.h"
#include "filework/ui/KXUpdatePresenter.h"
#include "filework/ui/KXUpdateSession.h"
#include "filework/ui/KXUpdateStarters.h"
#include "filework/ui/KXUpdaterQue.h"
#include "platform/RegIniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

// Copies the tagged fixture under the names given, below a fresh folder.
class TMusicFolder : public TFileOpFolder
{
public:
    void AddSong(const QString& name) const
    {
        QDir().mkpath(QFileInfo(Host(name)).absolutePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/id3v24-cyrillic.mp3"), Host(name)));
    }
};

// Lets the main thread serve the runs until no run is left (or a few seconds have passed).
inline bool WaitForRuns(int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!TKXRunningUpdaters::Instance().Items().empty() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return TKXRunningUpdaters::Instance().Items().empty();
}

class TFakeView final : public IKXUpdateView
{
public:
    void ShowView() override { Shown = true; }
    void HideView() override { Shown = false; }
    bool IsShown() const override { return Shown; }
    void Flash() override { ++Flashes; }
    bool Shown = false;
    int Flashes = 0;
};

// Records the windows the runs ask for; installed while it lives.
class TRecordingPresenter final : public IKXUpdatePresenter
{
public:
    TRecordingPresenter() : FPrevious(SetUpdatePresenter(this)) {}
    ~TRecordingPresenter() override { SetUpdatePresenter(FPrevious); }

    std::unique_ptr<IKXUpdateView> CreateView(TKXUpdateSession& session) override
    {
        auto view = std::make_unique<TFakeView>();
        Views.push_back(view.get());
        Captions << session.Caption();
        return view;
    }
    void Toast(const QString& text) override { Toasts << text; }
    void ShowAddedFiles(const TDBFieldIDList& ids, TKXDataBase&, bool onMainList) override
    {
        Added.push_back(ids);
        AddedOnMainList.push_back(onMainList);
    }
    void ShowDeadLinks(const TDBFieldIDList& ids, TKXDataBase&, bool) override { Dead.push_back(ids); }
    void ShowTagWriteQuery(TCustomKXDataSet*, const TDBFieldIDList& ids, TTagQueryDlgType type) override
    {
        TagQueries.push_back({ids, type});
    }

    std::vector<TFakeView*> Views; // gone with their runs; compare, do not touch
    QStringList Captions;
    QStringList Toasts;
    std::vector<TDBFieldIDList> Added;
    std::vector<bool> AddedOnMainList;
    std::vector<TDBFieldIDList> Dead;
    std::vector<std::pair<TDBFieldIDList, TTagQueryDlgType>> TagQueries;

private:
    IKXUpdatePresenter* FPrevious;
};

class TFakeResultsHost final : public IKXRunResultsHost
{
public:
    TFakeResultsHost() : FPrevious(SetRunResultsHost(this)) {}
    ~TFakeResultsHost() override { SetRunResultsHost(FPrevious); }

    void ShowItemsOnNewPage(const TDBFieldIDList& ids, const QString& title, QChar kind, int imageIndex) override
    {
        Pages.push_back({ids, title});
        EXPECT_EQ(kind, QLatin1Char('S'));
        EXPECT_EQ(imageIndex, 104);
    }
    bool AutoDeleteDeadOnUpdate() const override { return AutoDelete; }
    void SetAutoDeleteDeadOnUpdate(bool value) override { AutoDelete = value; }
    void AddFavouriteFolders(TCustomKXDataSet*, const QStringList& folders) override { Favourites << folders; }

    bool AutoDelete = false;
    std::vector<std::pair<TDBFieldIDList, QString>> Pages;
    QStringList Favourites;

private:
    IKXRunResultsHost* FPrevious;
};

inline void SetUpdaterHidden(const QString& caption, bool hidden)
{
    TRegIniFile(QStringLiteral("Software\\BROX\\Korvex")).WriteBool(QStringLiteral("Updater"), caption, hidden);
}
