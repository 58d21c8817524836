// The tag runs: read and write tags of chosen items through the delivered plug-in on a buffer,
// written back on the main thread when the run has ended.
#include "filework/KXTagRuns.h"

#include "catalogue/KXDataBaseBuffer.h"
#include "filework/KXPlayerServices.h"
#include "UpdateRunTestSupport.h"
#include "util/KXError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixtures are only copied from here; the tests change their copies in a temporary folder.
const QString kFixtures = QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/");

// The ID3v2 frame as mutagen, an independent reader, sees it.
QString MutagenFrame(const QString& hostPath, const char* frame)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, mutagen.id3; sys.stdout.buffer.write("
                                 "str(mutagen.id3.ID3(sys.argv[1])[sys.argv[2]]).encode('utf-8'))"),
                  hostPath, QString::fromLatin1(frame)});
    // A python that fails to start, runs past 60 seconds or exits with an error gives a marker
    // text holding its stderr, so the caller's comparison fails and shows the cause.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("<mutagen failed: %1>").arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput());
}

// A music folder with copies of fixture files, and a catalogue of items for them whose fields
// are placeholders, not yet read from the files.
class TagRuns : public ::testing::Test
{
protected:
    // An empty fixture name makes no file, so the item then points at a path where nothing exists;
    // the read test uses this for its missing file.
    TDBFieldID AddCopy(const QString& fixture, const QString& name)
    {
        const QString file = FMusic.filePath(name);
        if (!fixture.isEmpty()) {
            EXPECT_TRUE(QFile::copy(kFixtures + fixture, file));
            // QFile::copy carries the source's permissions over, and a write run needs a copy it
            // may change even if the fixture is read-only.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        return AddItem(file);
    }
    // The file exists but holds 4096 equal bytes and no tag or audio, so its read must end as a
    // failure and not as a dead file.
    TDBFieldID AddGarbage(const QString& name)
    {
        QFile file(FMusic.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
        file.close();
        return AddItem(file.fileName());
    }
    // The title set here is the mark of an untouched item: a test that still finds it after a read
    // run knows that the run wrote nothing back for that item.
    TDBFieldID AddItem(const QString& hostPath)
    {
        TKXDataBase& db = FDataSet.DataBase();
        const TDBFieldID id = db.NewItem();
        db.RelocateItem(id, WindowsPath(hostPath));
        db.SetTitle(id, QStringLiteral("прежнее"));
        return id;
    }
    QString HostPath(const QString& name) const { return FMusic.filePath(name); }

    QTemporaryDir FMusic;
    TTestDataSet FDataSet;
};

} // namespace

TEST_F(TagRuns, ReadRunFillsItemsFromTheirFilesAndLeavesFailedAndMissingOnesAsTheyWere)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID v23 = AddCopy("id3v23.mp3", "a.mp3");
    const TDBFieldID cyrillic = AddCopy("id3v24-cyrillic.mp3", "b.mp3");
    const TDBFieldID garbage = AddGarbage("c.mp3");
    const TDBFieldID gone = AddCopy(QString(), "d.mp3");
    // The flag is set although a.mp3 exists, so that the check after the run can only pass if a
    // successful read clears it.
    db.SetBrokenLinkSilent(v23, true);

    TDBTagReaderThread run;
    run.SetDataSet(&FDataSet);
    run.SetUpdateList({v23, cyrillic, garbage, gone});
    std::vector<int> positions;
    // The handler is called while the run works. Positions count from zero against a maximum of 4,
    // so four items end at position 3.
    run.FOnProgress = [&](TDBBaseUpdateThread*, TDBUpdateThreadWorkMode mode, const QString&, int max, int cur) {
        EXPECT_EQ(mode, wmReadTag);
        EXPECT_EQ(max, 4);
        positions.push_back(cur);
        EXPECT_EQ(db.Title(v23), "прежнее") << "the catalogue sees nothing while the run works";
    };
    RunToEnd(run);
    // The run collects its results in a buffer; this call moves them into the catalogue, so it
    // must come after the run has ended and before the fields are checked.
    run.UpdateParent();

    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), 3);
    EXPECT_EQ(db.Title(v23), MutagenFrame(HostPath("a.mp3"), "TIT2"));
    EXPECT_EQ(db.Time(v23), 1.0);
    EXPECT_FALSE(db.BrokenLink(v23)) << "a present file clears the flag";
    EXPECT_EQ(db.Title(cyrillic), MutagenFrame(HostPath("b.mp3"), "TIT2"));
    EXPECT_EQ(db.Artist(cyrillic), MutagenFrame(HostPath("b.mp3"), "TPE1"));
    EXPECT_EQ(db.Title(garbage), "прежнее");
    EXPECT_EQ(db.Title(gone), "прежнее");
    EXPECT_TRUE(db.BrokenLink(gone));
    ASSERT_NE(run.DeadFiles(), nullptr);
    // The two lists keep the failures apart: a file that is not there goes into the first, a file
    // that is there but cannot be read into the second.
    EXPECT_EQ(run.DeadFiles()->List, TDBFieldIDList{gone});
    ASSERT_NE(run.FailledProcess(), nullptr);
    EXPECT_EQ(run.FailledProcess()->List, TDBFieldIDList{garbage});
}

