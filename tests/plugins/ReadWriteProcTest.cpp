// The read and write procedures on small MP3 files built byte by byte and tagged with the
// plug-in's own tag objects, through an in-process test host.
#include "FakeMachine.h"
#include "HostBinding.h"
#include "PlexorTestFiles.h"
#include "PlexorTestHost.h"
#include "ProcAudioFile.h"
#include "ReadTagProc.h"
#include "TagID3v1.h"
#include "TagID3v2.h"
#include "TagSettings.h"
#include "WriteTagProc.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Byte offsets, because Host.Text, Host.SetText and the text map of NewRecord all address a string
// field that way.
constexpr size_t Title = offsetof(TKXExportData, rwTitle);
constexpr size_t Artist = offsetof(TKXExportData, rwArtist);
constexpr size_t Album = offsetof(TKXExportData, rwAlbum);
constexpr size_t Comment = offsetof(TKXExportData, rwComment);
constexpr size_t Composer = offsetof(TKXExportData, rwComposer);
constexpr size_t Encoder = offsetof(TKXExportData, rwEncoder);
constexpr size_t ChannelMode = offsetof(TKXExportData, rwFileChanelMode);

// 40 frames of MPEG 1 Layer III, 128 kbit/s, 44100 Hz, stereo: 417 bytes each, about 1.04 s.
QByteArray MpegFrames()
{
    // The frame length is 144 * 128000 / 44100 = 417.96, cut to 417 because the header sets no
    // padding. With 1152 samples a frame, 40 frames last 46080 / 44100 = 1.04 s and take 16680
    // bytes.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    return frame.repeated(40);
}

// Texts are UTF-8 bytes, and an empty one means that the field is not set.
struct TTagTexts {
    QByteArray Title, Artist, Album, Encoder, Composer, Rating;
};

// Sets the given texts on a fresh tag object and saves it into the file. The assertion only leaves
// this function, so a caller goes on after a failed save, with the failure recorded.
void PutTag(TTagBase& Tag, const QByteArray& Name, const TTagTexts& Texts)
{
    const std::pair<TTagField, QByteArray> fields[] = {
        {tfTitle, Texts.Title},       {tfArtist, Texts.Artist},     {tfAlbum, Texts.Album},
        {tfEncoder, Texts.Encoder},   {tfComposer, Texts.Composer}, {tfRating, Texts.Rating},
    };
    // Fields the tag kind does not support are passed over, so one set of texts can serve both
    // ID3v1 and ID3v2.
    for (const auto& [field, value] : fields)
        if (!value.isEmpty() && Tag.Supports(field))
            Tag.SetField(field, value);
    ASSERT_TRUE(Tag.SaveTag(Name));
}

class ReadWriteProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings are process-wide and several tests replace them, so each test starts again from
        // the built-in ones.
        SetCurrentTagSettings(BuiltInTagSettings());
        // Binds the host without the full init: the tests call the procedures directly and need
        // the host for its memory.
        BindHost(Host.Handler(), &TPlexorTestHost::CallBack);
    }

    // An MP3 in the test folder with the given tags (none when the optional is empty).
    QString Mp3(const QString& FileName, const TTagTexts* V2, const TTagTexts* V1)
    {
        // The bare frames are written first, then each tag is saved into the finished file by its
        // own object. A null pointer leaves that kind out.
        const QByteArray name = Files.Write(FileName, MpegFrames());
        if (V2) {
            TTagID3v2 tag;
            PutTag(tag, name, *V2);
        }
        if (V1) {
            TTagID3v1 tag;
            PutTag(tag, name, *V1);
        }
        return Files.Path(FileName);
    }

    // Returns the record even when the result is not the expected one, so a test can inspect it or
    // pass it on to the write. The host owns it until the fixture goes.
    TKXExportData* Read(const QString& Path, int32_t Expected = prDone, const QMap<size_t, QString>& Texts = {})
    {
        TKXExportData* record = Host.NewRecord(Path, Texts);
        EXPECT_EQ(PluginReadTag(record), Expected) << Path.toStdString();
        return record;
    }

    // Puts a small JPEG picture into the file's ID3v2 tag.
    static void AddPicture(const QString& Path)
    {
        // The tag is read first because saving a fresh object would lose the texts already in the
        // file.
        TTagID3v2 tag;
        ASSERT_TRUE(tag.ReadFromFile(PackFileName(Path)));
        TTagPicture picture;
        picture.Kind = pkJPEG;
        picture.Data = QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 24);
        tag.AddPicture(picture);
        ASSERT_TRUE(tag.SaveTag(PackFileName(Path)));
    }

    // Reads the file anew with its own tag object, so the value comes from the disk and not from
    // the record. The result of the read is not checked; pass Exists to tell a missing tag from an
    // empty field.
    static QByteArray V2Field(const QString& Path, TTagField Field, bool* Exists = nullptr)
    {
        TTagID3v2 tag;
        tag.ReadFromFile(PackFileName(Path));
        if (Exists)
            *Exists = tag.Exists;
        return tag.GetField(Field);
    }

    TPlexorTestHost Host;
    TTestFolder Files;
};

