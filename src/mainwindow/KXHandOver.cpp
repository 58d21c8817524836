/*
 * Passes a second start's command line to the running program as window messages. The path is
 * first put into the program's form and checked on the host, then the target window is polled for,
 * and the planned steps are sent one by one, each waiting for its answer. The caller blocks
 * throughout, by default up to about 10 seconds for the search and 5 seconds per message.
 */
#include "mainwindow/KXHandOver.h"

#include "mainwindow/KXHandOverProtocol.h"
#include "platform/DriveTable.h"
#include "platform/MessageTarget.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

std::vector<THandOverStep> HandOverSteps(const TKXCommandLine& commandLine, const QString& programPath,
                                         bool pathExists)
{
    // With a switch, an existing file and neither MinimizeToTray nor NoActivate the list is
    // restore, open, restore; without a switch it is restore, restore.
    std::vector<THandOverStep> steps{{THandOverStep::hsRestore, {}}};
    if (!commandLine.Switches.isEmpty() && !programPath.isEmpty() && pathExists)
        steps.push_back({THandOverStep::hsOpenFile, programPath});
    if (!commandLine.MinimizeToTray() && !commandLine.NoActivate())
        steps.push_back({THandOverStep::hsRestore, {}});
    return steps;
}

QString ProgramPathOf(const QString& commandLinePath)
{
    if (commandLinePath.isEmpty())
        return {};
    // A Windows-form path (a drive letter or a share) is the program's own already.
    if ((commandLinePath.size() >= 2 && commandLinePath.at(1) == u':') || commandLinePath.startsWith(QStringLiteral("\\\\")))
        return commandLinePath;
    // The running program has another working folder: a relative path is made whole here.
    return TDriveTable::Current().ToWindowsPath(QFileInfo(commandLinePath).absoluteFilePath());
}

THandOverResult HandOver(const TKXCommandLine& commandLine, const THandOverTimes& times)
{
    const QString path = ProgramPathOf(commandLine.Path);
    const QString hostPath = path.isEmpty() ? QString() : TDriveTable::Current().ToHostPath(path);
    const bool exists = !hostPath.isEmpty() && QFileInfo(hostPath).isFile();

    // One search runs before the deadline is looked at, so FindMs 0 still gives a single try; the
    // default 10000 allows about a hundred, 100 ms apart.
    QDeadlineTimer findDeadline(times.FindMs);
    TMessageTarget target = FindMessageTarget(MainWindowClassName());
    while (!target.IsValid() && !findDeadline.hasExpired()) {
        QThread::msleep(100);
        target = FindMessageTarget(MainWindowClassName());
    }
    if (!target.IsValid())
        return THandOverResult::hrNoAnswer;

    for (const THandOverStep& step : HandOverSteps(commandLine, path, exists)) {
        const std::optional<int64_t> answer =
            step.Kind == THandOverStep::hsRestore
                ? SendMessageTimeout(target, KXM_RESTOREAPP, 0, 0, times.AnswerMs)
                : SendCopyData(target, cdcOpenFile, 0, CopyDataText(step.Path), times.AnswerMs);
        // Any answer counts, even 0. A missing one ends the run, so no file is sent after an
        // unanswered restore.
        if (!answer)
            return THandOverResult::hrNoAnswer;
    }
    return THandOverResult::hrDone;
}

QString NoAnswerText()
{
    return QStringLiteral("Korvex уже запущен, но не отвечает. Второй экземпляр программы не будет открыт; "
                          "дождитесь, пока запущенная программа освободится, или закройте её.");
}
