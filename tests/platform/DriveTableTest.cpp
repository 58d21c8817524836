/*
 * Tests the mapping between Windows drive letters and host folders, on a fake machine whose mounts
 * each test can replace. Tables take the environment and a hive, and letters handed out are
 * remembered in that hive, so a later table built from it gives a returning volume its old letter.
 * Changing the mounts has no effect on a table until a rescan or a watcher check picks it up. Path
 * translation, volume queries and the watcher all work through the table they are given.
 */
#include "FakeMachine.h"
#include "platform/DriveTable.h"
#include "platform/MountWatcher.h"
#include "platform/VolumeInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fake machine is a base class, so its mounts, folders and hive are built anew for each test
// and the letters remembered in one test don't reach the next.
class DriveTableTest : public ::testing::Test, public TFakeMachine {};

// Joins the letters in the table's own order, so comparing with a string such as CDEZ checks the
// order as well as the set.
QString Letters(const TDriveTable& table)
{
    QString letters;
    for (const TDriveInfo& drive : table.Drives())
        letters += drive.Letter;
    return letters;
}

} // namespace

TEST_F(DriveTableTest, LettersAndTypesOfTheFakeMachine)
{
    TDriveTable table(Environment, Hive);
    EXPECT_EQ(Letters(table), QStringLiteral("CDEZ"));
    // Bit 0 stands for A, so C, D, E and Z are bits 2, 3, 4 and 25.
    EXPECT_EQ(table.LogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4) | (1u << 25));
    // Letter case, slash direction and a missing trailing slash make no difference to the type. An
    // unknown share on a known server has no root, and neither does a lone backslash or an empty
    // string.
    const struct {
        const char* Root;
        TDriveType Type;
    } cases[] = {
        {"C:\\", dtFixed},          {"d:", dtRemovable},        {"E:\\", dtCDRom},
        {"Z:\\", dtFixed},          {"Q:\\", dtNoRootDir},      {"\\\\SERVER\\music\\", dtRemote},
        {"\\\\server\\other\\", dtNoRootDir}, {"//server/Music/", dtRemote},   {"d:/", dtRemovable},
        {"\\", dtNoRootDir},     {"", dtNoRootDir},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.DriveType(QString::fromUtf8(c.Root)), c.Type) << c.Root;
    EXPECT_EQ(table.Drive(QLatin1Char('d'))->HostRoot, Stick);
}

TEST_F(DriveTableTest, AStickThatComesBackGetsItsLetterBack)
{
    {
        // This table is gone at the end of the scope, so the one made later can know the letters
        // only through the hive.
        TDriveTable table(Environment, Hive);
        SetMounts({DiscLine(), ShareLine()});
        EXPECT_EQ(table.Rescan().Removed, QStringLiteral("D"));
        SetMounts({DiscLine(), OtherStickLine()});
        // D is still remembered for the first stick, so the new one takes the next free letter.
        EXPECT_EQ(table.Rescan().Arrived, QStringLiteral("F"));
    }
    // The other stick is listed first here, so a plain hand-out in mount order would give it D.
    SetMounts({OtherStickLine(), StickLine(), DiscLine()});
    TDriveTable later(Environment, Hive); // the letters are remembered across runs
    EXPECT_EQ(Letters(later), QStringLiteral("CDEFZ"));
    EXPECT_EQ(later.Drive(QLatin1Char('D'))->HostRoot, Stick);
}

