/*
 * Runs the AIMP driver against a separate peer process that logs the messages it receives as lines
 * of text; a test calls the driver and then compares those lines. The order of preparation
 * matters: the plug-in file goes into the peer's folder, the test waits for the peer's window, and
 * only then is the driver made and asked for the player's path. Records, file names and chunks are
 * checked on plain bytes with no process at all. The plug-in tests work in temporary folders, with
 * version numbers from a map, scripted answers to questions and a launcher that records starts.
 */
#include "FakeDesktop.h"
#include "PlayerPeerProcess.h"
#include "ScriptedQuestions.h"

#include "catalogue/KXDataBase.h"
#include "platform/DriveTable.h"
#include "platform/Registry.h"
#include "players/AIMPHelperFileRecord.h"
#include "players/AIMPPlayer.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace {

// No bounds are checked, so the caller has to know that four bytes follow the offset. Reading as
// little-endian keeps the expected numbers the same whatever the host's byte order.
int32_t Int32At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<int32_t>(bytes.constData() + offset);
}

// The parent folders are created first because opening a file for writing does not create them. A
// failed ASSERT leaves only this helper, not the test that called it, so a test goes on after the
// failure is recorded.
void MakeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Versions of program files by path, as a version reader would find them.
struct TVersions
{
    std::map<QString, QString> ByPath;
    // The reader keeps a pointer to this object and looks the path up at each call. The object
    // must therefore outlive the driver that holds the reader, while entries added later are still
    // found. A path that is not in the map counts as a file without version information.
    TAIMPPlayer::TVersionReader Reader()
    {
        return [this](const QString& path) -> std::optional<TFileVersionInfo> {
            const auto found = ByPath.find(path);
            if (found == ByPath.end())
                return std::nullopt;
            return TFileVersionInfo{found->second, found->second, QStringLiteral("AIMP DevTeam"), QString()};
        };
    }
};

// A stand-in AIMP with the program's plug-in in its folder, and a driver bound to it.
class AIMPPlayerTest : public ::testing::Test
{
protected:
    // The settings are NAME=value strings handed to the peer at its start, so a derived fixture
    // changes the peer's behaviour through its constructor; by the time SetUp runs it is too late.
    explicit AIMPPlayerTest(QStringList settings = {}) : Peer(QStringLiteral(KORVEX_AIMP_PEER), settings) {}
    void SetUp() override
    {
        MakeFile(Peer.Folder() + QStringLiteral("/plugins/aimptokx.dll"));
        // Waits for the helper's own window class. Waiting for just the player's window could let
        // a test begin before the helper can receive anything.
        ASSERT_TRUE(Peer.WaitUntilListening(TAIMPPlayer::HelperClassName()));
        Aimp = std::make_unique<TAIMPPlayer>(Program.path());
        ASSERT_TRUE(Aimp->CanUsePlaer()); // the path taken from the running player
        ASSERT_TRUE(Aimp->Ready());
    }
    // The item goes into the fixture's catalogue, so the returned ID is valid only together with
    // DataBase. No file is created on disk for it.
    TDBFieldID AddItem(const QString& path)
    {
        TKXMultiQueryParam query;
        return DataBase.AddFile(path, query);
    }

    // Members are destroyed from the last to the first: the driver goes before the peer it talks
    // to and before the folder it was given, so its destructor still finds both.
    QTemporaryDir Program;
    TPlayerPeerProcess Peer;
    std::unique_ptr<TAIMPPlayer> Aimp;
    TKXDataBase DataBase;
};

// Starts the peer as a player that shows a list of its own, not the one this program filled.
class AIMPForeignListTest : public AIMPPlayerTest
{
protected:
    AIMPForeignListTest() : AIMPPlayerTest({QStringLiteral("KX_PEER_OWN_LIST=0")}) {}
};

// Starts the peer so that it ends itself while a transfer is still running.
class AIMPGoneMidTransferTest : public AIMPPlayerTest
{
protected:
    AIMPGoneMidTransferTest() : AIMPPlayerTest({QStringLiteral("KX_PEER_DIE_AFTER_CHUNKS=2")}) {}
};

} // namespace