TEST_F(TagRuns, WriteRunWritesChangedFieldsIntoTheFiles)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID a = AddCopy("id3v23.mp3", "a.mp3");
    const TDBFieldID b = AddCopy("untagged.mp3", "b.mp3");
    // Only the artist is set here, but the item also carries the placeholder title from AddItem.
    // The write therefore replaces the file's own title with it, which the TIT2 check below
    // expects.
    db.SetArtist(a, QStringLiteral("Исполнитель"));
    db.SetTitle(b, QStringLiteral("Без тега до записи"));

    TDBTagWriteThread run;
    run.SetDataSet(&FDataSet);
    run.SetUpdateList({a, b});
    std::vector<TDBUpdateThreadWorkMode> modes;
    run.FOnProgress = [&](TDBBaseUpdateThread*, TDBUpdateThreadWorkMode mode, const QString&, int, int) {
        modes.push_back(mode);
    };
    RunToEnd(run);
    run.UpdateParent();

    EXPECT_EQ(modes.front(), wmWriteTag);
    EXPECT_EQ(MutagenFrame(HostPath("a.mp3"), "TIT2"), "прежнее");
    EXPECT_EQ(MutagenFrame(HostPath("a.mp3"), "TPE1"), "Исполнитель");
    EXPECT_EQ(MutagenFrame(HostPath("b.mp3"), "TIT2"), "Без тега до записи");
    EXPECT_EQ(run.FailledProcess()->Count(), 0);

    // Our own reader sees the written values too.
    TDBTagReaderThread reread;
    reread.SetDataSet(&FDataSet);
    // The catalogue's title is spoiled first, so the expected text can only come back from the
    // file.
    db.SetTitle(b, QStringLiteral("затёрто"));
    reread.SetUpdateList({b});
    RunToEnd(reread);
    reread.UpdateParent();
    EXPECT_EQ(db.Title(b), "Без тега до записи");
}

