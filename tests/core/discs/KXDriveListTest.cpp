/*
 * Checks the drive list, the drive notifier and the catalogue's disc handling against a made-up
 * Linux machine in a temporary folder. SetUp writes the folders, device links and mount table and
 * then installs them as the current drive table. After that each change goes through Remount,
 * which rewrites the mounts file and calls Check on the shared notifier. The tests then read the
 * results back as letters, serials, disc names, paths or events.
 */
#include "catalogue/KXDataBase.h"
#include "CurrentDriveTable.h"
#include "discs/KXDriveList.h"
#include "discs/KXDriveManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A machine made of folders: a USB stick (FAT serial 1234-ABCD), a card reader stick
// (AAAA-0001) and an optical drive whose disc comes and goes, plus a network share. The test
// drive table is the program's current one while a test runs.
class DriveListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Root = FDir.path();
        for (const char* folder : {"media/STICK", "media/CARD", "media/AUDIO_CD", "net/music", "sys/block/sdb",
                                   "sys/block/sdc", "dev/disk/by-uuid", "dev/disk/by-label"})
            QDir().mkpath(Root + u'/' + QString::fromUtf8(folder));
        WriteFile("sys/block/sdb/removable", "1\n");
        WriteFile("sys/block/sdc/removable", "1\n");
        // The link's name carries the volume serial: 1234-ABCD is read back as 0x1234ABCD. The
        // target is relative to the link's folder, so it means dev/sdb1, matching the device in
        // the stick's mount line.
        Link("dev/disk/by-uuid/1234-ABCD", "../../sdb1");
        Link("dev/disk/by-uuid/AAAA-0001", "../../sdc1");
        Link("dev/disk/by-uuid/C0DE-0005", "../../sr0");
        Environment.MountsFile = Root + QStringLiteral("/mounts");
        Environment.SysRoot = Root + QStringLiteral("/sys");
        Environment.DevRoot = Root + QStringLiteral("/dev");
        Environment.CDriveFolder = Root + QStringLiteral("/drive_c");
        SetMounts({Stick()}); // the optical drive is empty, the card reader has no card
        Table.Install(Environment, Hive);
    }


    void WriteFile(const char* name, const QByteArray& bytes)
    {
        // WriteOnly truncates, so each call replaces the whole file and no mount line is left over
        // from an earlier Remount.
        QFile file(Root + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void Link(const char* name, const char* target)
    {
        ASSERT_TRUE(QFile::link(QString::fromUtf8(target), Root + u'/' + QString::fromUtf8(name)));
    }
    void SetMounts(const QStringList& lines)
    {
        WriteFile("mounts", (QStringList{QStringLiteral("/dev/sda2 / ext4 rw 0 0")} + lines).join(u'\n').toUtf8());
    }
    // Mount table changes reach the lists as the volume events of the running program do.
    void Remount(const QStringList& lines)
    {
        SetMounts(lines);
        // Check is called here rather than waited for, so a test can read its lists as soon as
        // Remount returns.
        TDriveListsNotificaor::Instance().DriveNotification()->Check();
    }
    QString Stick() const { return QStringLiteral("/dev/sdb1 %1/media/STICK vfat rw 0 0").arg(Root); }
    QString Card() const { return QStringLiteral("/dev/sdc1 %1/media/CARD vfat rw 0 0").arg(Root); }
    QString Disc() const { return QStringLiteral("/dev/sr0 %1/media/AUDIO_CD iso9660 ro 0 0").arg(Root); }
    QString Share() const { return QStringLiteral("//server/music %1/net/music cifs rw 0 0").arg(Root); }

    QTemporaryDir FDir;
    QString Root;
    TDriveEnvironment Environment;
    // Built from FDir and therefore declared after it. Members are destroyed in reverse order, so
    // Table goes first, while Hive and the temporary folder still exist.
    TRegistryHive Hive{FDir.filePath(QStringLiteral("registry.reg"))};
    TCurrentDriveTable Table;
};

// Flattens a list into one string in index order, with each serial padded to eight hex digits:
// serial 0xC0DE0005 on E becomes E=C0DE0005. toUpper is needed because arg writes hex digits in
// lower case.
QString Entries(const TDriveList& list)
{
    QString text;
    for (int i = 0; i < list.Count(); ++i) {
        const TDriveListItem item = list.GetItem(i);
        text += QStringLiteral("%1=%2 ").arg(item.DriveChar).arg(item.DriveSN, 8, 16, QLatin1Char('0')).toUpper();
    }
    return text.trimmed();
}

} // namespace

