#include "mainwindow/KXProgramStart.h"

#include "mainwindow/KXCommandLine.h"
#include "mainwindow/KXHandOver.h"
#include "mainwindow/KXHandOverProtocol.h"
#include "mainwindow/KXReceivedCommands.h"
#include "mainwindow/KXSplashWindow.h"
#include "mainwindow/KXStartWindow.h"
#include "platform/MessageEndpoint.h"
#include "platform/NamedMutex.h"
#include "players/KXPlayerNotificationList.h"
#include "players/PlayersList.h"
#include "util/KXQuestions.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// The splash stays until the main window's fade-in would end: the splash's own fade has
// finished by then.
constexpr int SplashAfterShowMs = 1500;

void Report(const QString& text)
{
    std::fprintf(stderr, "korvex: %s\n", text.toUtf8().constData());
    ShowMessage(text, mtWarning);
}

int RunSecondStart(const TKXCommandLine& commandLine)
{
    if (HandOver(commandLine) == THandOverResult::hrNoAnswer) {
        Report(NoAnswerText());
        return 1;
    }
    return 0;
}

} // namespace

void RegisterPlayerDrivers()
{
    // The outside players' and the built-in player's drivers join here, in this order, as
    // they are built; until then the null player stands in.
    PlayerNotifications();
}

int RunProgram(QApplication& app)
{
    const TKXCommandLine commandLine = ParseCommandLine(app.arguments().mid(1));
    TNamedMutex instance(SingleInstanceMutexName());
    if (!instance.Owned()) {
        if (!instance.Error().isEmpty()) {
            Report(QStringLiteral("Не удаётся проверить, не запущен ли уже Korvex: ") + instance.Error());
            return 1;
        }
        return RunSecondStart(commandLine);
    }

    RegisterPlayerDrivers();
    const bool startedInTray = commandLine.MinimizeToTray();
    if (!startedInTray)
        ShowSplash();
    TKXStartWindow window(commandLine.Path);
    TMessageEndpoint endpoint(MainWindowClassName(), QString(),
                              [&window](const TWindowMessage& message) { return HandleMainWindowMessage(message, window); });
    if (!endpoint.Listen())
        std::fprintf(stderr, "korvex: %s\n", endpoint.Error().toUtf8().constData());
    window.ShowAtStart(startedInTray);
    if (!startedInTray)
        QTimer::singleShot(SplashAfterShowMs, [] { CloseSplash(); });
    const int result = app.exec();
    CloseSplash();
    return result;
}