TEST_F(ReadWriteProcTest, TechnicalDataAndThePreferredTag)
{
    const TTagTexts v2{"Песня", "Исполнитель", "Альбом", "LAME", "Composer", ""};
    const TTagTexts v1{"Old title", "Old artist", "", "", "", ""};
    TKXExportData* record = Read(Mp3("both.mp3", &v2, &v1));
    // The 1.04 s of audio are reported as whole seconds.
    EXPECT_EQ(double(record->rwTime), 1.0);
    EXPECT_EQ(int(record->rwBitRate), 128);
    EXPECT_EQ(int(record->rwSampleRate), 44100);
    EXPECT_EQ(Host.Text(*record, ChannelMode), "Stereo");
    // Both tags carry a title and an artist, so these values show that ID3v2 was chosen over
    // ID3v1.
    EXPECT_EQ(Host.Text(*record, Title), "Песня");
    EXPECT_EQ(Host.Text(*record, Artist), "Исполнитель");
    EXPECT_EQ(Host.Text(*record, Composer), "Composer");
    // The preferred tag brings no encoder text into the codec text.
    EXPECT_EQ(Host.Text(*record, Encoder), "MPEG, 16 bit, 2 ch");
    EXPECT_EQ(record->rwState & esNoTag, 0);
    EXPECT_TRUE(Host.StringsAreHostBlocks(*record));
}

TEST_F(ReadWriteProcTest, FallsBackToTheFirstTagInSlotOrder)
{
    // An ID3v2 tag without a title is passed over for the ID3v1 tag (slot 1), whose
    // encoder is always empty.
    const TTagTexts v2{"", "v2 artist", "", "LAME", "", ""};
    const TTagTexts v1{"v1 title", "v1 artist", "", "", "", ""};
    TKXExportData* record = Read(Mp3("empty-title.mp3", &v2, &v1));
    EXPECT_EQ(Host.Text(*record, Title), "v1 title");
    // The fallback takes the whole ID3v1 tag. "v2 artist" here would mean that fields of two tags
    // had been mixed.
    EXPECT_EQ(Host.Text(*record, Artist), "v1 artist");
    EXPECT_EQ(Host.Text(*record, Encoder), "MPEG, 16 bit, 2 ch");

    // A file whose only tag is not the preferred kind: its encoder stands in brackets.
    TTagSettings settings = BuiltInTagSettings();
    settings.PrefTagToRead[afMPEG] = tkID3v1;
    // The procedures read the current settings, so changing the local copy has no effect until it
    // is set.
    SetCurrentTagSettings(settings);
    const TTagTexts only{"Title", "", "", "LAME3.100", "", ""};
    record = Read(Mp3("v2-only.mp3", &only, nullptr));
    EXPECT_EQ(Host.Text(*record, Title), "Title");
    EXPECT_EQ(Host.Text(*record, Encoder), "MPEG (LAME3.100), 16 bit, 2 ch");
}

