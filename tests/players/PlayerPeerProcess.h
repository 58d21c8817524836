#pragma once
// Runs a stand-in player (peers/PlayerPeer.cpp) for a test: a copy of the peer program in a
// folder of the test's own, so the player's folder can be filled and nothing is shared with
// other tests; its log of every message it got is read back line by line.

#include "platform/MessageTarget.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

class TPlayerPeerProcess
{
public:
    // program: KORVEX_WINAMP_PEER or KORVEX_AIMP_PEER; settings: KX_PEER_... variables.
    explicit TPlayerPeerProcess(const QString& program, const QStringList& settings = {})
    {
        Program = FDir.filePath(QFileInfo(program).fileName());
        QFile::copy(program, Program);
        QFile::setPermissions(Program, QFile::permissions(program));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KX_PEER_LOG"), LogPath());
        for (const QString& setting : settings)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        FProcess.setProcessEnvironment(environment);
        FProcess.start(Program, {});
    }
    ~TPlayerPeerProcess()
    {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }

    // Waits until the peer's windows answer.
    bool WaitUntilListening(const QString& className = QStringLiteral("Winamp v1.x"))
    {
        for (int wait = 0; wait < 100; ++wait) {
            if (Lines().contains(QStringLiteral("ready")) && FindMessageTarget(className).IsValid())
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    bool WaitUntilEnded(int ms = 5000) { return FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(ms); }

    QString LogPath() const { return FDir.filePath(QStringLiteral("peer.log")); }
    QStringList Lines() const
    {
        QFile log(LogPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList LinesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : Lines()) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }
    QString Folder() const { return FDir.path(); }

    QString Program;

private:
    QTemporaryDir FDir;
    QProcess FProcess;
};
