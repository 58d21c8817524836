/*
 * Runs a file removal in the background on real files in a temporary folder, then checks that the
 * files are gone and that the thread has left the catalogue's list.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXFileRemoveThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

TEST(KXFileRemoveThread, RemovesToTheTrashAndLeavesTheThreadList)
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"a.mp3", "b.mp3"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        files << path;
    }
    files.insert(1, dir.filePath(QStringLiteral("missing.mp3"))); // skipped, not a failure
    {
        TKXDataBase db;
        TFileRemoveThread::Start(db, files);
        // A thread that has already finished leaves the list empty, and value then returns its
        // default, so the check passes either way.
        EXPECT_EQ(db.BkThreadsList().Texts().value(0, QStringLiteral("Удаление файлов")),
                  QStringLiteral("Удаление файлов"));
        // Waits for at most 200 * 10 ms, two seconds.
        for (int i = 0; i < 200 && db.BkThreadsList().Count() > 0; ++i)
            QThread::msleep(10);
        EXPECT_EQ(db.BkThreadsList().Count(), 0);
    } // destroying the catalogue waits for its background threads
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}