TEST_F(ReadWriteProcTest, EmptyTagValuesNeverClearTheRecord)
{
    // The record is filled with old values first: the tag's one text, the title, replaces "Old",
    // while the album and comment it lacks must survive.
    const QMap<size_t, QString> kept{{Album, "Kept album"}, {Comment, "Kept comment"}, {Title, "Old"}};
    const TTagTexts v2{"New", "", "", "", "", ""};
    TKXExportData* record = Read(Mp3("partial.mp3", &v2, nullptr), prDone, kept);
    EXPECT_EQ(Host.Text(*record, Title), "New");
    EXPECT_EQ(Host.Text(*record, Album), "Kept album");
    EXPECT_EQ(Host.Text(*record, Comment), "Kept comment");

    // Without any tag the state keeps "without tag", no text changes, the codec text is set.
    record = Read(Mp3("bare.mp3", nullptr, nullptr), prDone, kept);
    EXPECT_NE(record->rwState & esNoTag, 0);
    EXPECT_EQ(Host.Text(*record, Title), "Old");
    EXPECT_EQ(Host.Text(*record, Encoder), "MPEG, 16 bit, 2 ch");
}

TEST_F(ReadWriteProcTest, RatingOnlyOnTheFirstReading)
{
    const TTagTexts v2{"Rated", "", "", "", "", "204"};
    const QString path = Mp3("rated.mp3", &v2, nullptr);
    // Built directly and not through Read, because the rating and the flags have to be set before
    // the call. NewRecord zeroes the flags, so this one is not a first reading and keeps 51
    // although the tag says 204.
    TKXExportData* later = Host.NewRecord(path);
    later->rwRate = 51;
    ASSERT_EQ(PluginReadTag(later), prDone);
    EXPECT_EQ(later->rwRate, 51);
    TKXExportData* first = Host.NewRecord(path);
    first->rwOperationFlags = ofFirstReading;
    ASSERT_EQ(PluginReadTag(first), prDone);
    EXPECT_EQ(first->rwRate, 204);
}

TEST_F(ReadWriteProcTest, PictureInTheTagOrBesideTheFile)
{
    const TTagTexts v2{"Cover", "", "", "", "", ""};
    const QString plain = Mp3("plain.mp3", &v2, nullptr);
    // Must run before folder.JPG is written, since that file changes the answer for every MP3 in
    // this folder.
    EXPECT_EQ(Read(plain)->rwState & esHasPicture, 0);

    const QString withPicture = Mp3("picture.mp3", &v2, nullptr);
    AddPicture(withPicture);
    EXPECT_NE(Read(withPicture)->rwState & esHasPicture, 0);

    // The content is no real picture, so the name beside the MP3 is enough, with the extension in
    // capitals too.
    Files.Write(QStringLiteral("folder.JPG"), "jpeg");
    EXPECT_NE(Read(plain)->rwState & esHasPicture, 0);
}

// The fullest file goes first, so that a title, album, composer or picture left in the shared
// objects would show in the two poorer files read after it.
TEST_F(ReadWriteProcTest, EachReadFindsOnlyItsOwnFile)
{
    // A thread's reads share their audio file objects: nothing of one file may reach the next.
    const TTagTexts v2{"Первая", "Исполнитель", "Альбом", "LAME", "Composer", ""};
    const TTagTexts v1{"Old title", "Old artist", "Old album", "", "", ""};
    const QString full = Mp3("full.mp3", &v2, &v1);
    AddPicture(full);
    const TTagTexts onlyV1{"Только v1", "", "", "", "", ""};
    const QString bare = Mp3("bare.mp3", nullptr, nullptr);
    const QString v1Only = Mp3("v1.mp3", nullptr, &onlyV1);

    EXPECT_NE(Read(full)->rwState & esHasPicture, 0);
    TKXExportData* record = Read(bare);
    EXPECT_EQ(Host.Text(*record, Title), "");
    EXPECT_EQ(Host.Text(*record, Album), "");
    EXPECT_NE(record->rwState & esNoTag, 0);
    EXPECT_EQ(record->rwState & esHasPicture, 0);
    record = Read(v1Only);
    EXPECT_EQ(Host.Text(*record, Title), "Только v1");
    EXPECT_EQ(Host.Text(*record, Artist), "");
    EXPECT_EQ(Host.Text(*record, Composer), "");
    EXPECT_EQ(record->rwState & esHasPicture, 0);
}

