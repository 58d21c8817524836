/*
 * Checks how playlists in M3U, M3U8 and AIMP form are read, written and read back. Most tests stay
 * in memory with LoadFromBytes and SaveToBytes, where the list's name chooses the format by its
 * extension and gives the folder that relative entries start from; the rest go through real files
 * in a temporary folder. Tracks such as D:\Music\c.mp3 are only text and need not exist, except in
 * the last test, where mpv opens them. The ANSI expectations hold for Windows-1251.
 */
#include "playlists/M3UPlayList.h"

#include "platform/AnsiCodePage.h"
#include "platform/DriveTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Puts the byte order mark first, as AIMP lists are expected to carry it. A caller looking for
// text in the middle of a file has to drop those two bytes.
QByteArray Utf16LE(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

QStringList Files(const TM3UPlayList& list)
{
    QStringList files;
    for (int i = 0; i < list.Count(); ++i)
        files << list.GetFile(i);
    return files;
}

// Gives an empty array for a file that cannot be opened as well as for an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if every byte was accepted; the file is closed when the function returns, so the
// content can be read right after.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(M3UPlayList, ReadResolvesRelativeRootRelativeAndAbsoluteEntries)
{
    // With the list in D:\Lists, a plain entry joins that folder, one with a leading backslash
    // joins the drive, giving D:\Music\c.mp3, and one with a drive stays as it is. Directive and
    // blank lines make no entries.
    const QByteArray lines = "#EXTM3U\r\n#EXTINF:200,X\r\nRock\\b.mp3\r\n\\Music\\c.mp3\r\nE:\\d.mp3\r\n\r\n";
    const QStringList expected = {QStringLiteral("D:\\Lists\\Rock\\b.mp3"), QStringLiteral("D:\\Music\\c.mp3"),
                                  QStringLiteral("E:\\d.mp3")};
    struct Case { const char* file; QByteArray bytes; };
    // The extension and the AIMP #Track tag match in any letter case. Fields after the path are
    // ignored, and the last line needs no line end.
    const Case cases[] = {
        {"D:\\Lists\\a.m3u", lines},
        {"D:\\Lists\\a.M3U8", "\xEF\xBB\xBF" + lines},
        {"D:\\Lists\\a.m3u8", lines}, // the mark is optional
        {"D:\\Lists\\a.aimppl", Utf16LE(QStringLiteral("#Name:a\r\n#Track:1|Rock\\b.mp3|x|y\r\n"
                                                       "#TRACK:1|\\Music\\c.mp3\r\n#track:2|E:\\d.mp3"))},
    };
    for (const Case& c : cases) {
        TM3UPlayList list;
        EXPECT_TRUE(list.LoadFromBytes(c.bytes, QString::fromUtf8(c.file))) << c.file;
        EXPECT_EQ(Files(list), expected) << c.file;
        // Entries that were read carry no title or duration, even after an #EXTINF line, so
        // callers must expect null here.
        EXPECT_EQ(list.GetItemData(0), nullptr) << c.file;
    }

    TM3UPlayList network;
    // ".." is an ordinary relative entry of other players' lists and is kept as written.
    ASSERT_TRUE(network.LoadFromBytes("\\x\\e.mp3\n..\\f.mp3\n\\\\srv\\other\\g.mp3",
                                      QStringLiteral("\\\\nas\\music\\lists\\n.m3u")));
    // For a list on a network share, \\nas\music plays the part of the drive: \x\e.mp3 lands under
    // the share, not under the server.
    EXPECT_EQ(Files(network), (QStringList{QStringLiteral("\\\\nas\\music\\x\\e.mp3"),
                                           QStringLiteral("\\\\nas\\music\\lists\\..\\f.mp3"),
                                           QStringLiteral("\\\\srv\\other\\g.mp3")}));
}

TEST(M3UPlayList, WritesExtendedM3UWithPathsRelativeToTheList)
{
    TM3UPlayList list;
    list.Add(QStringLiteral("D:\\Lists\\Rock\\b.mp3"), QStringLiteral("X"), 199.5);
    list.Add(QStringLiteral("D:\\Music\\c.mp3"), QString(), 200.5);
    list.Add(QStringLiteral("E:\\d.mp3"), QStringLiteral("Дело"), 0.4);
    // Both 199.5 and 200.5 give 200, as halves go to the even second. The track added without a
    // title gets its file name, c. Its path is outside the list's folder but on the same drive, so
    // only the drive is left off.
    const QByteArray body = "#EXTM3U\r\n#EXTINF:200,X\r\nRock\\b.mp3\r\n#EXTINF:200,c\r\n\\Music\\c.mp3\r\n";

    const std::optional<QByteArray> utf8 = list.SaveToBytes(QStringLiteral("D:\\Lists\\a.m3u8"));
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, "\xEF\xBB\xBF" + body + "#EXTINF:0,\xD0\x94\xD0\xB5\xD0\xBB\xD0\xBE\r\nE:\\d.mp3\r\n");

    const std::optional<QByteArray> ansi = list.SaveToBytes(QStringLiteral("D:\\Lists\\a.m3u"));
    ASSERT_TRUE(ansi);
    // The same list as .m3u has no byte order mark, and the Cyrillic title takes one byte a letter
    // instead of two.
    EXPECT_EQ(*ansi, body + "#EXTINF:0,\xC4\xE5\xEB\xEE\r\nE:\\d.mp3\r\n");

    // Without ExtM3U both the header and the #EXTINF lines go; without RelPaths the paths are
    // written in full.
    list.ExtM3U = false;
    list.RelPaths = false;
    EXPECT_EQ(list.SaveToBytes(QStringLiteral("D:\\Lists\\a.m3u")),
              QByteArray("D:\\Lists\\Rock\\b.mp3\r\nD:\\Music\\c.mp3\r\nE:\\d.mp3\r\n"));
}

