#pragma once
// For the tag editor's tests: a music folder of untagged fixture copies with catalogue items
// of a document that loads the delivered plug-in, and mutagen as the independent reader of
// what was written.

#include "UpdateRunTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

// The ID3v2 frame as mutagen sees it ("" when the file has no such frame).
inline QString MutagenFrame(const QString& hostPath, const char* frame)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, mutagen.id3; t = mutagen.id3.ID3(sys.argv[1]); "
                                 "sys.stdout.buffer.write(str(t[sys.argv[2]] if sys.argv[2] in t else '')"
                                 ".encode('utf-8'))"),
                  hostPath, QString::fromLatin1(frame)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("<mutagen failed: %1>").arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput());
}

class TSongFolder
{
public:
    explicit TSongFolder(TCustomKXDataSet& dataSet) : FDataSet(dataSet) {}

    TDBFieldID AddSong(const QString& name, const QString& artist, const QString& album, const QString& title)
    {
        const QString file = FMusic.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/untagged.mp3"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        TKXDataBase& db = FDataSet.DataBase();
        const TDBFieldID id = db.NewItem();
        db.RelocateItem(id, WindowsPath(file));
        db.SetArtist(id, artist);
        db.SetAlbum(id, album);
        db.SetTitle(id, title);
        return id;
    }
    QString Host(const QString& name) const { return FMusic.filePath(name); }

private:
    TCustomKXDataSet& FDataSet;
    QTemporaryDir FMusic;
};