TEST_F(ReadWriteProcTest, AReadWithinAReadKeepsTheTextsOfBoth)
{
    // The host reads another file while it gives the first read a block: the texts each read
    // decodes stay its own.
    const TTagTexts outerTexts{"Внешняя песня", "Первый исполнитель", "Первый альбом", "LAME", "", ""};
    // The inner album is longer than the outer one, so a text buffer shared by both reads would
    // have to grow while the outer read still uses it.
    const TTagTexts innerTexts{"Inner", "Второй", "Другой альбом с длинным названием, чтобы места не хватило", "", "", ""};
    const QString outer = Mp3("outer.mp3", &outerTexts, nullptr);
    const QString inner = Mp3("inner.mp3", &innerTexts, nullptr);
    TKXExportData* innerRecord = nullptr;
    // The first block is for the channel mode, the second for the first text of the tag.
    Host.OnAllocMem = [&] { Host.OnAllocMem = [&] { innerRecord = Read(inner); }; };
    // The inner read runs inside this call, at its second request for memory. The host clears the
    // hook before running it, so the inner read's own requests do not start it again, and its
    // recursive lock lets the same thread come back in.
    TKXExportData* outerRecord = Read(outer);
    // Proves that the hook ran; without it the loop below would have no inner record to check.
    ASSERT_NE(innerRecord, nullptr);
    for (const auto& [record, texts] : {std::pair{outerRecord, outerTexts}, std::pair{innerRecord, innerTexts}}) {
        EXPECT_EQ(Host.Text(*record, Title), QString::fromUtf8(texts.Title));
        EXPECT_EQ(Host.Text(*record, Artist), QString::fromUtf8(texts.Artist));
        EXPECT_EQ(Host.Text(*record, Album), QString::fromUtf8(texts.Album));
        EXPECT_TRUE(Host.Text(*record, Encoder).startsWith(QStringLiteral("MPEG"))) << Host.Text(*record, Encoder).toStdString();
    }
}

TEST_F(ReadWriteProcTest, FilesThatCannotBeReadFail)
{
    QDir(Files.Path({})).mkdir(QStringLiteral("folder.mp3"));
    Files.Write(QStringLiteral("empty.mp3"), {});
    Files.Write(QStringLiteral("text.mp3"), QByteArray("not audio at all\n").repeated(300));
    // Real MPEG frames under a foreign extension, and below under none: good content alone does
    // not make a file readable.
    Files.Write(QStringLiteral("notes.txt"), MpegFrames());
    Files.Write(QStringLiteral("noextension"), MpegFrames());
    const QString cases[] = {"vanished.mp3", "folder.mp3", "empty.mp3", "text.mp3", "notes.txt", "noextension"};
    for (const QString& name : cases) {
        const QString path = Files.Path(name);
        // Contents gives empty bytes for a missing file or a folder, so for those two the later
        // comparison says little and the other checks carry the case.
        const QByteArray before = TTestFolder::Contents(PackFileName(path));
        TKXExportData* record = Read(path, prFailed, {{Title, "Title"}});
        EXPECT_EQ(Host.Text(*record, Title), "Title") << name.toStdString();
        // The record of the failed read is used for the write, which must refuse the file too and
        // leave no "~" copy beside it.
        EXPECT_EQ(PluginWriteTag(record), prFailed) << name.toStdString();
        EXPECT_EQ(TTestFolder::Contents(PackFileName(path)), before) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + '~')) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Files.Path("vanished.mp3")));
    EXPECT_EQ(PluginReadTag(nullptr), prFailed);
    EXPECT_EQ(PluginWriteTag(nullptr), prFailed);
}

// A file nobody may change, not even its owner: the nearest thing here to a file that another
// program holds locked. Needs chattr and the right to set the flag (root on ext4, say).
bool SetImmutable(const QString& Path, bool On)
{
    // QProcess::execute returns a negative value when the program cannot be started, so a missing
    // chattr counts as a failure and the test is skipped.
    return QProcess::execute(QStringLiteral("chattr"), {On ? QStringLiteral("+i") : QStringLiteral("-i"), Path}) == 0;
}

