/*
 * Runs the program from command line to exit code. A named mutex decides whether this process
 * becomes the main instance or passes its command line to the running one. The main instance sets
 * up questions and drivers, then the window and its message endpoint, and takes them down in
 * reverse.
 */
#include "mainwindow/KXProgramStart.h"

#include "mainwindow/KXCommandLine.h"
#include "mainwindow/KXHandOver.h"
#include "mainwindow/KXHandOverProtocol.h"
#include "mainwindow/KXReceivedCommands.h"
#include "mainwindow/KXSplashWindow.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "platform/MessageEndpoint.h"
#include "platform/NamedMutex.h"
#include "controls/KXDialogQuestions.h"
#include "controls/KXIconTheme.h"
#include "players/KXPlayerNotificationList.h"
#include "players/LibZPlayPlayer.h"
#include "players/PlayersList.h"
#include "util/KXQuestions.h"

#include <QApplication>

#include <cstdio>

namespace {

void Report(const QString& text)
{
    std::fprintf(stderr, "korvex: %s\n", text.toUtf8().constData());
    ShowMessage(text, mtWarning);
}

int RunSecondStart(const TKXCommandLine& commandLine)
{
    // Only a missing answer counts as failure; other results exit with 0.
    if (HandOver(commandLine) == THandOverResult::hrNoAnswer) {
        Report(NoAnswerText());
        return 1;
    }
    return 0;
}

} // namespace

void RegisterPlayerDrivers()
{
    // The outside players' drivers join here, before the built-in one, as they are built.
    PlayerNotifications();
    // Makes a repeated call harmless. The raw pointer is taken before the move and published only
    // if the list accepts the driver.
    if (!LibZPlayDriver) {
        auto driver = std::make_unique<TLibZPlayPlayer>();
        TLibZPlayPlayer* builtIn = driver.get();
        if (PlayersList().Add(std::move(driver)))
            LibZPlayDriver = builtIn;
    }
}

int RunProgram(QApplication& app)
{
    const TKXCommandLine commandLine = ParseCommandLine(app.arguments().mid(1));
    TNamedMutex instance(SingleInstanceMutexName());
    // Not owning the mutex has two meanings: with an error text the check itself failed, without
    // one another instance holds it.
    if (!instance.Owned()) {
        if (!instance.Error().isEmpty()) {
            Report(QStringLiteral("Не удаётся проверить, не запущен ли уже Korvex: ") + instance.Error());
            return 1;
        }
        return RunSecondStart(commandLine);
    }

    UseProgramIconTheme();
    TKXDialogQuestions questions;
    SetQuestions(&questions);
    RegisterPlayerDrivers();
    const bool startedInTray = commandLine.MinimizeToTray();
    if (!startedInTray)
        ShowSplash();
    TKXMainData& data = TKXMainData::Instance();
    TKXStartOptions options;
    options.CommandLinePath = commandLine.Path;
    options.StartedInTray = startedInTray;
    int result = 0;
    {
        TKorvexMain window(data, options);
        // Declared after the window, so it is destroyed first and its handler never sees a dead
        // window.
        TMessageEndpoint endpoint(MainWindowClassName(), QString(), [&window](const TWindowMessage& message) {
            return HandleMainWindowMessage(message, window);
        });
        // A failed endpoint is only logged; the program still runs.
        if (!endpoint.Listen())
            std::fprintf(stderr, "korvex: %s\n", endpoint.Error().toUtf8().constData());
        window.FormCreate();
        result = app.exec();
        CloseSplash();
    }
    // After the window (it writes the settings) and while the main thread can still answer.
    data.Shutdown();
    // The pointer refers to a local object and must be cleared before that object goes.
    SetQuestions(nullptr);
    return result;
}
