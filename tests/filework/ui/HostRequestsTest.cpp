/*
 * Loads a test plug-in that sends the host its requests while it is being loaded, then checks the
 * result codes through the log the plug-in leaves in its folder. TAskerHost builds the main
 * window, the catalogue, the plug-in manager and, if wanted, the request handler, and loads the
 * plug-in last. Some tests parse the log into a map of answers; others act on the host afterwards
 * and read the notifications that follow. One calls the host's callback directly from a second
 * thread. The handler has to be installed before loading, and it must go before the manager.
 */
#include "catalogue/KXDataBase.h"
#include "filework/KXHostCallBack.h"
#include "filework/KXHostRequestHandler.h"
#include "filework/KXPlugInManager.h"
#include "filework/ui/KXWidgetHostWindows.h"
#include "PlugInTestSupport.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace {

// The asker's answers: "code data" -> the rest of its log line after "-> ".
std::map<QString, QString> Answers(const QStringList& log)
{
    // "req 9 64 -> 0" becomes the key "9 64" with the value "0": four characters are skipped for
    // "req " and four more for the arrow. If a request is logged twice, the later answer replaces
    // the earlier one.
    std::map<QString, QString> answers;
    for (const QString& line : log) {
        if (!line.startsWith("req "))
            continue;
        const qsizetype arrow = line.indexOf(" -> ");
        answers[line.mid(4, arrow - 4)] = line.mid(arrow + 4);
    }
    return answers;
}

// The order of the members matters: Windows points to Window, Manager uses DB and Folder, and
// Handler refers to Manager and Windows, so each is declared after what it needs.
struct TAskerHost
{
    TTestPlugInFolder Folder;
    TKXDataBase DB;
    QMainWindow Window;
    TKXWidgetHostWindows Windows{&Window};
    std::unique_ptr<TKXPlugInManager> Manager = std::make_unique<TKXPlugInManager>(&DB, Folder.GuardDir());
    std::unique_ptr<TKXHostRequestHandler> Handler;
    int Pauses = 0, Resumes = 0;

    explicit TAskerHost(bool withHandler = true)
    {
        Window.resize(800, 600);
        Window.show();
        if (withHandler) {
            Handler = std::make_unique<TKXHostRequestHandler>(*Manager, &Windows);
            Handler->OnPausePlayer = [this](uint32_t) { ++Pauses; };
            Handler->OnResumePlayer = [this] { ++Resumes; };
            // Must come before LoadPlugIns, since the plug-in asks while it loads; without a
            // handler the main window requests are answered 1.
            Handler->Install();
        }
        Folder.Add("gen_asker");
        Manager->LoadPlugIns(Folder.Dir());
    }
    ~TAskerHost()
    {
        // The handler refers to the manager, so it goes first; both go while the window, the
        // catalogue and the folder still exist.
        Handler.reset();
        Manager.reset();
    }
    // Index 0 is the asker, the one plug-in added to the folder.
    TKXPlugIn* Asker() const { return Manager->PlugIns().GetPlugin(0); }
};

} // namespace

TEST(HostRequests, EveryRequestGetsItsResultCode)
{
    TAskerHost host;
    const std::map<QString, QString> answers = Answers(host.Folder.Log());
    // Keys are "code data", values the result code and what the plug-in noted after it. Codes 0,
    // 23 and 1000 get 4, as do the data values 2 for code 12 and 4 for code 14, where the buffer
    // is also left untouched.
    const std::map<QString, QString> expected = {
        {"1 0", "0"}, {"2 0", "0"}, {"3 0", "0"}, {"4 0", "0"}, {"5 0", "0"},
        {"6 0", "0 window"}, {"7 0", "0"}, {"8 0", "0"}, {"9 64", "0"}, {"13 0", "0"},
        {"10 0", "0"}, {"11 0", "0"},
        {"12 0", "0 0x16 same"}, {"12 1", "0 0x16 same"}, {"12 2", "4 untouched"},
        {"14 1", "0 48x48 same"}, {"14 2", "0 32x32 same"}, {"14 3", "0 16x16 same"}, {"14 4", "4 untouched"},
        {"15 0", "0 app"}, {"16 0", "0 none"}, {"17 0", "0"}, {"18 0", "0"},
        {"19 0", "0"}, {"20 0", "0"}, {"21 0", "0"}, {"22 0", "0"},
        {"0 0", "4"}, {"23 0", "4"}, {"1000 0", "4"},
    };
    for (const auto& [request, answer] : expected) {
        // The data of registrations is a procedure's address: compare by code alone there.
        const auto it = std::find_if(answers.begin(), answers.end(), [&](const auto& entry) {
            // An expected "8 0" thus accepts code 8 with whatever data was logged. Codes outside
            // the list need the whole key, so "12 0" can't be satisfied by the answer to "12 1".
            const QString code = request.section(' ', 0, 0);
            return entry.first == request
                || (request.endsWith(" 0") && entry.first.section(' ', 0, 0) == code
                    && QStringList({"1", "2", "3", "4", "5", "8", "10", "11", "19", "20", "21", "22"}).contains(code));
        });
        ASSERT_NE(it, answers.end()) << request.toStdString();
        EXPECT_EQ(it->second.toStdString(), answer.toStdString()) << request.toStdString();
    }
    EXPECT_TRUE(host.Folder.Logged("window alias same"));
    EXPECT_TRUE(host.Folder.Logged("forged 4")); // a Handler that is no plug-in of the host's
    EXPECT_EQ(host.Pauses, 1);
    EXPECT_EQ(host.Resumes, 1);

    TKXPlugIn* asker = host.Asker();
    EXPECT_EQ(asker->Name(), "Asker");
    EXPECT_EQ(asker->Description(), "Asks for everything");
    EXPECT_EQ(asker->SupportedFormatExt().Items(), QStringList({"ask", "x"}));
    for (bool set : {asker->ReadTagProc() != nullptr, asker->WriteTagProc() != nullptr,
                     asker->ConfigProc() != nullptr, asker->GetPropProc() != nullptr,
                     asker->SetPropProc() != nullptr, asker->NotifyProc() != nullptr,
                     asker->DrawAlbumArtProc() != nullptr, asker->AlbumArtEditProc() != nullptr})
        EXPECT_TRUE(set);
}

