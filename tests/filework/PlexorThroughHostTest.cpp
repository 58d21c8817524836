// The delivered plug-in, loaded from a plug-ins folder by the host, reads and writes real
// files through the catalogue.
#include "catalogue/KXDataBase.h"
#include "filework/KXPlugInManager.h"
#include "PlugInTestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Turns a host path into the form the catalogue stores: "/tmp/a.mp3" becomes "Z:\tmp\a.mp3".
QString WindowsPath(const QString& hostPath)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// The title as mutagen, an independent reader, sees it in the file's ID3v2 tag.
QString MutagenTitle(const QString& hostPath)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, mutagen.id3; sys.stdout.buffer.write("
                                 "str(mutagen.id3.ID3(sys.argv[1])['TIT2']).encode('utf-8'))"),
                  hostPath});
    // Any failure of the python process is returned as text with its stderr, so it shows up in the
    // failed comparison.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("<mutagen failed: %1>").arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

TEST(PlexorThroughHost, ReadsAndWritesTagsOfRealFiles)
{
    TTestPlugInFolder folder;
    // The built library is copied alone into an empty folder, which is why exactly one plug-in is
    // expected after loading.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_BUILD_DIR "/plugins/gen_plexor.so"), folder.PathOf("gen_plexor.so")));
    QTemporaryDir music;
    const QString file = music.filePath("id3v23.mp3");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/id3v23.mp3"), file));
    // The copy takes over the fixture's permissions, and the WriteTag call below needs a file it
    // can change.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    TKXDataBase db;
    TKXPlugInManager manager(&db, folder.GuardDir());
    manager.LoadPlugIns(folder.Dir());
    ASSERT_EQ(manager.PlugIns().Count(), 1);
    TKXPlugIn* plexor = manager.PlugIns().GetPlugin(0);
    ASSERT_TRUE(plexor->Ready()) << plexor->LoadError().toStdString();
    EXPECT_TRUE(manager.FileSupport().SupportedExt().Contains("mp3"));

    TKXMultiQueryParam query;
    const TDBFieldID id = db.AddFile(WindowsPath(file), query);
    ASSERT_EQ(manager.FileSupport().ReadTag(id, db.AbsPath(id)), 0);
    EXPECT_FALSE(db.Title(id).isEmpty());
    // The length and the sample rate come from the audio itself, so these checks show that more
    // than the tag was read.
    EXPECT_EQ(db.Time(id), 1.0);
    EXPECT_EQ(db.SampleRate(id), 22050);

    db.SetTitle(id, "Название через хост");
    ASSERT_EQ(manager.FileSupport().WriteTag(id, db.AbsPath(id)), 0);
    EXPECT_EQ(MutagenTitle(file), "Название через хост");
    // The second item's own path names no file. It is read from the first item's path instead, so
    // its title can only come from what was written into that file and not from the first item's
    // fields.
    const TDBFieldID again = db.AddFile(WindowsPath(music.filePath("x")) , query);
    ASSERT_EQ(manager.FileSupport().ReadTag(again, db.AbsPath(id)), 0);
    EXPECT_EQ(db.Title(again), "Название через хост");
}

// The plug-in guesses a file's host path from the last folder it read on the thread: a name
// or folder in another letter case than the file system's still finds the file.
TEST(PlexorThroughHost, ReadsFilesNamedInAnotherLetterCaseThanTheirNeighbours)
{
    TTestPlugInFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_BUILD_DIR "/plugins/gen_plexor.so"), folder.PathOf("gen_plexor.so")));
    QTemporaryDir temp;
    QDir().mkpath(temp.filePath("Music"));
    for (const char* name : {"Music/a.mp3", "Music/b.mp3", "Music/c.mp3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/id3v23.mp3"), temp.filePath(name)));
    TKXDataBase db;
    TKXPlugInManager manager(&db, folder.GuardDir());
    manager.LoadPlugIns(folder.Dir());
    TKXMultiQueryParam query;
    const QString root = WindowsPath(temp.path());
    // The order matters. The first path is spelled as on disk and sets the folder the later
    // guesses start from; the second differs in the file name, the third in the folder name, so on
    // a case-sensitive file system a plain join of folder and name would miss both.
    for (const QString& path : {root + "\\Music\\a.mp3", root + "\\Music\\B.MP3", root + "\\MUSIC\\c.mp3"}) {
        SCOPED_TRACE(path.toStdString());
        const TDBFieldID id = db.AddFile(path, query);
        // The path is passed as spelled in the list, so the plug-in has to resolve the letter case
        // itself.
        EXPECT_EQ(manager.FileSupport().ReadTag(id, path), 0);
        EXPECT_EQ(db.SampleRate(id), 22050);
    }
}