TEST_F(ReadWriteProcTest, LockedFileFailsToWriteAndStaysWhole)
{
    const TTagTexts v2{"Locked", "", "", "", "", ""};
    const QString path = Mp3("locked.mp3", &v2, nullptr);
    if (!SetImmutable(path, true))
        GTEST_SKIP() << "files cannot be made immutable here";
    const QByteArray before = TTestFolder::Contents(PackFileName(path));
    TKXExportData* record = Read(path);
    Host.SetText(*record, Title, QStringLiteral("Changed"));
    // The new tag no longer fits the old one, so the file would be rebuilt through a copy.
    Host.SetText(*record, offsetof(TKXExportData, rwLirics), QString(5000, QLatin1Char('x')));
    // The result is kept and checked later, because the flag must come off first: a file still
    // immutable could not be deleted with the temporary folder.
    const int32_t result = PluginWriteTag(record);
    SetImmutable(path, false);
    EXPECT_EQ(result, prFailed);
    EXPECT_EQ(TTestFolder::Contents(PackFileName(path)), before);
    EXPECT_FALSE(QFileInfo::exists(path + '~'));
}

TEST_F(ReadWriteProcTest, ProgramPathsInWindowsFormReachTheFile)
{
    const TTagTexts v2{"Title", "", "", "", "", ""};
    const QString path = Mp3("windows.mp3", &v2, nullptr);
    // "/tmp/x/windows.mp3" becomes "Z:\tmp\x\windows.mp3".
    const QString windowsPath = QStringLiteral("Z:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    TKXExportData* record = Read(windowsPath);
    EXPECT_EQ(Host.Text(*record, Title), "Title");
    QString mixed = windowsPath; // "/" before the name: not the plain name a run's guess takes
    mixed[mixed.lastIndexOf(QLatin1Char('\\'))] = QLatin1Char('/');
    EXPECT_EQ(Host.Text(*Read(mixed), Title), "Title");
    Host.SetText(*record, Title, QStringLiteral("Written"));
    ASSERT_EQ(PluginWriteTag(record), prDone);
    EXPECT_EQ(V2Field(path, tfTitle), QByteArray("Written"));
    // On Linux the backslash form is a legal file name in the current folder, so an unconverted
    // path would leave a stray file there.
    EXPECT_FALSE(QFileInfo::exists(windowsPath));
}

TEST_F(ReadWriteProcTest, ReadsFollowTheDriveTableAndFindFoldersWithoutCase)
{
    TFakeMachine machine;
    TDriveTable table(machine.Environment, machine.Hive);
    // The current table is a process-wide pointer to this local object. The guard below is
    // declared after the table and so destroyed before it, which resets the pointer even when an
    // assertion ends the test early.
    TDriveTable::SetCurrent(&table);
    struct TRestore {
        ~TRestore() { TDriveTable::SetCurrent(nullptr); }
    } restore;
    // Creates the folders, writes the frames and tags them. The title tells which of the files
    // with the same name was reached.
    const auto put = [](const QString& path, const QByteArray& title) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MpegFrames());
        file.close();
        TTagID3v2 tag;
        PutTag(tag, PackFileName(path), TTagTexts{title, "", "", "", "", ""});
    };
    const QString moved = machine.Root + QStringLiteral("/media/user/STICK1");
    put(machine.Stick + QStringLiteral("/Music/a.mp3"), "На флешке");
    put(machine.Stick + QStringLiteral("/Music/b.mp3"), "Вторая");
    put(moved + QStringLiteral("/Music/a.mp3"), "Перемонтирована");

    // A folder named in another letter case is found, for the file after it too.
    EXPECT_EQ(Host.Text(*Read(QStringLiteral("D:\\MUSIC\\a.mp3")), Title), "На флешке");
    EXPECT_EQ(Host.Text(*Read(QStringLiteral("D:\\MUSIC\\b.mp3")), Title), "Вторая");
    EXPECT_EQ(Host.Text(*Read(QStringLiteral("d:\\Music\\a.mp3")), Title), "На флешке");
    // The same stick mounted elsewhere keeps D:, and the next read of the thread sees it.
    machine.SetMounts({QStringLiteral("/dev/sdb1 %1 vfat rw 0 0").arg(moved), machine.DiscLine()});
    // The table takes up the new mounts through this call, after which D: leads to the second
    // folder.
    table.Rescan();
    EXPECT_EQ(Host.Text(*Read(QStringLiteral("d:\\Music\\a.mp3")), Title), "Перемонтирована");
    // Both copies of a.mp3 still exist on disk. The read must fail because no mount stands behind
    // D: any more, and a remembered path must not serve it.
    machine.SetMounts({machine.DiscLine()});
    table.Rescan();
    Read(QStringLiteral("d:\\Music\\a.mp3"), prFailed);
}

