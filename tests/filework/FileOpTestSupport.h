#pragma once
// Shared by the file-operation tests: a temporary folder addressed in the program's path form
// (through Z:, the host's root), and a question service answered from a script.

#include "filework/KXFileOperationRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

// A folder of plain files; Win() gives the program's path of a name below it.
class TFileOpFolder
{
public:
    explicit TFileOpFolder(const QString& base = QString())
        : FDir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/kxfo-XXXXXX") : base + QStringLiteral("/kxfo-XXXXXX"))
    {
    }
    QString Host(const QString& name) const { return FDir.path() + QLatin1Char('/') + name; }
    QString Win(const QString& name) const
    {
        QString path = QStringLiteral("Z:") + Host(name);
        return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(Host(name)).absolutePath());
        QFile file(Host(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(Host(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool Exists(const QString& name) const { return QFileInfo::exists(Host(name)); }
    // Every entry below the folder, hidden ones too, sorted.
    QStringList Entries(const QString& sub = QString()) const
    {
        return QDir(Host(sub)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    bool IsValid() const { return FDir.isValid(); }

private:
    QTemporaryDir FDir;
};

class TScriptedFileOpQuestions : public IKXFileOpQuestions
{
public:
    std::deque<TColisionAnswer> Answers; // an empty script answers crCancel
    std::deque<bool> Retries;            // an empty script answers no
    QStringList AskedExisting, AskedSources;
    QList<uint32_t> Errors;
    std::function<void()> BeforeRetry;

    TColisionAnswer FileNameColision(const QString& existingName, const QString& sourceName) override
    {
        AskedExisting << existingName;
        AskedSources << sourceName;
        if (Answers.empty())
            return TColisionAnswer{crCancel, QString(), false};
        TColisionAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool RetryAfterError(uint32_t errorCode, const QString&) override
    {
        Errors << errorCode;
        if (BeforeRetry)
            BeforeRetry();
        if (Retries.empty())
            return false;
        const bool retry = Retries.front();
        Retries.pop_front();
        return retry;
    }
};

// What one run reported.
struct TFileOpRunResult
{
    int Finishes = 0;
    QStringList Log;   // source paths
    QStringList Moved; // destination paths
    QList<TFOState> States;
};

// Spins the event loop until the finish report (or a time-out, which fails the test).
inline void WaitForFinish(const int& finishes)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(60000);
    while (finishes == 0 && guard.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(finishes, 1) << "the run did not finish";
    // Let the worker free itself.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

inline TFOFileList FileEntries(const QStringList& paths)
{
    TFOFileList list;
    for (qsizetype i = 0; i < paths.size(); ++i)
        list.append(TFOFileEntry{paths.at(i), reinterpret_cast<void*>(i + 1)});
    return list;
}
