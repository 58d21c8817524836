/*
 * Builds a small directory tree in a temporary folder and fills a TDriveEnvironment whose paths
 * all point into it, so a TDriveTable made from Environment and Hive looks there and not at the
 * real system. The constructor makes the folders first, then the files and links inside them, and
 * last the mount table. A test changes the set of mounted drives by calling SetMounts again with
 * other lines. The object has to outlive any table built on it, because the folder is deleted with
 * it.
 */
#pragma once
// A machine made of plain folders for drive tests: a mount table with a system disk, a USB
// stick (vfat, UUID 1234-ABCD, label "MY STICK"), an audio CD in the optical drive sr0
// (iso9660, label "AUDIO_CD") and a network share (//server/Music), with the sysfs and
// /dev/disk trees that describe them.
// Header-only, shared by the platform and core tests.

#include "platform/DriveTable.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TFakeMachine {
public:
    TFakeMachine()
    {
        Root = FDir.path();
        Stick = Root + QStringLiteral("/media/user/STICK");
        Disc = Root + QStringLiteral("/media/user/AUDIO_CD");
        Share = Root + QStringLiteral("/net/music");
        // Opening a file or making a link does not create parent folders, so these have to exist
        // before the calls below.
        for (const QString& folder : {Stick, Disc, Share, Root + QStringLiteral("/sys/block/sdb"),
                                      Root + QStringLiteral("/sys/block/sdc"), Root + QStringLiteral("/sys/block/sda"), Root + QStringLiteral("/sys/block/sr0"),
                                      Root + QStringLiteral("/dev/disk/by-uuid"), Root + QStringLiteral("/dev/disk/by-label")})
            QDir().mkpath(folder);
        WriteFile(QStringLiteral("sys/block/sdb/removable"), "1\n");
        WriteFile(QStringLiteral("sys/block/sdc/removable"), "1\n");
        WriteFile(QStringLiteral("sys/block/sda/removable"), "0\n");
        // The targets are relative, as in the real tree: from dev/disk/by-uuid, ../../sdb1 is
        // dev/sdb1. No such device file is made, so the links dangle and only their targets can be
        // read.
        Link(QStringLiteral("dev/disk/by-uuid/1234-ABCD"), QStringLiteral("../../sdb1"));
        // The file name holds the four characters \x20 in place of the space, the way udev writes
        // labels.
        Link(QStringLiteral("dev/disk/by-label/MY\\x20STICK"), QStringLiteral("../../sdb1"));
        // A second stick with a UUID but no label. It is not mounted until a test passes
        // OtherStickLine to SetMounts.
        Link(QStringLiteral("dev/disk/by-uuid/AAAA-0001"), QStringLiteral("../../sdc1"));
        Link(QStringLiteral("dev/disk/by-uuid/2020-01-01-00-00-00-00"), QStringLiteral("../../sr0"));
        Link(QStringLiteral("dev/disk/by-label/AUDIO_CD"), QStringLiteral("../../sr0"));
        SetMounts({StickLine(), DiscLine(), ShareLine()});
        Environment.MountsFile = Root + QStringLiteral("/mounts");
        Environment.SysRoot = Root + QStringLiteral("/sys");
        Environment.DevRoot = Root + QStringLiteral("/dev");
        Environment.CDriveFolder = Root + QStringLiteral("/drive_c");
    }

    // Returns void because ASSERT macros need it. A failure ends only this helper, and the caller
    // runs on.
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Root + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }
    void Link(const QString& name, const QString& target) const
    {
        ASSERT_TRUE(QFile::link(target, Root + QLatin1Char('/') + name));
    }
    // Replaces the whole table. The system disk and proc come first each time, so an empty list
    // leaves just these two.
    void SetMounts(const QStringList& lines) const
    {
        WriteFile(QStringLiteral("mounts"),
                  (QStringList{QStringLiteral("/dev/sda2 / ext4 rw 0 0"), QStringLiteral("proc /proc proc rw 0 0")} + lines)
                      .join(QLatin1Char('\n'))
                      .toUtf8());
    }
    // Spaces separate the fields of a mount table, so one inside a path is written as \040: "/a b"
    // becomes "/a\040b".
    static QString Escaped(QString path) { return path.replace(QLatin1Char(' '), QLatin1String("\\040")); }
    QString StickLine() const { return QStringLiteral("/dev/sdb1 %1 vfat rw,nosuid 0 0").arg(Escaped(Stick)); }
    QString DiscLine() const { return QStringLiteral("/dev/sr0 %1 iso9660 ro 0 0").arg(Escaped(Disc)); }
    QString ShareLine() const { return QStringLiteral("//server/Music %1 cifs rw 0 0").arg(Escaped(Share)); }
    QString OtherStickLine() const
    {
        return QStringLiteral("/dev/sdc1 %1 exfat rw 0 0").arg(Escaped(Root + QStringLiteral("/media/user/OTHER")));
    }

    // Has to stay the first member: the initializer of Hive uses its path, and being destroyed
    // last it removes the folder after the hive is gone.
    QTemporaryDir FDir;
    QString Root, Stick, Disc, Share;
    TDriveEnvironment Environment;
    TRegistryHive Hive{FDir.filePath(QStringLiteral("registry.reg"))};
};
