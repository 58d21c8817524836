#pragma once
// A plug-ins folder of the test's own, filled with fresh copies of the test plug-ins, and the
// log they write (see plugins/TestLog.h).

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TTestPlugInFolder
{
public:
    TTestPlugInFolder()
    {
        QDir().mkpath(Dir());
        qputenv("KX_TEST_PLUGIN_LOG", LogPath().toLocal8Bit());
    }
    ~TTestPlugInFolder() { qunsetenv("KX_TEST_PLUGIN_LOG"); }

    QString Dir() const { return FTemp.path() + QStringLiteral("/plugins"); }
    QString GuardDir() const { return FTemp.path() + QStringLiteral("/guard"); }
    QString LogPath() const { return FTemp.path() + QStringLiteral("/log.txt"); }
    QString PathOf(const QString& fileName) const { return Dir() + QLatin1Char('/') + fileName; }

    // Copies the built test plug-in "name.so", under another file name when asked.
    void Add(const QString& name, const QString& asFile = QString())
    {
        const QString source = QStringLiteral(KX_TEST_PLUGINS "/") + name + QStringLiteral(".so");
        const QString target = PathOf(asFile.isEmpty() ? name + QStringLiteral(".so") : asFile);
        ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }
    void AddFile(const QString& fileName, const QByteArray& contents)
    {
        QFile file(PathOf(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QStringList Log() const
    {
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void ClearLog() const { QFile::remove(LogPath()); }
    bool Logged(const QString& line) const { return Log().contains(line); }

private:
    QTemporaryDir FTemp;
};