// The second of two items is the playing one, so the test shows both that its write is enclosed in
// a pause and that the write of the other file causes no call at all.
TEST(TagRunsPlayer, WriteOfThePlayingItemsFileHoldsAHardPauseAroundIt)
{
    struct TPlayer : TKXPlayerServices {
        TDBFieldID Playing = nullptr;
        std::vector<QString> Calls;
        TDBFieldID NowPlayningID() const override { return Playing; }
        // A pause for the wrong item is recorded under a different text, so it fails the
        // comparison instead of passing as a pause.
        void DoHardPause(TDBFieldID id) override { Calls.push_back(id == Playing ? "pause" : "pause other"); }
        void DoHardUnPause() override { Calls.push_back("unpause"); }
    };
    struct TPlayingDataSet : TTestDataSet {
        // Player() is const but hands out a pointer that can be changed, which is why the member
        // is mutable.
        TKXPlayerServices* Player() const override { return &FPlayer; }
        mutable TPlayer FPlayer;
    } dataSet;
    QTemporaryDir music;
    TKXDataBase& db = dataSet.DataBase();
    TDBFieldIDList items;
    for (const char* name : {"a.mp3", "b.mp3"}) {
        ASSERT_TRUE(QFile::copy(kFixtures + "id3v23.mp3", music.filePath(name)));
        QFile::setPermissions(music.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        const TDBFieldID id = db.NewItem();
        db.RelocateItem(id, WindowsPath(music.filePath(name)));
        db.SetTitle(id, QStringLiteral("новое"));
        items.push_back(id);
    }
    dataSet.FPlayer.Playing = items[1];
    TDBTagWriteThread run;
    run.SetDataSet(&dataSet);
    run.SetUpdateList(items);
    RunToEnd(run);
    // The list must match exactly: one pair for b.mp3, in this order, and nothing for a.mp3.
    // UpdateParent is not called here because the file is written during the run itself.
    EXPECT_EQ(dataSet.FPlayer.Calls, (std::vector<QString>{"pause", "unpause"}));
    EXPECT_EQ(MutagenFrame(music.filePath("b.mp3"), "TIT2"), "новое");
}

// The edit is made in the catalogue while the run holds its buffer. Writing back must leave the
// second item alone, since the run never got to it, or the user's edit would be lost.
TEST_F(TagRuns, CancelWritesBackNothingNotReachedAndKeepsEditsMadeMeanwhile)
{
    struct TCase {
        const char* Name;
        int AbortAt; // progress position at which the user cancels
        bool FirstRead;
    };
    // Progress for a position is reported before its item is read. An abort at position 0 thus
    // leaves both items unread, while an abort at position 1 comes after the first item was read
    // and before the second.
    for (const TCase& c : {TCase{"before the first item", 0, false}, TCase{"after the first item", 1, true}}) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own data set and folder in place of the fixture's, so the first case
        // leaves nothing behind for the second.
        TTestDataSet dataSet;
        TKXDataBase& db = dataSet.DataBase();
        QTemporaryDir music;
        TDBFieldIDList items;
        for (const char* name : {"a.mp3", "b.mp3"}) {
            ASSERT_TRUE(QFile::copy(kFixtures + "id3v23.mp3", music.filePath(name)));
            const TDBFieldID id = db.NewItem();
            db.RelocateItem(id, WindowsPath(music.filePath(name)));
            db.SetTitle(id, QStringLiteral("прежнее"));
            items.push_back(id);
        }
        TDBTagReaderThread run;
        run.SetDataSet(&dataSet);
        run.SetUpdateList(items);
        run.FOnProgress = [&](TDBBaseUpdateThread* sender, TDBUpdateThreadWorkMode, const QString&, int, int cur) {
            if (cur != c.AbortAt)
                return;
            db.SetTitle(items[1], QStringLiteral("правка во время чтения"));
            // The abort is raised from inside the progress handler, so the point at which the run
            // stops does not depend on timing.
            sender->Abort();
        };
        RunToEnd(run);
        run.UpdateParent();
        // A cancelled run still delivers what it had finished: the first item takes its file's
        // title in the second case and keeps the placeholder in the first.
        if (c.FirstRead)
            EXPECT_EQ(db.Title(items[0]), MutagenFrame(music.filePath("a.mp3"), "TIT2"));
        else
            EXPECT_EQ(db.Title(items[0]), "прежнее");
        EXPECT_EQ(db.Title(items[1]), "правка во время чтения");
    }
}

TEST_F(TagRuns, DiscThatIsNotMountedIsAskedForUntilSkipAllAndItsItemsStay)
{
    TKXDataBase& db = FDataSet.DataBase();
    TDBFieldIDList items;
    for (const char* name : {"[Диск]:\\x.mp3", "[Диск]:\\y.mp3"}) {
        const TDBFieldID id = db.NewItem();
        db.RelocateItem(id, QString::fromUtf8(name));
        // Both items name the same disc, and their paths start with a disc label in place of a
        // drive letter.
        db.SetDiscSN(id, 0x5eed1234);
        db.SetTitle(id, QStringLiteral("прежнее"));
        items.push_back(id);
    }
    int questions = 0;
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void*) {
        EXPECT_EQ(reason, kxqInsertDisc);
        ++questions;
        // The first answer covers the rest of the run as well, so two items lead to a single
        // question.
        param.SkipAll = true;
    };
    TDBTagReaderThread run;
    run.SetDataSet(&FDataSet);
    run.SetUpdateList(items);
    RunToEnd(run);
    run.UpdateParent();
    EXPECT_EQ(questions, 1);
    for (TDBFieldID id : items) {
        EXPECT_EQ(db.Title(id), "прежнее");
        EXPECT_FALSE(db.BrokenLink(id)) << "an absent disc is no dead link";
    }
    // Items on a skipped disc are not counted as dead, because nothing is known about their files.
    EXPECT_EQ(run.DeadFiles()->Count(), 0);
}

TEST(TagRunsList, NeedsTheDocumentFirst)
{
    // No data set is given, so even an empty list is refused with an exception; the other tests
    // call SetDataSet first for this reason.
    TDBTagReaderThread run;
    EXPECT_THROW(run.SetUpdateList({}), EKXError);
}