TEST(AIMPHelperFileRecordTest, AnItemCarriesItsNumbersAtTheirOffsetsAndSixTextsWithTwoNulsEach)
{
    TAIMPHelperFileRecord info;
    info.BitRate = 320;
    info.DurationMs = 215700;
    info.FileSize = 8123;
    info.Mark = 4;
    info.SampleRate = 44100;
    info.TrackNumber = 7;
    info.Album = QStringLiteral("Группа крови");
    info.Artist = QStringLiteral("Кино");
    info.Date = QStringLiteral("1988");
    info.FileName = QStringLiteral("C:\\Музыка\\07.mp3");
    // An empty text still takes part in the layout: its length field holds 0 and its two NULs are
    // written, so the title starts four bytes after the genre does.
    info.Genre = QString();
    info.Title = QStringLiteral("Звезда");
    const QByteArray item = FillAIMPFileInfo(info);

    // The lengths add up to 42 characters. Six texts with two NULs each add 12, which makes 54
    // characters of two bytes, so the whole item is 88 + 108 = 196 bytes.
    const int characters = 12 + 4 + 4 + 16 + 0 + 6;
    ASSERT_EQ(item.size(), 88 + 2 * (characters + 12));
    // The fields at 40 to 60 are text lengths in characters, not bytes and without the NULs, in
    // the same order as the texts that follow the header. The test sets nothing for offsets 4, 12,
    // 24, 64 and 84, so those values come from the record's defaults or from the packing itself.
    const struct { int Offset; int32_t Value; } numbers[] = {
        {0, 88}, {4, -1}, {8, 320}, {12, 2}, {16, 215700}, {20, 8123}, {24, 0}, {28, 4}, {32, 44100}, {36, 7},
        {40, 12}, {44, 4}, {48, 4}, {52, 16}, {56, 0}, {60, 6}, {64, 0}, {84, 0},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(Int32At(item, n.Offset), n.Value) << n.Offset;
    // Album first, then artist: each text ends in two NUL characters.
    EXPECT_EQ(CopyDataTextOf(item.mid(88)), info.Album);
    // The album's 12 characters take 24 bytes after the header of 88, so its NULs lie at 112 to
    // 115 and the artist starts at 116.
    EXPECT_EQ(item.mid(88 + 24, 4), QByteArray(4, '\0'));
    EXPECT_EQ(CopyDataTextOf(item.mid(88 + 28)), info.Artist);
    EXPECT_EQ(item.right(4), QByteArray(4, '\0'));
}

TEST(AIMPHelperFileRecordTest, AVirtualCueTrackIsNamedByItsSourceFileAColonAndItsNumber)
{
    // The last path part is dropped when it ends in .cuepart, in either case of letters, and its
    // base name is put behind the containing file after a colon. Other paths pass unchanged, even
    // when their name is just a number.
    const struct { QString AbsPath; QString Sent; } cases[] = {
        {QStringLiteral("C:\\Музыка\\Кино.flac\\03.cuepart"), QStringLiteral("C:\\Музыка\\Кино.flac:03")},
        {QStringLiteral("D:\\Альбом.ape\\12.CUEPART"), QStringLiteral("D:\\Альбом.ape:12")},
        {QStringLiteral("C:\\Музыка\\03.mp3"), QStringLiteral("C:\\Музыка\\03.mp3")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIMPFileNameOf(c.AbsPath), c.Sent) << c.AbsPath.toStdString();
}

TEST(AIMPHelperFileRecordTest, TheItemsValuesComeFromTheCatalogue)
{
    TKXDataBase dataBase;
    TKXMultiQueryParam query;
    const TDBFieldID id = dataBase.AddFile(QStringLiteral("C:\\Музыка\\Кино\\01 Звезда.mp3"), query);
    dataBase.SetBitRate(id, 256);
    // The catalogue holds seconds and the record whole milliseconds: 215.79 has to arrive as
    // exactly 215790.
    dataBase.SetDuration(id, 215.79);
    dataBase.SetRate(id, 255);
    dataBase.SetSampleRate(id, 48000);
    dataBase.SetTitle(id, QStringLiteral("Звезда"));
    // Only a plain number becomes a track number. "7/12" gives 0 and not 7, the same as an empty
    // text.
    const struct { QString Track; int32_t Number; } tracks[] = {{QStringLiteral("7"), 7}, {QStringLiteral("7/12"), 0}, {QString(), 0}};
    // The same item is used for each round with only its track changed, so the other values must
    // come out equal every time.
    for (const auto& t : tracks) {
        dataBase.SetTrack(id, t.Track);
        const TAIMPHelperFileRecord info = AIMPFileInfoOf(dataBase, id);
        EXPECT_EQ(info.TrackNumber, t.Number) << t.Track.toStdString();
        EXPECT_EQ(info.DurationMs, 215790);
        EXPECT_EQ(info.Mark, 5);
        EXPECT_EQ(info.BitRate, 256);
        EXPECT_EQ(info.SampleRate, 48000);
        EXPECT_EQ(info.Title, QStringLiteral("Звезда"));
        EXPECT_EQ(info.FileName, QStringLiteral("C:\\Музыка\\Кино\\01 Звезда.mp3"));
    }
}

TEST(AIMPHelperFileRecordTest, ChunksEndInAZeroSizeAndALargeItemGetsAChunkOfItsOwn)
{
    std::vector<QByteArray> chunks;
    // The callback's result tells the writer whether the chunk was delivered; here it stores a
    // copy and accepts each one. The last argument is the capacity in bytes.
    TAIMPChunkWriter writer([&chunks](const QByteArray& chunk) { chunks.push_back(chunk); return true; }, 300);
    const QByteArray small(100, 's'), large(500, 'L');
    // Each small item takes 4 + 100 bytes. The large one needs 504 and could never fit into 300,
    // so the writer first sends what it holds and then lets this one chunk exceed the capacity.
    // The small item after it starts a new chunk, which only Finish sends.
    for (const QByteArray& item : {small, small, small, large, small})
        ASSERT_TRUE(writer.Add(item));
    ASSERT_TRUE(writer.Finish());

    // Two small items fill 208 bytes; a third would reach the capacity of 300.
    std::vector<std::vector<int32_t>> sizes;
    for (const QByteArray& chunk : chunks) {
        std::vector<int32_t> inChunk;
        qsizetype offset = 0;
        // Walks the chunk as a receiver would: read a size, step over 4 + size bytes, read the
        // next size, and stop at 0. Without the closing 0 the walk would run past the end of the
        // data.
        for (int32_t size = Int32At(chunk, 0); size != 0; size = Int32At(chunk, offset)) {
            inChunk.push_back(size);
            offset += 4 + size;
        }
        EXPECT_EQ(offset + 4, chunk.size()); // the closing 0 is the last thing and counted
        sizes.push_back(inChunk);
    }
    EXPECT_EQ(sizes, (std::vector<std::vector<int32_t>>{{100, 100}, {100}, {500}, {100}}));

    int sent = 0;
    // With a capacity of 150 the first item of 104 bytes is only stored, so Add succeeds though
    // nobody is listening. The second item forces the first chunk out and the refusal shows. From
    // then on the writer stays failed and does not call back again, hence one attempt in total.
    TAIMPChunkWriter gone([&sent](const QByteArray&) { ++sent; return false; }, 150);
    EXPECT_TRUE(gone.Add(small));
    EXPECT_FALSE(gone.Add(small)); // the first chunk found nobody
    EXPECT_FALSE(gone.Add(small));
    EXPECT_FALSE(gone.Finish());
    EXPECT_EQ(sent, 1);
}

TEST_F(AIMPPlayerTest, AListLargerThanOneChunkArrivesInSeveralChunksOfOneTransfer)
{
    TDBFieldIDList items;
    // 34 characters repeated 28 times are 952. With folder, number and extension each file name
    // has 971 characters, or 1942 bytes, so 2000 names alone come to about 3.9 MB and cannot
    // travel in one small chunk.
    const QString longName = QStringLiteral("Очень длинное название композиции ").repeated(28);
    for (int i = 0; i < 2000; ++i)
        items.push_back(AddItem(QStringLiteral("C:\\Музыка\\%1 %2.mp3").arg(i, 4, 10, QChar(u'0')).arg(longName)));
    Aimp->frEnqueueFiles(DataBase, items);

    const QStringList helper = Peer.LinesStartingWith(QStringLiteral("helper"));
    ASSERT_FALSE(helper.isEmpty());
    // The first helper line of the whole log is the start of the transfer, so the calls made in
    // SetUp must have sent the helper nothing.
    EXPECT_EQ(helper.first(), QStringLiteral("helper send 1025 0 2"));
    EXPECT_EQ(helper.last(), QStringLiteral("helper send 1025 7 3")); // ended under its id
    const QStringList chunks = Peer.LinesStartingWith(QStringLiteral("chunk"));
    EXPECT_GE(chunks.size(), 2);
    // Comparing the filtered count with the full count demands that every chunk was complete; the
    // same comparison below demands that every chunk carried the transfer's id.
    EXPECT_EQ(chunks.filter(QStringLiteral("whole=1")).size(), chunks.size());
    EXPECT_EQ(helper.filter(QStringLiteral("transfer=7")).size(), chunks.size());
    EXPECT_EQ(Peer.LinesStartingWith(QStringLiteral("transfer ended")), QStringList{QStringLiteral("transfer ended items=2000")});
    EXPECT_EQ(Aimp->PlayListItemsCount(), 2000);
}

TEST_F(AIMPPlayerTest, ThePlayersListIsTheProgramsAndItsNowPlayingFileIsRead)
{
    const QString names[] = {QStringLiteral("C:\\Музыка\\01 Звезда.mp3"), QStringLiteral("C:\\Музыка\\東京 — ночь.mp3"),
                             QStringLiteral("C:\\Музыка\\нет на диске.mp3")};
    // The driver reports a playing file only if it exists, so the first two are created where the
    // drive table maps their drive paths. The third is left out on purpose.
    MakeFile(TDriveTable::Current().ToHostPath(names[0]));
    MakeFile(TDriveTable::Current().ToHostPath(names[1]));
    TDBFieldIDList items;
    for (const QString& name : names)
        items.push_back(AddItem(name));
    // A rate of 200 is expected as mark 3, which fits 200 * 5 / 255 = 3.9 with the fraction
    // dropped. The other two items have no rate, so one line with this mark is right.
    DataBase.SetRate(items[1], 200);
    Aimp->frEnqueueFiles(DataBase, items);
    EXPECT_EQ(Peer.LinesStartingWith(QStringLiteral("item")).filter(QStringLiteral("mark=3")).size(), 1);

    Aimp->Play(1);
    EXPECT_EQ(Aimp->PlayState(), psPlay);
    EXPECT_EQ(Aimp->NowPlayningIndex(), 1);
    EXPECT_EQ(Aimp->PlayningFileName(), names[1]); // characters of no code page come back whole
    Aimp->Play(2);
    EXPECT_TRUE(Aimp->PlayningFileName().isEmpty()); // the file is not there

    Aimp->Pause();
    EXPECT_EQ(Aimp->PlayState(), psPause);
    // The log only grows, so the number of lines so far is kept to look at just those that the
    // next call adds.
    const int before = int(Peer.Lines().size());
    // A negative index selects no item. The two commands must come in this order, first to the
    // player's window and then to the helper's.
    Aimp->Play(-1);
    const QStringList played = Peer.Lines().mid(before).filter(QStringLiteral(" 273 "));
    EXPECT_EQ(played, (QStringList{QStringLiteral("player send 273 40047 0"), QStringLiteral("helper send 273 40045 0")}));

    Aimp->SetVolume(77); // the rest of the commands go to the player's window
    EXPECT_EQ(Aimp->Volume(), 77);
    EXPECT_EQ(Aimp->MaxVolume(), 255);
    Aimp->ClearPlayList();
    // With a helper present, clearing the list goes to its window and not to the player's.
    EXPECT_EQ(Peer.LinesStartingWith(QStringLiteral("helper send 1024 0 101")).size(), 1);
    EXPECT_EQ(Aimp->PlayListItemsCount(), 0);
}

TEST_F(AIMPForeignListTest, APlayListOfAIMPsOwnHasNoIndexOfTheProgramsList)
{
    // The largest 32-bit int stands for "not in our list". It can't be mistaken for a real
    // position, and code that tests only for negative values will not catch it.
    EXPECT_EQ(Aimp->NowPlayningIndex(), 2147483647);
    // The driver must find out whose list is showing before it asks for a position, so this
    // request is not sent at all.
    EXPECT_TRUE(Peer.LinesStartingWith(QStringLiteral("helper send 1024 0 125")).isEmpty());
}

TEST_F(AIMPGoneMidTransferTest, APlayerGoneMidTransferEndsItWithoutWaitingOrFailing)
{
    TDBFieldIDList items;
    // 12 characters repeated 150 times give names of more than 3600 bytes; 3000 of them make well
    // over 10 MB, enough for the transfer to be still running when the peer ends.
    const QString longName = QStringLiteral("Длинное имя ").repeated(150);
    for (int i = 0; i < 3000; ++i)
        items.push_back(AddItem(QStringLiteral("C:\\Музыка\\%1 %2.mp3").arg(i).arg(longName)));
    Aimp->frEnqueueFiles(DataBase, items);
    EXPECT_TRUE(Peer.WaitUntilEnded());
    // The peer is set to 2 but logs one chunk: the second one is met by its end and leaves no
    // chunk line.
    EXPECT_EQ(Peer.LinesStartingWith(QStringLiteral("chunk")).size(), 1);
    EXPECT_EQ(Peer.LinesStartingWith(QStringLiteral("helper dies")).size(), 1);
    // Questions to a player that is gone get the plain empty answers: not ready, no items, no file
    // name.
    EXPECT_FALSE(Aimp->Ready());
    EXPECT_EQ(Aimp->PlayListItemsCount(), 0);
    EXPECT_TRUE(Aimp->PlayningFileName().isEmpty());
}

TEST(AIMPPlayerAloneTest, WithoutTheHelperWindowCommandsUseTheWinampProtocolAndNoItemsGo)
{
    TPlayerPeerProcess peer(QStringLiteral(KORVEX_AIMP_PEER), {QStringLiteral("KX_PEER_NO_HELPER=1")});
    MakeFile(peer.Folder() + QStringLiteral("/plugins/aimptokx.dll"));
    // Waits for the player's window only, because the helper's window never appears with this
    // setting.
    ASSERT_TRUE(peer.WaitUntilListening());
    QTemporaryDir program;
    TAIMPPlayer aimp(program.path());
    // Being usable depends on the installed files, being ready on the running helper, so the two
    // answers differ here.
    EXPECT_TRUE(aimp.CanUsePlaer());
    EXPECT_FALSE(aimp.Ready()); // the plug-in does not run
    aimp.ClearPlayList();
    // The same call that goes to the helper in the tests above now goes to the player's window,
    // with the same numbers.
    EXPECT_EQ(peer.LinesStartingWith(QStringLiteral("player send 1024 0 101")).size(), 1);

    TKXDataBase dataBase;
    TKXMultiQueryParam query;
    // Commands have a substitute way, but items and other data have none: without a helper they
    // are dropped and not copied to the player's window.
    aimp.frEnqueueFiles(dataBase, {dataBase.AddFile(QStringLiteral("C:\\a.mp3"), query)});
    aimp.SentData(aimpdcTreePages, CopyDataText(QStringLiteral("Исполнители")));
    EXPECT_TRUE(peer.LinesStartingWith(QStringLiteral("player copy")).isEmpty());
}

TEST(AIMPPlayerAloneTest, AHelperWindowOfAnotherUserGetsNothing)
{
    TPlayerPeerProcess peer(QStringLiteral(KORVEX_AIMP_PEER));
    MakeFile(peer.Folder() + QStringLiteral("/plugins/aimptokx.dll"));
    ASSERT_TRUE(peer.WaitUntilListening(TAIMPPlayer::HelperClassName()));
    QTemporaryDir program;
    TAIMPPlayer aimp(program.path());
    // The peer runs as the current user, so expecting the next user id makes its window a foreign
    // one without needing a second account. This has to be set before the driver first looks for
    // the helper.
    aimp.SetTrustedUser(::geteuid() + 1);
    EXPECT_FALSE(aimp.AIMPHelperHandle().IsValid());
    EXPECT_FALSE(aimp.Ready());
    TKXDataBase dataBase;
    TKXMultiQueryParam query;
    aimp.frEnqueueFiles(dataBase, {dataBase.AddFile(QStringLiteral("C:\\Личное\\запись.mp3"), query)});
    aimp.SentData(aimpdcTreePages, CopyDataText(QStringLiteral("Исполнители")));
    // Both windows exist and listen, so empty logs mean that the driver held everything back,
    // including the private file name.
    EXPECT_TRUE(peer.LinesStartingWith(QStringLiteral("helper")).isEmpty());
    EXPECT_TRUE(peer.LinesStartingWith(QStringLiteral("player")).isEmpty());
}

TEST(AIMPPlayerAloneTest, ClosingTheProgramTellsTheHelperAndKeepsThePathUnderItsOwnKey)
{
    TPlayerPeerProcess peer(QStringLiteral(KORVEX_AIMP_PEER));
    MakeFile(peer.Folder() + QStringLiteral("/plugins/aimptokx.dll"));
    ASSERT_TRUE(peer.WaitUntilListening(TAIMPPlayer::HelperClassName()));
    {
        QTemporaryDir program;
        TAIMPPlayer aimp(program.path());
        ASSERT_TRUE(aimp.CanUsePlaer());
        aimp.SentData(aimpdcTreePages, CopyDataText(QStringLiteral("Исполнители")));
    }
    // A posted message is not waited for by its sender, so the line may come later. The loop
    // allows up to 50 * 20 ms, one second.
    for (int wait = 0; wait < 50 && peer.LinesStartingWith(QStringLiteral("helper post")).isEmpty(); ++wait)
        QThread::msleep(20);
    EXPECT_EQ(peer.LinesStartingWith(QStringLiteral("helper post")), QStringList{QStringLiteral("helper post 1025 0 5")});
    // Data sent outside a file transfer carries the transfer number 0.
    EXPECT_EQ(peer.LinesStartingWith(QStringLiteral("helper copy 2 transfer=0")).size(), 1);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\BROX\\Korvex\\Players")));
    // The test set no path, so the stored one is what CanUsePlaer learned from the running peer.
    EXPECT_EQ(registry.ReadString(QStringLiteral("aimp")), peer.Program);
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("winamp")));
}