TEST_F(DriveListTest, ListsFollowVolumesThatComeAndGo)
{
    TDriveList list;
    EXPECT_EQ(Entries(list), QStringLiteral("D=1234ABCD")); // no empty drive, no fixed C
    EXPECT_EQ(list.GetItem(0).DriveName, QString());

    // The disc takes index 0 and pushes the stick to index 1, as later letters stand first; an
    // index therefore holds only until the next rebuild.
    Remount({Stick(), Disc()}); // a disc goes in
    EXPECT_EQ(Entries(list), QStringLiteral("E=C0DE0005 D=1234ABCD"));
    Remount({Stick(), Disc(), Card()}); // a card: letters from Z down
    EXPECT_EQ(Entries(list), QStringLiteral("F=AAAA0001 E=C0DE0005 D=1234ABCD"));

    list.SetDriveNameOfSN(0xC0DE0005u, QStringLiteral("Rock 01"));
    Remount({Stick(), Disc(), Card(), Share()}); // a share is no drive: nothing is rebuilt
    EXPECT_EQ(list.GetItem(1).DriveName, QStringLiteral("Rock 01"));

    Remount({Disc()});
    EXPECT_EQ(Entries(list), QStringLiteral("E=C0DE0005"));
    EXPECT_EQ(list.GetItem(0).DriveName, QString()); // a rebuild forgets the names
}

TEST_F(DriveListTest, LookupsByLetterNameAndSerial)
{
    Remount({Stick(), Disc()});
    TDriveList list;
    list.SetDriveNameOfSN(0x1234ABCDu, QStringLiteral("Флешка"));
    // Letters match in either case. C exists as a drive but is not listed, so it gives -1, as an
    // unknown name or serial does.
    EXPECT_EQ(list.IndexOf(QChar(u'e')), 0);
    EXPECT_EQ(list.IndexOf(QChar(u'D')), 1);
    EXPECT_EQ(list.IndexOf(QChar(u'C')), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("флешка")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Rock")), -1);
    EXPECT_EQ(list.IndexOfSN(0xC0DE0005u), 0);
    EXPECT_EQ(list.IndexOfSN(7), -1);
    EXPECT_EQ(list.GetItem(5).DriveChar, QChar());
    // C is not in the list, so its letter stands in for a name; a listed drive gives its disc
    // name, and an empty path gives an empty string.
    EXPECT_EQ(list.DriveName(QStringLiteral("C:\\Music\\a.mp3")), QStringLiteral("C"));
    EXPECT_EQ(list.DriveName(QStringLiteral("d:\\a.mp3")), QStringLiteral("Флешка"));
    EXPECT_EQ(list.DriveName(QString()), QString());
}

TEST_F(DriveListTest, CatalogueStoresFilesOnDiscsUnderTheirNames)
{
    TKXDataBase db;
    int questions = 0;
    // Called when the catalogue meets a disc it has no name for. The answer goes back through
    // data, which points to a TDiskNameQueryData for this reason code.
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam&, void* data) {
        ASSERT_EQ(reason, uint32_t(kxqNameNewDisc));
        ++questions;
        static_cast<TDiskNameQueryData*>(data)->DiskName = QStringLiteral("Флешка");
    };
    TKXMultiQueryParam query;
    const TDBFieldID onStick = db.AddFile(QStringLiteral("D:\\Music\\a.mp3"), query);
    const TDBFieldID second = db.AddFile(QStringLiteral("d:\\Music\\b.mp3"), query);
    const TDBFieldID fixed = db.AddFile(QStringLiteral("C:\\Music\\c.mp3"), query);
    ASSERT_TRUE(onStick && second && fixed);
    EXPECT_EQ(questions, 1); // the disc's name is known from then on
    EXPECT_EQ(db.FilePath(onStick), QStringLiteral("[Флешка]:\\Music\\a.mp3"));
    EXPECT_EQ(db.DiscSN(onStick), 0x1234ABCDu);
    EXPECT_EQ(db.FieldAsString(fkxDriveName, onStick, true), QStringLiteral("[Флешка]"));
    EXPECT_EQ(db.DiscSN(fixed), 0u);

    // The stored path holds the disc's name. AbsPath puts the current letter in its place only
    // while the stick is mounted; otherwise the bracketed name stays.
    EXPECT_TRUE(db.Avaliable(onStick));
    EXPECT_EQ(db.AbsPath(onStick), QStringLiteral("D:\\Music\\a.mp3"));
    Remount({Disc()}); // the stick leaves
    EXPECT_FALSE(db.Avaliable(onStick));
    EXPECT_EQ(db.AbsPath(onStick), QStringLiteral("[Флешка]:\\Music\\a.mp3"));
    EXPECT_TRUE(db.Avaliable(fixed));
    Remount({Stick(), Card()}); // back again, under another letter if need be
    EXPECT_TRUE(db.Avaliable(onStick));
    EXPECT_EQ(db.AbsPath(onStick), QStringLiteral("D:\\Music\\a.mp3"));
}

