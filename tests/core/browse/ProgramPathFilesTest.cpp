// Tree-page and column-set files named in program form ("C:\...") are the files the drive
// table maps them to, as every other file of the program.
#include "browse/KXColumnSets.h"
#include "browse/KXTreePages.h"

#include "CurrentDriveTable.h"
#include "FakeMachine.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Saves tree pages and column sets under drive-letter paths, checks that the file appears in the
// host folder standing for drive C, and reads it back into a fresh list. Each test gets its own
// machine, hive and drive table, which SetUp installs before a path is used.
class ProgramPathFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Machine.Environment.CDriveFolder + QStringLiteral("/Korvex")));
        Table.Install(Machine.Environment, Hive);
    }
    QString HostFile(const QString& name) const
    {
        return Machine.Environment.CDriveFolder + QStringLiteral("/Korvex/") + name;
    }

    // Must stay declared before Hive, whose initializer reads Machine.Root.
    TFakeMachine Machine;
    TRegistryHive Hive{Machine.Root + QStringLiteral("/registry.reg")};
    TCurrentDriveTable Table;
};

} // namespace

TEST_F(ProgramPathFiles, TreePagesGoWhereTheDriveTableSays)
{
    TKXTreePagesList list;
    list.SetVisibleList({2, 1});
    ASSERT_TRUE(list.SaveToFile(QStringLiteral("C:\\Korvex\\Страницы.kxt")));
    // Looks past the program's path handling: C:\Korvex\Страницы.kxt has to be
    // CDriveFolder/Korvex/Страницы.kxt on the host.
    EXPECT_TRUE(QFile::exists(HostFile(QStringLiteral("Страницы.kxt"))));
    TKXTreePagesList read;
    ASSERT_TRUE(read.LoadFromFile(QStringLiteral("c:\\korvex\\страницы.kxt"))); // Windows ignores case
    // 2 before 1 shows that the order survives, not just the members.
    EXPECT_EQ(read.VisibleList(), (TBaseList{2, 1}));
}

TEST_F(ProgramPathFiles, ColumnSetsGoWhereTheDriveTableSays)
{
    TKXColSetList list;
    list.Add(QStringLiteral("Мой набор"), {});
    list.WriteToFile(QStringLiteral("C:\\Korvex\\Колонки.bin"));
    EXPECT_TRUE(QFile::exists(HostFile(QStringLiteral("Колонки.bin"))));
    TKXColSetList read;
    read.ReadFromFile(QStringLiteral("C:\\Korvex\\Колонки.bin"));
    // Ends the test on an empty list, before item 0 is read.
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetKXColSetListItem(0).Name, QStringLiteral("Мой набор"));
}