TEST_F(DriveTableTest, PathsTranslateBothWaysByTheLongestRoot)
{
    TDriveTable table(Environment, Hive);
    const QString odd = QStringLiteral("-Кино \"Группа крови\" 'live'.mp3");
    const struct {
        QString Windows;
        QString Host;
    } cases[] = {
        {QStringLiteral("C:\\Music\\a.mp3"), Environment.CDriveFolder + QStringLiteral("/Music/a.mp3")},
        {QStringLiteral("D:\\Альбом\\") + odd, Stick + QStringLiteral("/Альбом/") + odd},
        {QStringLiteral("D:\\"), Stick + QLatin1Char('/')},
        {QStringLiteral("\\\\server\\Music\\Rock\\a.mp3"), Share + QStringLiteral("/Rock/a.mp3")},
        {QStringLiteral("Z:\\etc\\fstab"), QStringLiteral("/etc/fstab")},
    };
    // Each pair is checked both ways. The folder behind C: also lies under the host root, which is
    // Z:, so the way back has to prefer the longer root to give C: again.
    for (const auto& c : cases) {
        EXPECT_EQ(table.ToHostPath(c.Windows), c.Host) << c.Windows.toStdString();
        EXPECT_EQ(table.ToWindowsPath(c.Host), c.Windows) << c.Host.toStdString();
    }
    EXPECT_EQ(table.ToHostPath(QStringLiteral("\\\\SERVER\\music\\a.mp3")), Share + QStringLiteral("/a.mp3"));
    // This variant takes mixed slashes even in the leading pair that marks a share.
    EXPECT_EQ(table.ToHostPathAsGiven(QStringLiteral("\\/server/Music\\Rock/a.mp3")), Share + QStringLiteral("/Rock/a.mp3"));
    // Dot names resolve as on Windows, never above the drive's root.
    EXPECT_EQ(table.ToHostPath(QStringLiteral("C:\\Music\\.\\..\\..\\..\\etc\\x")), Environment.CDriveFolder + QStringLiteral("/etc/x"));
    // The share itself counts as the root, so the extra double dots can't climb to the server or
    // to another share.
    EXPECT_EQ(table.ToHostPath(QStringLiteral("\\\\server\\Music\\..\\..\\x")), Share + QStringLiteral("/x"));
    EXPECT_EQ(table.ToHostPath(QStringLiteral("C:\\a\\\\b//c\\..\\d\\.")), Environment.CDriveFolder + QStringLiteral("/a/b/d"));
    EXPECT_EQ(table.ToHostPath(QStringLiteral("C:\\a\\..")), Environment.CDriveFolder);
    EXPECT_EQ(table.ToHostPath(QStringLiteral("Z:\\etc\\..\\..\\etc\\.\\fstab")), QStringLiteral("/etc/fstab"));
    EXPECT_EQ(table.ToHostPath(QStringLiteral("Z:\\etc\\..")), QStringLiteral("/"));
    // An unknown drive or server gives an empty path, whereas a host path comes back unchanged and
    // a relative path merely has its slashes turned.
    EXPECT_EQ(table.ToHostPath(QStringLiteral("Q:\\a.mp3")), QString());
    EXPECT_EQ(table.ToHostPath(QStringLiteral("\\\\nobody\\share\\a.mp3")), QString());
    EXPECT_EQ(table.ToHostPath(QStringLiteral("/already/host")), QStringLiteral("/already/host"));
    EXPECT_EQ(table.ToHostPath(QStringLiteral("Music\\a.mp3")), QStringLiteral("Music/a.mp3"));
    EXPECT_EQ(table.ToWindowsPath(QStringLiteral("Music/a.mp3")), QStringLiteral("Music\\a.mp3"));
}

TEST_F(DriveTableTest, PathsResolveWithoutCaseWhenExactlyOneEntryMatches)
{
    QDir().mkpath(Stick + QStringLiteral("/Music/Двое"));
    WriteFile(QStringLiteral("media/user/STICK/Music/Abc.mp3"), "x");
    WriteFile(QStringLiteral("media/user/STICK/Music/Двое/a.mp3"), "x");
    WriteFile(QStringLiteral("media/user/STICK/Music/Двое/A.mp3"), "x");
    TDriveTable table(Environment, Hive);
    EXPECT_EQ(table.ToHostPath(QStringLiteral("d:\\MUSIC\\abc.MP3")), Stick + QStringLiteral("/Music/Abc.mp3"));
    EXPECT_EQ(table.ToHostPathAsGiven(QStringLiteral("d:\\MUSIC\\abc.MP3")), Stick + QStringLiteral("/MUSIC/abc.MP3"));
    // Both a.mp3 and A.mp3 match without case and neither matches exactly, so the name stays as
    // given, while the folders above it, with one match each, take their real spelling.
    EXPECT_EQ(table.ToHostPath(QStringLiteral("D:\\music\\двое\\a.MP3")), Stick + QStringLiteral("/Music/Двое/a.MP3"));
    // A file that doesn't exist yet keeps the given name under the folder that was found, which is
    // what creating a new file needs.
    EXPECT_EQ(table.ToHostPath(QStringLiteral("D:\\music\\new.mp3")), Stick + QStringLiteral("/Music/new.mp3"));
}