TEST_F(DriveListTest, DriveManagerKnowsDrivesAndReportsEvents)
{
    // A notifier of its own over the installed table. Remount calls Check on the shared one, yet
    // the events below reach this one as well.
    TDriveNotification drives(*Table);
    ASSERT_TRUE(drives.GetDriveInfoChr(QChar(u'd')));
    const TWinDriveInfo& stick = *drives.GetDriveInfoChr(QChar(u'd'));
    EXPECT_TRUE(stick.RemovableMedia());
    EXPECT_EQ(stick.MediaType(), wdrmUnspecified);
    EXPECT_EQ(stick.DriveRoot(), QStringLiteral("D:\\"));
    ASSERT_TRUE(stick.Volume());
    EXPECT_EQ(stick.Volume()->SerialNumber(), 0x1234ABCDu);
    EXPECT_EQ(stick.Volume()->FileSystem(), QStringLiteral("FAT32"));
    EXPECT_FALSE(drives.GetDriveInfoChr(QChar(u'C'))->RemovableMedia());
    EXPECT_FALSE(drives.GetDriveInfoChr(QChar(u'Q')));
    EXPECT_THROW(TWinDriveInfo(QChar(u'Q'), *Table), EDriveAbort);

    QString events;
    drives.OnArrival = [&](TDriveNotification*, QChar drive) { events += QStringLiteral("+%1").arg(drive); };
    drives.OnRemoval = [&](TDriveNotification*, QChar drive) { events += QStringLiteral("-%1").arg(drive); };
    drives.SetEventsEnabled(true);
    TDriveList list;
    Remount({Stick(), Disc()}); // a letter that comes with its volume joins the table
    ASSERT_TRUE(drives.GetDriveInfoChr(QChar(u'E')));
    EXPECT_EQ(drives.GetDriveInfoChr(QChar(u'E'))->MediaType(), wdrmOptical);
    EXPECT_TRUE(drives.GetDriveInfoChr(QChar(u'E'))->Volume());
    // Unmounting takes the volume away but not the drive: E stays in the table with no volume.
    Remount({Stick(), Share()}); // the share has no letter: no event for it
    EXPECT_EQ(events, QStringLiteral("+E-E"));
    EXPECT_FALSE(drives.GetDriveInfoChr(QChar(u'E'))->Volume());
    EXPECT_EQ(Entries(list), QStringLiteral("D=1234ABCD")); // the lists heard the same events
    // The stick goes too, but with events off no -D is added to the string.
    drives.SetEventsEnabled(false);
    Remount({});
    EXPECT_EQ(events, QStringLiteral("+E-E"));
}