// The counterpart of the test above: request 23 gets 4 when a handler is installed and 1 when
// there is none.
TEST(HostRequests, WithoutHandlerTheMainWindowRequestsAnswerOne)
{
    TAskerHost host(false);
    const std::map<QString, QString> answers = Answers(host.Folder.Log());
    EXPECT_EQ(answers.at("6 0"), "1");
    EXPECT_EQ(answers.at("15 0"), "1");
    EXPECT_EQ(answers.at("23 0"), "1");
    EXPECT_EQ(answers.at("9 64"), "0"); // the host answers memory and registrations itself
    EXPECT_EQ(host.Asker()->Name(), "Asker");
}

TEST(HostRequests, MainWindowRequestsFromAnotherThreadAreRefused)
{
    // The handler is installed here, so the refusal below comes from the calling thread and not
    // from a missing handler.
    TAskerHost host;
    const KXNativeUInt handler = host.Asker()->Handler();
    uint32_t window = 0, memory = 0;
    KXNativeUInt cell = 0, block = 0;
    std::thread worker([&] {
        window = PlugInHostCallBack(handler, hcGetMainWindow, 0, &cell);
        memory = PlugInHostCallBack(handler, hcAllocMem, 10, &block);
    });
    // The main thread is blocked here and runs no events, so a request that waited for it would
    // hang. After the join the worker's results can be read without a race.
    worker.join();
    EXPECT_EQ(window, uint32_t(prFailed));
    // A refused request leaves the caller's cell as it was.
    EXPECT_EQ(cell, 0u);
    EXPECT_EQ(memory, uint32_t(prDone));
    // Memory obtained on the worker is released from the main thread, with 0 in place of a
    // plug-in's handler.
    EXPECT_EQ(PlugInHostCallBack(0, hcFreeMem, 0, &block), uint32_t(prDone));
}

TEST(HostRequests, DockPanelBelongsToTheHostAndReportsSizeAndVisibility)
{
    TAskerHost host;
    auto* dock = host.Window.findChild<QDockWidget*>("AskerPanel");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Asker");
    EXPECT_EQ(host.Window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QMenu* view = nullptr;
    for (QAction* action : host.Window.menuBar()->actions()) {
        if (action->text() == "Вид")
            view = action->menu();
    }
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(dock->toggleViewAction()));

    QPointer<QLabel> label = dock->findChild<QLabel*>("AskerLabel");
    ASSERT_FALSE(label.isNull());
    // Delivers the events still pending from showing the window, so that their notifications are
    // in the log before it is cleared.
    QCoreApplication::processEvents();
    host.Folder.ClearLog();
    // The widget is visible, so Qt sends the resize event within the call and the log can be read
    // at once; hiding and showing below work the same way.
    dock->widget()->resize(210, 120);
    EXPECT_TRUE(host.Folder.Logged("notify 1 210x120"));
    dock->hide();
    EXPECT_TRUE(host.Folder.Logged("notify 4 hidden"));
    dock->show();
    EXPECT_TRUE(host.Folder.Logged("notify 4 visible"));

    // The panel, with the plug-in's label on it, goes before the library does.
    QPointer<QDockWidget> panel = dock;
    // The same order as in the destructor, whose own resets then find null pointers and do
    // nothing.
    host.Handler.reset();
    host.Manager.reset();
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(label.isNull());
    EXPECT_FALSE(view->actions().contains(nullptr));
}

TEST(HostRequests, FocusedItemIsBroadcastAsARecordWithoutHandler)
{
    TAskerHost host;
    TKXMultiQueryParam query;
    const TDBFieldID id = host.DB.AddFile("C:\\m\\a.mp3", query);
    // Adding the file may have been logged too; clearing here allows the exact comparison of the
    // whole log below.
    host.Folder.ClearLog();
    host.Handler->NotifyItemFocused(id);
    host.Handler->NotifyItemFocused(nullptr);
    EXPECT_EQ(host.Folder.Log(), QStringList({"notify 2 C:\\m\\a.mp3 handler=0", "notify 2 none"}));
}