TEST_F(DriveTableTest, VolumesReportLabelSerialAndFileSystem)
{
    TDriveTable table(Environment, Hive);
    const auto stick = QueryVolume(QLatin1Char('D'), table);
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->Label, QStringLiteral("MY STICK"));
    EXPECT_EQ(stick->SerialNumber, 0x1234ABCDu);
    EXPECT_EQ(stick->FileSystem, QStringLiteral("FAT32"));
    EXPECT_FALSE(stick->FileSystemFlags & fsCaseSensitiveSearch);
    EXPECT_GT(stick->TotalSize, 0);
    const auto disc = QueryVolume(QLatin1Char('e'), table);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->Label, QStringLiteral("AUDIO_CD"));
    EXPECT_EQ(disc->FileSystem, QStringLiteral("CDFS"));
    EXPECT_EQ(disc->SerialNumber, VolumeSerialFromUuid(QStringLiteral("2020-01-01-00-00-00-00")));
    EXPECT_FALSE(QueryVolume(QLatin1Char('Q'), table));

    // Sixteen hex digits are longer than a 32-bit serial, so the low eight are kept: 89ABCDEF.
    EXPECT_EQ(VolumeSerialFromUuid(QStringLiteral("0123456789ABCDEF")), 0x89ABCDEFu);
    EXPECT_EQ(VolumeSerialFromUuid(QStringLiteral("c0de-0001")), 0xC0DE0001u);
    // Neither text is a plain hex number, yet they differ just in case and must give the same
    // serial.
    EXPECT_EQ(VolumeSerialFromUuid(QStringLiteral("2c2b-1111-x")), VolumeSerialFromUuid(QStringLiteral("2C2B-1111-X")));
}

TEST_F(DriveTableTest, WatcherReportsVolumesThatComeAndGo)
{
    TDriveTable table(Environment, Hive);
    TMountWatcher watcher(table);
    QString events;
    watcher.OnArrival = [&](TMountWatcher*, QChar letter) { events += QStringLiteral("+") + letter; };
    watcher.OnRemoval = [&](TMountWatcher*, QChar letter) { events += QStringLiteral("-") + letter; };
    // Nothing has changed since the table was built, so the volumes already present are not
    // reported as arrivals.
    watcher.Check();
    EXPECT_EQ(events, QString());
    SetMounts({DiscLine(), OtherStickLine()}); // stick out, another in, share gone
    watcher.Check();
    // The removal comes before the arrival. The share has no letter, so its loss causes no event.
    EXPECT_EQ(events, QStringLiteral("-D+F"));
}

TEST_F(DriveTableTest, AnOpticalDriveKeepsItsLetterWithoutADisc)
{
    TDriveTable table(Environment, Hive);
    SetMounts({StickLine(), ShareLine()});
    EXPECT_EQ(table.Rescan().Removed, QStringLiteral("E"));
    // The rescan reported E as removed, but the drive stays in the table without a medium; its
    // type is still known, while volume queries and path translation fail.
    const auto empty = table.Drive(QLatin1Char('E'));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Type, dtCDRom);
    EXPECT_FALSE(empty->HasMedium());
    EXPECT_FALSE(QueryVolume(QLatin1Char('E'), table));
    EXPECT_EQ(table.ToHostPath(QStringLiteral("E:\\a.mp3")), QString());

    // Another disc in the same drive comes back as E:, reported as an arrival only.
    SetMounts({StickLine(), DiscLine()});
    const TDriveTable::TChanges changes = table.Rescan();
    EXPECT_EQ(changes.Arrived, QStringLiteral("E"));
    EXPECT_EQ(changes.Removed, QString());
    EXPECT_EQ(table.ToHostPath(QStringLiteral("E:\\a.mp3")), Disc + QStringLiteral("/a.mp3"));
}

TEST_F(DriveTableTest, GenerationChangesWithEveryRescanAndNoTwoTablesShareOne)
{
    // Readers keep what they looked up while the generation stays, so a table made where
    // another one was freed must not start from the same number.
    uint64_t seen = 0;
    // The second pass builds a new table, possibly at the address of the first, and its starting
    // generation must already exceed the last one seen.
    for (int i = 0; i < 2; ++i) {
        TDriveTable table(Environment, Hive);
        EXPECT_GT(table.Generation(), seen);
        seen = table.Generation();
        SetMounts({DiscLine()});
        table.Rescan();
        EXPECT_GT(table.Generation(), seen);
        seen = table.Generation();
        // Puts the mounts back so that the next pass starts from the same machine.
        SetMounts({StickLine(), DiscLine(), ShareLine()});
    }
}