TEST(M3UPlayList, DurationsAreWholeSecondsWithHalvesToEven)
{
    // 0.5 goes down to 0 and 1.5 up to 2, both even. A negative duration is kept, while NaN and
    // infinity, which have no whole-number form, are written as 0.
    const std::pair<double, const char*> cases[] = {
        {199.5, "200"}, {200.5, "200"}, {0.5, "0"}, {1.5, "2"}, {59.49, "59"}, {-1, "-1"},
        {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& [duration, text] : cases) {
        TM3UPlayList list;
        list.Add(QStringLiteral("E:\\d.mp3"), QStringLiteral("t"), duration);
        EXPECT_EQ(list.SaveToBytes(QStringLiteral("D:\\a.m3u")),
                  QByteArray("#EXTM3U\r\n#EXTINF:") + text + ",t\r\nE:\\d.mp3\r\n")
            << duration;
    }
}

TEST(M3UPlayList, EntriesWithoutTitleOrLineSafeTextsStayOneEntryALine)
{
    TM3UPlayList list;
    // This entry comes from reading, so it has no title data and is saved below without an #EXTINF
    // line.
    ASSERT_TRUE(list.LoadFromBytes("E:\\read.mp3\r\n", QStringLiteral("D:\\a.m3u8")));
    // A title from a tag may hold line breaks; a path holding one cannot be written at all.
    list.Add(QStringLiteral("E:\\t.mp3"), QStringLiteral("a\r\nE:\\injected.mp3"), 1);
    list.Add(QStringLiteral("E:\\bad\nname.mp3"), QStringLiteral("x"), 1);
    const std::optional<QByteArray> bytes = list.SaveToBytes(QStringLiteral("D:\\a.m3u8"));
    ASSERT_TRUE(bytes);
    // CR and LF in the title each become a space, hence the two spaces, and the text after them
    // cannot turn into an entry. The path with a line break is dropped together with its #EXTINF
    // line.
    EXPECT_EQ(*bytes, QByteArray("\xEF\xBB\xBF#EXTM3U\r\nE:\\read.mp3\r\n#EXTINF:1,a  E:\\injected.mp3\r\n"
                                 "E:\\t.mp3\r\n"));

    TM3UPlayList back;
    ASSERT_TRUE(back.LoadFromBytes(*bytes, QStringLiteral("D:\\a.m3u8")));
    EXPECT_EQ(Files(back), (QStringList{QStringLiteral("E:\\read.mp3"), QStringLiteral("E:\\t.mp3")}));
}

TEST(M3UPlayList, AimpListsWriteAbsolutePathsAndCueTracksInAimpForm)
{
    TM3UPlayList list;
    list.Add(QStringLiteral("D:\\Lists\\Rock\\b.mp3"), QString(), 1);
    list.Add(QStringLiteral("D:\\CD\\album.cue\\3.cuepart"), QString(), 1);
    const std::optional<QByteArray> bytes = list.SaveToBytes(QStringLiteral("D:\\Lists\\Мой список.aimppl"));
    ASSERT_TRUE(bytes);
    // AIMP paths stay absolute even for a track below the list's folder. The list name is the file
    // name without its extension, and a cue track becomes the sheet's path, a colon and the track
    // number.
    EXPECT_EQ(*bytes, Utf16LE(QStringLiteral("#Name:Мой список\r\n#Track:1|D:\\Lists\\Rock\\b.mp3\r\n"
                                             "#Track:1|D:\\CD\\album.cue:3\r\n")));
    // Saving to AIMP form changes the list itself: the entry now holds the written form and no
    // longer the .cuepart path it was added with.
    EXPECT_EQ(list.GetFile(1), QStringLiteral("D:\\CD\\album.cue:3"));

    TM3UPlayList back;
    ASSERT_TRUE(back.LoadFromBytes(*bytes, QStringLiteral("D:\\Lists\\Мой список.aimppl")));
    // Reading turns album.cue:3 back into the .cuepart path, so the form seen by the program
    // survives the round trip.
    EXPECT_EQ(Files(back), (QStringList{QStringLiteral("D:\\Lists\\Rock\\b.mp3"),
                                        QStringLiteral("D:\\CD\\album.cue\\3.cuepart")}));

    TM3UPlayList other;
    // A #Track line without a path and a line without the tag are both skipped. The colon form is
    // recognised after .CUE in capitals and with track 0, while the colon of a drive in
    // D:\v1.0\a.mp3 is left alone.
    ASSERT_TRUE(other.LoadFromBytes(Utf16LE(QStringLiteral("#Track:1\r\n#Track:1|D:\\X.CUE:0|\r\n"
                                                           "D:\\not-a-track.mp3\r\n#Track:1|D:\\v1.0\\a.mp3")),
                                    QStringLiteral("D:\\a.aimppl")));
    EXPECT_EQ(Files(other), (QStringList{QStringLiteral("D:\\X.CUE\\0.cuepart"), QStringLiteral("D:\\v1.0\\a.mp3")}));
}

// The written form must read back as the same files, wherever the list and the tracks lie.
TEST(M3UPlayList, WrittenListsReadBackAsTheSameFiles)
{
    // One track for each relation to the lists: below the folder, at the drive's root, on another
    // drive, on the same share, on another share of that server and on another server. The last
    // name starts with #, so written as a bare relative name it would look like a comment line.
    const QStringList tracks = {
        QStringLiteral("D:\\Музыка\\Кино\\Группа крови.mp3"), QStringLiteral("D:\\Сборник.flac"),
        QStringLiteral("E:\\Ёлка.ogg"),                       QStringLiteral("\\\\nas\\music\\Рок\\a.mp3"),
        QStringLiteral("\\\\nas\\other\\b.mp3"),               QStringLiteral("\\\\srv\\music\\c.mp3"),
        QStringLiteral("D:\\Музыка\\#1 Хит.mp3"),
    };
    const char* lists[] = {"D:\\Музыка\\Мой.m3u", "D:\\Музыка\\Мой.m3u8", "D:\\Музыка\\Мой.aimppl",
                           "\\\\nas\\music\\lists\\Мой.m3u8", "\\\\nas\\music\\Мой.m3u"};
    for (const char* name : lists) {
        const QString file = QString::fromUtf8(name);
        TM3UPlayList list;
        for (const QString& track : tracks)
            list.Add(track, QString(), 10);
        const std::optional<QByteArray> bytes = list.SaveToBytes(file);
        ASSERT_TRUE(bytes) << name;
        TM3UPlayList back;
        ASSERT_TRUE(back.LoadFromBytes(*bytes, file)) << name;
        EXPECT_EQ(Files(back), tracks) << name;
    }
}

TEST(M3UPlayList, FilesRoundTripInTheirEncodings)
{
    QTemporaryDir dir;
    const QStringList tracks = {QStringLiteral("D:\\Музыка\\Ария\\Штиль.mp3"), QStringLiteral("E:\\Ёж.flac")};
    // The bytes expected inside each saved file. The AIMP form drops the mark added by the helper,
    // because the track stands in the middle of the file.
    const std::pair<const char*, QByteArray> formats[] = {
        {"Список.m3u", AnsiCodePage::FromUnicode(QStringLiteral("D:\\Музыка\\Ария\\Штиль.mp3"))},
        {"Список.m3u8", QStringLiteral("D:\\Музыка\\Ария\\Штиль.mp3").toUtf8()},
        {"Список.aimppl", Utf16LE(QStringLiteral("D:\\Музыка\\Ария\\Штиль.mp3")).mid(2)},
    };
    for (const auto& [name, encodedTrack] : formats) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        TM3UPlayList list;
        for (const QString& track : tracks)
            list.Add(track, QStringLiteral("Название"), 60);
        ASSERT_TRUE(list.SaveToFile(path)) << name;
        EXPECT_TRUE(ReadAll(path).contains(encodedTrack)) << name;

        TM3UPlayList back;
        ASSERT_TRUE(back.LoadFromFile(path)) << name;
        EXPECT_EQ(Files(back), tracks) << name;
    }
    // The ANSI form must not carry a UTF-8 mark, since a mark decides the encoding when the list
    // is read.
    EXPECT_FALSE(ReadAll(dir.filePath(QStringLiteral("Список.m3u"))).startsWith("\xEF\xBB\xBF"));
}

