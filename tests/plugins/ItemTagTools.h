#pragma once
// Helpers of the APE, Vorbis comment and TwinVQ tests: the fixture folder made at build time,
// what mutagen reads of a file (scripts/oracles/items_oracle.py), the exit code and output of
// an outside checker.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

inline QString ItemFixture(const QString& Name)
{
    return QStringLiteral(KORVEX_ITEM_FIXTURES "/") + Name;
}

// A copy of a fixture in Folder, so that a test may change it.
inline QString CopyFixture(const QString& Name, const QString& Folder)
{
    const QString target = Folder + QLatin1Char('/') + Name;
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(ItemFixture(Name), target)) << Name.toStdString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

struct TToolRun {
    int ExitCode = -1;
    QByteArray Output;   // standard output and error together
};

inline TToolRun RunTool(const QString& Program, const QStringList& Arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << Program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// What mutagen reads of File.
inline QJsonObject MutagenItems(const QString& File)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVEX_ITEMS_ORACLE), File});
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(File).toObject();
}