TEST(AIMPPlayerPluginTest, ThePluginsFolderAndItsStateFollowTheVersions)
{
    // Both comparisons are of text. Players from 3.6 on have a folder of their own for the
    // plug-in, while 3.10 sorts below 3.6 and gets the plain one. The program brings plug-in 1.2:
    // an installed 1.3 is current, but 1.10 sorts below 1.2 and counts as outdated.
    const struct { QString Aimp; QString Installed; QString Folder; const char* Shows; } cases[] = {
        {QStringLiteral("3.5.0.1380"), QStringLiteral("1.2"), QStringLiteral("plugins"), "Используемый плагин"},
        {QStringLiteral("3.6.0.1401"), QStringLiteral("1.2"), QStringLiteral("plugins/aimptokx"), "Используемый плагин"},
        {QStringLiteral("3.10.0.1500"), QStringLiteral("1.3"), QStringLiteral("plugins"), "Используемый плагин"}, // as text, 3.10 < 3.6
        {QStringLiteral("3.6.0.1401"), QStringLiteral("1.10"), QStringLiteral("plugins/aimptokx"), "Установлен устаревший плагин!"},
        {QStringLiteral("3.6.0.1401"), QString(), QStringLiteral("plugins/aimptokx"), "Плагин не установлен!"},
    };
    for (const auto& c : cases) {
        QTemporaryDir program, player;
        const QString exe = player.filePath(QStringLiteral("aimp3.exe"));
        MakeFile(exe);
        MakeFile(program.filePath(QStringLiteral("plugins/aimptokx.dll")));
        TVersions versions;
        versions.ByPath[exe] = c.Aimp;
        // Versions are found by the exact path string, so these keys must be built the way the
        // driver builds its paths.
        versions.ByPath[program.filePath(QStringLiteral("plugins/aimptokx.dll"))] = QStringLiteral("1.2");
        const QString installed = player.filePath(c.Folder + QStringLiteral("/aimptokx.dll"));
        if (!c.Installed.isEmpty()) {
            MakeFile(installed);
            versions.ByPath[installed] = c.Installed;
        }
        TAIMPPlayer aimp(program.path(), versions.Reader());
        aimp.SetPlayerExeName(exe);
        const QString techInfo = aimp.TechInfo();
        EXPECT_TRUE(techInfo.contains(QString::fromUtf8(c.Shows))) << c.Aimp.toStdString() << " " << c.Installed.toStdString();
        EXPECT_EQ(aimp.CheckPlugin(), !c.Installed.isEmpty());
        EXPECT_EQ(aimp.CanUsePlaer(), !c.Installed.isEmpty());
        // The reported folder is written with backslashes, and only the short form ends in one.
        EXPECT_EQ(aimp.PlugDir(), c.Folder == QStringLiteral("plugins") ? QStringLiteral("plugins\\") : QStringLiteral("plugins\\aimptokx"));
        // The link to install appears both for a missing and for an outdated plug-in. Otherwise
        // the text names the installed file, escaped because it is HTML.
        if (c.Installed.isEmpty() || techInfo.contains(QStringLiteral("устаревший")))
            EXPECT_TRUE(techInfo.contains(QStringLiteral("<a href=\"installplugin\">Установить плагин</a>")));
        else
            EXPECT_TRUE(techInfo.contains(installed.toHtmlEscaped()));
    }
}