TEST(M3UPlayList, ListNamedInTheProgramsPathFormIsTheHostFile)
{
    QTemporaryDir dir;
    const QString hostName = dir.filePath(QStringLiteral("Список.m3u8"));
    const QString programName = TDriveTable::Current().ToWindowsPath(hostName);
    // Without a backslash the two names could be the same, and the test would say nothing about
    // the conversion.
    ASSERT_TRUE(programName.contains(u'\\')) << qPrintable(programName);

    TM3UPlayList list;
    list.Add(QStringLiteral("D:\\a.mp3"), QStringLiteral("a"), 1);
    ASSERT_TRUE(list.SaveToFile(programName));
    // Checked before loading: if saving and loading both used a wrong file name, the round trip
    // alone would still succeed.
    EXPECT_TRUE(QFile::exists(hostName));

    TM3UPlayList back;
    ASSERT_TRUE(back.LoadFromFile(programName));
    EXPECT_EQ(Files(back), QStringList{QStringLiteral("D:\\a.mp3")});
}

TEST(M3UPlayList, SavingThatWritesNothingIsReportedAsFailed)
{
    QTemporaryDir dir;
    TM3UPlayList list;
    list.Add(QStringLiteral("E:\\a.mp3"), QString(), 1);
    const QString folderAsFile = dir.filePath(QStringLiteral("taken.m3u8"));
    ASSERT_TRUE(QDir().mkdir(folderAsFile));
    const QString cases[] = {
        QString(),                                      // no linked file
        dir.filePath(QStringLiteral("list.pls")),       // a format we do not write
        dir.filePath(QStringLiteral("missing/a.m3u")),  // folder does not exist
        folderAsFile,                                   // a folder stands there
    };
    for (const QString& name : cases) {
        EXPECT_FALSE(list.SaveToFile(name)) << name.toStdString();
        // Asks for a plain file rather than mere existence, because the folder in the last case
        // does exist and has to stay a folder.
        EXPECT_FALSE(QFileInfo(name).isFile()) << name.toStdString();
    }
    // A failed save must not leave another file behind under a different name either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(M3UPlayList, UnreadableOrForeignFiles)
{
    QTemporaryDir dir;
    const QString pls = dir.filePath(QStringLiteral("list.pls"));
    ASSERT_TRUE(WriteAll(pls, "[playlist]\nFile1=a.mp3\n"));
    TM3UPlayList list;
    list.Add(QStringLiteral("E:\\stale.mp3"), QString(), 1);
    // A readable file of a format the list does not parse counts as loaded but gives no entries,
    // and the stale entry is gone.
    EXPECT_TRUE(list.LoadFromFile(pls));
    EXPECT_EQ(list.Count(), 0);

    const QString huge = dir.filePath(QStringLiteral("huge.m3u"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("E:\\a.mp3\n") > 0);
        // One byte over the limit. The file begins with a valid entry, so its size is the only
        // reason to refuse it.
        ASSERT_TRUE(file.resize(TM3UPlayList::kMaxFileBytes + 1));
    }
    const QString unreadable[] = {dir.filePath(QStringLiteral("none.m3u")), dir.path() + QStringLiteral("/.m3u"),
                                  huge};
    QDir().mkdir(dir.path() + QStringLiteral("/.m3u"));
    for (const QString& name : unreadable) {
        // Added again on each pass, so that the zero count proves this failed load emptied the
        // list and not an earlier one.
        list.Add(QStringLiteral("E:\\stale.mp3"), QString(), 1);
        EXPECT_FALSE(list.LoadFromFile(name)) << name.toStdString();
        EXPECT_EQ(list.Count(), 0) << name.toStdString();
    }
}

TEST(M3UPlayList, HostileContentIsSkippedOrRefused)
{
    const QByteArray good = "E:\\good.mp3\r\n";
    // Three characters longer than the allowed path because of the drive prefix. Without that
    // prefix the entry is exactly at the limit and passes it only once the list's folder is put in
    // front.
    const QByteArray longLine = "E:\\" + QByteArray(TM3UPlayList::kMaxPathLength, 'a') + "\r\n";
    struct Case { const char* what; QByteArray bytes; const char* file; bool loads; int entries; };
    // Invalid UTF-8 refuses the whole list, so even the good line is lost. Other bad lines are
    // dropped one by one and the good entry stays. The NUL case gives its length because a plain
    // string constructor would stop at the zero byte. A list of separators alone loads with no
    // entries.
    const Case cases[] = {
        {"bad UTF-8", good + "E:\\\xC3\x28.mp3\r\n", "D:\\a.m3u8", false, 0},
        {"UTF-8 surrogate", good + "E:\\\xED\xA0\x80.mp3\r\n", "D:\\a.m3u8", false, 0},
        {"NUL inside", good + QByteArray("E:\\a\0b.mp3\r\n", 13), "D:\\a.m3u8", true, 1},
        {"control bytes", good + "\x01\x02\x7F\x1B[2J\r\n", "D:\\a.m3u", true, 1},
        {"over-long line", good + longLine, "D:\\a.m3u", true, 1},
        {"long after resolving", good + longLine.mid(3), "D:\\a.m3u", true, 1},
        {"only separators", "\r\r\n\n\n", "D:\\a.m3u", true, 0},
        {"AIMP odd byte", Utf16LE(QStringLiteral("#Track:1|E:\\good.mp3")) + "\x41", "D:\\a.aimppl", true, 1},
        {"AIMP empty path", Utf16LE(QStringLiteral("#Track:1||\r\n#Track:1|E:\\good.mp3")), "D:\\a.aimppl", true,
         1},
    };
    for (const Case& c : cases) {
        TM3UPlayList list;
        EXPECT_EQ(list.LoadFromBytes(c.bytes, QString::fromUtf8(c.file)), c.loads) << c.what;
        EXPECT_EQ(list.Count(), c.entries) << c.what;
        // Some cases leave no entries, and GetFile throws for an index out of range.
        if (list.Count() == 1) {
            EXPECT_EQ(list.GetFile(0), QStringLiteral("E:\\good.mp3")) << c.what;
        }
    }
}

TEST(M3UPlayList, M3UWithAByteOrderMarkIsReadInItsUnicodeForm)
{
    const QString track = QStringLiteral("E:\\Чайф.mp3");
    // The name says .m3u, which without a mark means ANSI, but the mark takes precedence. The
    // second form also ends its lines with a lone LF.
    const QByteArray forms[] = {"\xEF\xBB\xBF#EXTM3U\r\n" + track.toUtf8(), Utf16LE(QStringLiteral("#EXTM3U\n") + track)};
    for (const QByteArray& bytes : forms) {
        TM3UPlayList list;
        ASSERT_TRUE(list.LoadFromBytes(bytes, QStringLiteral("D:\\a.m3u")));
        EXPECT_EQ(Files(list), QStringList{track});
    }
}

TEST(M3UPlayList, AddDeleteAndClearKeepTitlesWithTheirEntries)
{
    TM3UPlayList list;
    // Add returns the index of the new entry. An empty title is filled from the file name without
    // folder and extension.
    EXPECT_EQ(list.Add(QStringLiteral("D:\\Рок\\01 - Звезда.mp3"), QString(), 5), 0);
    EXPECT_EQ(list.Add(QStringLiteral("D:\\b.mp3"), QStringLiteral("Б"), 7), 1);
    EXPECT_EQ(list.GetItemData(0)->Title, QStringLiteral("01 - Звезда"));
    list.Delete(0);
    ASSERT_EQ(list.Count(), 1);
    // Titles and durations have to move up together with the paths, or the remaining track would
    // show the deleted one's data.
    EXPECT_EQ(list.GetItemData(0)->Title, QStringLiteral("Б"));
    EXPECT_EQ(list.GetItemData(0)->Duration, 7);
    EXPECT_THROW(list.Delete(1), std::out_of_range);
    EXPECT_THROW(list.GetFile(-1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Another player must open a list written here with the same tracks.
TEST(M3UPlayList, MpvPlaysTheWrittenTracks)
{
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    // A missing mpv skips the test, unlike the cue sheet comparison, which fails when its tool is
    // absent.
    if (mpv.isEmpty())
        GTEST_SKIP() << "mpv is not installed";
    QTemporaryDir dir;
    // The length is given because the header contains zero bytes. The tracks must be playable, as
    // mpv has to open them and not just list them.
    QByteArray wav("RIFF\x44\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x20\x03\0\0",
                   44);
    wav.append(800, '\0');
    QStringList tracks;
    // Names with Cyrillic letters, a space and a comma; the comma also gets into the title, as
    // that is made from the file name.
    for (const QString& name : {QStringLiteral("Трек один.wav"), QStringLiteral("Ёлка, 2.wav")}) {
        tracks << dir.filePath(name);
        ASSERT_TRUE(WriteAll(tracks.last(), wav));
    }
    TM3UPlayList list;
    for (const QString& track : tracks)
        list.Add(track, QString(), 0.05);
    const QString listFile = dir.filePath(QStringLiteral("Список.m3u8"));
    ASSERT_TRUE(list.SaveToFile(listFile));

    QProcess player;
    player.setProcessChannelMode(QProcess::MergedChannels);
    // User settings are left out and no sound or video device is needed. With idle off, mpv quits
    // after the last track, which the wait below relies on. The message prints each path behind a
    // marker, so it can be told from other output.
    player.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--vo=null"),
                       QStringLiteral("--no-video"), QStringLiteral("--idle=no"),
                       QStringLiteral("--term-playing-msg=KXTRACK ${path}"), QStringLiteral("--playlist=") + listFile});
    ASSERT_TRUE(player.waitForFinished(30000));
    QStringList played;
    for (const QString& line : QString::fromUtf8(player.readAll()).split(u'\n'))
        if (line.startsWith(QStringLiteral("KXTRACK ")))
            played << line.mid(8);
    // Compares order as well as names: a track that mpv skipped, repeated or opened under another
    // path makes the lists differ.
    EXPECT_EQ(played, tracks);
}