TEST_F(ReadWriteProcTest, CallsOnSeveralThreadsAtOnce)
{
    // The host runs reads and writes on several workers at once, each with its own record.
    std::vector<QString> paths;
    for (int i = 0; i < 4; ++i) {
        const TTagTexts v2{QByteArray::number(i), "", "", "", "", ""};
        paths.push_back(Mp3(QStringLiteral("thread%1.mp3").arg(i), &v2, nullptr));
    }
    std::vector<TKXExportData*> records;
    // Gives 40 records in which record r belongs to path r % 4. The last check uses this, as the
    // title of each file is its number.
    for (int round = 0; round < 10; ++round)
        for (const QString& path : paths)
            records.push_back(Host.NewRecord(path));
    std::atomic<int> failures = 0;
    std::vector<std::thread> workers;
    // Worker w takes every fourth record from w on, for example 1, 5, 9 up to 37 for w = 1. Each
    // file therefore stays with one thread, and no two workers write the same file.
    for (size_t w = 0; w < paths.size(); ++w)
        workers.emplace_back([&, w] {
            for (size_t r = w; r < records.size(); r += paths.size())
                if (PluginReadTag(records[r]) != prDone || (r % 3 == 0 && PluginWriteTag(records[r]) != prDone))
                    ++failures;
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(failures, 0);
    for (size_t r = 0; r < records.size(); ++r)
        EXPECT_EQ(Host.Text(*records[r], Title), QString::number(r % paths.size()));
}

TEST_F(ReadWriteProcTest, RefusedHostMemoryLeavesFieldsAsTheyWere)
{
    const TTagTexts v2{"Title", "Artist", "", "", "", ""};
    // Affects only requests for memory that come from the plug-in. NewRecord takes its blocks
    // directly and can still fill the record.
    Host.RefuseMemory = true;
    TKXExportData* record = Read(Mp3("refused.mp3", &v2, nullptr), prDone, {{Title, "Old"}});
    EXPECT_EQ(Host.Text(*record, Title), "Old");
    EXPECT_EQ(Host.Text(*record, Encoder), "");
    // Numbers lie in the record itself and need no host memory, so they arrive although the texts
    // could not be replaced.
    EXPECT_EQ(int(record->rwBitRate), 128);
    EXPECT_TRUE(Host.StringsAreHostBlocks(*record));
}

TEST_F(ReadWriteProcTest, WritesTheRecordIntoTheSelectedTag)
{
    const TTagTexts v2{"Old title", "Old artist", "Old album", "", "Old composer", ""};
    const TTagTexts v1{"Old title", "Old artist", "", "", "", ""};
    const QString path = Mp3("write.mp3", &v2, &v1);
    // Starting from a read fills the record with the file's own values, so the untouched artist is
    // written back as it was.
    TKXExportData* record = Read(path);
    Host.SetText(*record, Title, QStringLiteral("Новое название"));
    Host.SetText(*record, Album, QString());    // an empty record field clears the tag field
    Host.SetText(*record, Composer, QString());
    // Numbers in the record are stored in the tag as decimal text, so 120 is expected back as
    // "120".
    record->rwBPM = 120;
    record->rwRate = 153;
    ASSERT_EQ(PluginWriteTag(record), prDone);

    EXPECT_EQ(V2Field(path, tfTitle), QByteArray("Новое название"));
    EXPECT_EQ(V2Field(path, tfArtist), QByteArray("Old artist"));
    EXPECT_EQ(V2Field(path, tfAlbum), QByteArray());
    EXPECT_EQ(V2Field(path, tfComposer), QByteArray());
    EXPECT_EQ(V2Field(path, tfBPM), QByteArray("120"));
    EXPECT_EQ(V2Field(path, tfRating), QByteArray("153"));
    // The built-in settings leave the unselected ID3v1 tag alone.
    TTagID3v1 id3v1;
    ASSERT_TRUE(id3v1.ReadFromFile(PackFileName(path)));
    EXPECT_TRUE(id3v1.Exists);
    EXPECT_EQ(id3v1.GetField(tfTitle), QByteArray("Old title"));
    // The audio is still where it was: the file reads as before.
    TKXExportData* again = Read(path);
    EXPECT_EQ(Host.Text(*again, Title), "Новое название");
    EXPECT_EQ(double(again->rwTime), 1.0);
}

TEST_F(ReadWriteProcTest, NeedDelTagRemovesTheUnselectedKinds)
{
    TTagSettings settings = BuiltInTagSettings();
    settings.NeedDelTag = true;
    SetCurrentTagSettings(settings);
    const TTagTexts v1{"v1", "", "", "", "", ""};
    const QString path = Mp3("remove.mp3", nullptr, &v1);
    TKXExportData* record = Read(path);
    // The read took the title from ID3v1. The write stores it in a new ID3v2 tag and removes the
    // ID3v1 tag in the same call.
    ASSERT_EQ(PluginWriteTag(record), prDone);
    TTagID3v1 id3v1;
    id3v1.ReadFromFile(PackFileName(path));
    EXPECT_FALSE(id3v1.Exists);
    EXPECT_EQ(V2Field(path, tfTitle), QByteArray("v1"));

    // Nothing selected for writing and nothing to keep: the file ends up without tags.
    settings.TagToWrite[afMPEG] = 0;
    SetCurrentTagSettings(settings);
    ASSERT_EQ(PluginWriteTag(record), prDone);
    // Starts as true, so the check can pass only if V2Field really reported a missing tag.
    bool exists = true;
    V2Field(path, tfTitle, &exists);
    EXPECT_FALSE(exists);
    // Removing the tags must give back the original 16680 bytes, with nothing left before or after
    // the audio.
    EXPECT_EQ(TTestFolder::Contents(PackFileName(path)), MpegFrames());
}

TEST_F(ReadWriteProcTest, ReadOnlyFileKeepsItsModeAndChosenTime)
{
    const TTagTexts v2{"Old", "", "", "", "", ""};
    const QString path = Mp3("readonly.mp3", &v2, nullptr);
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);
    // Both rounds use the same file, so its time is set back by 30 days in each of them.
    for (const bool keepTime : {true, false}) {
        TTagSettings settings = BuiltInTagSettings();
        settings.SaveOriginalWriteTime = keepTime;
        SetCurrentTagSettings(settings);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        TKXExportData* record = Read(path);
        // Each round has its own title, so the last check cannot pass on what the round before
        // wrote.
        Host.SetText(*record, Title, keepTime ? QStringLiteral("Kept time") : QStringLiteral("New time"));
        ASSERT_EQ(PluginWriteTag(record), prDone);
        const QFileInfo info(path);
        // The write has to succeed on a file of mode 0444 and still leave the owner without the
        // write permission.
        EXPECT_EQ(info.permissions() & (QFile::WriteOwner | QFile::ReadOwner), QFile::ReadOwner);
        const qint64 age = info.lastModified().secsTo(QDateTime::currentDateTimeUtc());
        // Compared in whole seconds, so lost fractions do not matter. In the other round the age
        // must be under 60 s, far from the 30 days set before.
        if (keepTime)
            EXPECT_EQ(info.lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        else
            EXPECT_LT(age, 60);
        EXPECT_EQ(V2Field(path, tfTitle), keepTime ? QByteArray("Kept time") : QByteArray("New time"));
    }
}

} // namespace

// The cases cover an absolute path, a file directly in the root, whose folder stays "/", and a
// relative path, which is completed from the current folder.
TEST(ProcAudioFile, FolderOfAHostPath)
{
    const struct {
        QString Path, Folder;
    } cases[] = {
        {QStringLiteral("/музыка/альбом/01.mp3"), QStringLiteral("/музыка/альбом")},
        {QStringLiteral("/01.mp3"), QStringLiteral("/")},
        {QStringLiteral("альбом/01.mp3"), QDir::currentPath() + QStringLiteral("/альбом")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderOfHostPath(c.Path), c.Folder) << c.Path.toStdString();
}