TEST(AIMPPlayerPluginTest, InstallingCopiesThePluginAsTheUserAndSaysSoWhenTheFolderIsNotWritable)
{
    QTemporaryDir program, player;
    const QString exe = player.filePath(QStringLiteral("aimp3.exe"));
    MakeFile(exe);
    MakeFile(program.filePath(QStringLiteral("plugins/aimptokx.dll")), "плагин");
    TAIMPPlayer aimp(program.path());
    aimp.SetPlayerExeName(exe);
    ASSERT_FALSE(aimp.CheckPlugin());

    // Lives for the whole test, so the count at the end covers all three attempts.
    TRecordingLauncher launcher;
    {
        // Answers are queued before the call because InstallPlugin asks while it runs. After "no"
        // nothing may be copied.
        TScriptedQuestions questions;
        questions.Answer(mrNo);
        aimp.InstallPlugin();
        EXPECT_EQ(questions.Messages.at(0).Caption, QStringLiteral("Установка"));
        EXPECT_FALSE(QFileInfo::exists(player.filePath(QStringLiteral("plugins/aimptokx.dll"))));
    }
    {
        TScriptedQuestions questions;
        questions.Answer(mrYes);
        aimp.InstallPlugin();
        // The single message is the question itself; a failure would have added a second.
        EXPECT_EQ(questions.Messages.size(), 1u); // no error
        QFile copied(player.filePath(QStringLiteral("plugins/aimptokx.dll")));
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), QByteArray("плагин"));
        EXPECT_TRUE(aimp.CheckPlugin());
        EXPECT_EQ(launcher.Calls, QStringList{exe}); // started afterwards: no pkexec, no shell
    }

    QTemporaryDir blocked;
    const QString blockedExe = blocked.filePath(QStringLiteral("aimp3.exe"));
    MakeFile(blockedExe);
    // A plain file in the folder's place makes creating it fail for every user. Taking away write
    // permission would not stop a test run by root.
    MakeFile(blocked.filePath(QStringLiteral("plugins"))); // a file where the folder must go
    TAIMPPlayer other(program.path());
    other.SetPlayerExeName(blockedExe);
    TScriptedQuestions questions;
    questions.Answer(mrYes);
    // The second answer is for the error message that follows the confirmed question.
    questions.Answer(mrOk);
    other.InstallPlugin();
    ASSERT_EQ(questions.Messages.size(), 2u);
    EXPECT_TRUE(questions.Messages[1].Text.startsWith(QStringLiteral("Нет прав на запись в папку проигрывателя")));
    EXPECT_TRUE(questions.Messages[1].Text.contains(blocked.filePath(QStringLiteral("plugins"))));
    // The failed installation must not start the player, so the one start from before is still the
    // only one.
    EXPECT_EQ(launcher.Calls.size(), 1);
}

TEST(AIMPPlayerAloneTest, StartingThePlayerWaitsUntilThePluginsHelperAnswers)
{
    QTemporaryDir player, program;
    const QString exe = player.filePath(QStringLiteral("aimp3.exe"));
    // A real copy of the peer is needed here because StartPlayer runs this path as a program.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_AIMP_PEER), exe));
    MakeFile(player.filePath(QStringLiteral("plugins/aimptokx.dll")));
    TAIMPPlayer aimp(program.path());
    aimp.SetPlayerExeName(exe);
    ASSERT_TRUE(aimp.CanUsePlaer());
    EXPECT_FALSE(aimp.Ready());
    // Returns only when the helper can be reached, so the next line may check it at once.
    aimp.StartPlayer();
    EXPECT_TRUE(aimp.Ready()); // no further wait once the helper is there
    // Comes while the temporary folder with the running program still exists; the folders are
    // removed after the driver is gone.
    aimp.Close();
}
