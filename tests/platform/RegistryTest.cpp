/*
 * Exercises a registry kept as a text file in the registry editor's format, through the hive
 * object, through a TRegistry that is opened on a key, and through an INI-style wrapper over both.
 * The first group writes values and looks at their types, names and order; the next feeds import
 * text and compares export text. The rest covers damage, unreadable files, several writers at
 * once, and limits on depth and size. Where persistence matters, a further hive object on the same
 * path does the reading, so that the result has to come from the file and not from the writer's
 * memory.
 */
#include "platform/AnsiCodePage.h"
#include "platform/RegIniFile.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// GoogleTest builds a new fixture for each test, so the hive path starts without a file. The
// temporary folder goes with the fixture, after the local hives of the test body are gone.
class RegistryTest : public ::testing::Test {
protected:
    QString HiveFile() const { return FDir.filePath(QStringLiteral("registry.reg")); }
    // Returns an empty array when the file cannot be opened, so callers can't tell that from an
    // empty file.
    QByteArray HiveBytes() const
    {
        QFile file(HiveFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
    // the calling test. The bytes reach the disk when the local QFile is destroyed.
    void WriteHiveBytes(const QByteArray& bytes) const
    {
        QFile file(HiveFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir FDir;
};

// Builds UTF-16LE by hand, low byte first: U+0421 becomes 21 04. Characters beyond U+FFFF come as
// two QChar halves and need no special case.
QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveAReloadByAnotherHiveObject)
{
    const QByteArray placement(44, '\x07');
    {
        TRegistryHive hive(HiveFile());
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\BROX\\Korvex"), true));
        // Holds the characters that the file's own syntax uses: quotes, a backslash right before
        // the closing quote, and a line break, which quoted text cannot span.
        reg.WriteString(QStringLiteral("AdTxtFmt"), QStringLiteral("Композиций - %7\r\n(%3, \"%2\")\\"));
        // An empty name addresses the default value of the key, which the file format writes as @.
        reg.WriteString(QString(), QStringLiteral("по умолчанию"));
        reg.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%\\Музыка"));
        reg.WriteMultiString(QStringLiteral("Lines"), {QStringLiteral("the"), QStringLiteral("dj")});
        reg.WriteInteger(QStringLiteral("PageIndex"), -12);
        reg.WriteBinaryData(QStringLiteral("TKorvexMain"), placement);
    }
    // The writing pair went out of scope with the block above, so everything read from here on was
    // loaded from disk.
    TRegistryHive other(HiveFile());
    TRegistry reg(other);
    // Key and value names compare without case.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("software\\brox\\KORVEX\\")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("adtxtfmt")), QStringLiteral("Композиций - %7\r\n(%3, \"%2\")\\"));
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("по умолчанию"));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Path")), TRegDataType::rdExpandString);
    // Reading does not expand the variable: %HOME% comes back as it was stored, and only the data
    // type tells that it may be expanded.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Path")), QStringLiteral("%HOME%\\Музыка"));
    EXPECT_EQ(reg.ReadMultiString(QStringLiteral("Lines")), QStringList({QStringLiteral("the"), QStringLiteral("dj")}));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PageIndex")), -12);
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("TKorvexMain")), 44);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("TKorvexMain")), placement);
    // Names come back in the order they were first written, not sorted, with the default value as
    // an empty name in its place.
    EXPECT_EQ(reg.GetValueNames(), QStringList({QStringLiteral("AdTxtFmt"), QString(), QStringLiteral("Path"),
                                                QStringLiteral("Lines"), QStringLiteral("PageIndex"),
                                                QStringLiteral("TKorvexMain")}));
    EXPECT_TRUE(HiveBytes().startsWith("Windows Registry Editor Version 5.00\r\n"));
    // The masked result is zero only if neither the group nor the other accounts may read the
    // file.
    EXPECT_FALSE(QFileInfo(HiveFile()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(RegistryTest, SubKeysAreListedInTextOrderWithTheCaseTheyWereCreatedWith)
{
    TRegistryHive hive(HiveFile());
    TRegistry reg(hive);
    // Created in an order that differs from the expected one. As text "10" sorts before "2", and
    // without regard to case "alpha" sorts before "Zeta", although 'Z' has the lower character
    // code.
    for (const char* name : {"2", "10", "Zeta", "alpha"})
        ASSERT_TRUE(reg.CreateKey(QStringLiteral("Software\\ColorProfiles\\") + QLatin1String(name)));
    // Creating a key that exists under another spelling succeeds without adding one: the list
    // below still has four names, and "alpha" keeps its first spelling.
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("Software\\COLORPROFILES\\ALPHA")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\ColorProfiles"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("alpha"),
                                              QStringLiteral("Zeta")}));
    // Relative names go below the open key, names with a leading backslash below the root.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Zeta")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\ColorProfiles\\10")));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Zeta")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Zeta")));
    // With false as the second argument a missing key is not created, so opening it fails.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Missing"), false));
}

TEST_F(RegistryTest, WrongTypesAndMissingNumbersRaiseWhileMissingTextsReadEmpty)
{
    TRegistryHive hive(HiveFile());
    TRegistry reg(hive);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\T"), true));
    reg.WriteInteger(QStringLiteral("Number"), 5);
    // One byte longer than the buffer below, so the read into 44 bytes has to raise instead of
    // cutting the data short.
    reg.WriteBinaryData(QStringLiteral("Placement"), QByteArray(45, 'x'));
    char buffer[44];
    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
    // For binary data a missing value is reported as a size of 0, whereas a missing integer
    // raises, since any number returned could be a real one.
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Missing"), buffer, 44), 0);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), ERegistryException);
    EXPECT_THROW(reg.ReadString(QStringLiteral("Number")), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData(QStringLiteral("Number")), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData(QStringLiteral("Placement"), buffer, 44), ERegistryException);

    // The leading backslash is needed because this object is still open on Software\T; without it
    // the path would be looked up below that key. Reopening also changes the access: the same
    // object that wrote above now refuses to.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\T")));
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("Number"), 6), ERegistryException);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Number")), 5);
}

TEST_F(RegistryTest, IniWrapperStoresNumbersAndBooleansAsText)
{
    TRegistryHive hive(HiveFile());
    // Sections are sub-keys of this path, and an empty section name means the key itself.
    TRegIniFile ini(QStringLiteral("Software\\BROX\\Korvex"), hive);
    ini.WriteBool(QString(), QStringLiteral("DBAutoSave"), true);
    ini.WriteInteger(QString(), QStringLiteral("PageIndex"), 12);
    ini.WriteString(QStringLiteral("TAddFileCfg"), QStringLiteral("FilterName"), QStringLiteral("<нет>"));
    ini.WriteString(QString(), QStringLiteral("Garbage"), QStringLiteral("12abc"));

    // A plain TRegistry on the same hive shows the stored form. ReadString raises on a number, so
    // these reads also prove that the wrapper wrote text.
    TRegistry reg(hive);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\BROX\\Korvex"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DBAutoSave")), QStringLiteral("1"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("PageIndex")), QStringLiteral("12"));
    // A real number, not text, to show that the wrapper's ReadInteger accepts both forms.
    reg.WriteInteger(QStringLiteral("AsDword"), 7);

    EXPECT_TRUE(ini.ReadBool(QString(), QStringLiteral("DBAutoSave"), false));
    EXPECT_EQ(ini.ReadInteger(QString(), QStringLiteral("PageIndex"), 0), 12);
    EXPECT_EQ(ini.ReadInteger(QString(), QStringLiteral("AsDword"), 0), 7);
    // The whole text must be a number: "12abc" gives the default -3 and not 12.
    EXPECT_EQ(ini.ReadInteger(QString(), QStringLiteral("Garbage"), -3), -3);
    // The key itself has a PageIndex, but a missing section gives the default and does not fall
    // back to it.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Nowhere"), QStringLiteral("PageIndex"), 2), 2);
    EXPECT_FALSE(ini.ReadBool(QString(), QStringLiteral("Missing"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TAddFileCfg"), QStringLiteral("FilterName"), QString()),
              QStringLiteral("<нет>"));
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("TAddFileCfg")});
    ini.EraseSection(QStringLiteral("TAddFileCfg"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("TAddFileCfg")));
}

// The same content in the three encodings the registry editor reads.
TEST_F(RegistryTest, ImportsBothVersionsWithCyrillicValues)
{
    // The part that reads the same in both versions. Its last section uses the short root name and
    // another case, yet must land below the same key. The Folder line is appended separately
    // because its bytes depend on the version, and being last it belongs to the tags key.
    const QString body = QStringLiteral(
        "\r\n[HKEY_CURRENT_USER\\Software\\BROX\\Korvex]\r\n"
        "\"CurTheme\"=\"Athen\"\r\n"
        "@=\"Светлый \\\"2\\\" C:\\\\\"\r\n"
        "\"Count\"=dword:0000002a\r\n"
        "\"Bytes\"=hex:01,02,\\\r\n  ff\r\n"
        "; a comment\r\n"
        "[HKCU\\Software\\brox\\korvex\\plexor\\tags]\r\n"
        "\"SaveMode\"=dword:00000001\r\n");
    const QByteArray v4Expand = "\"Folder\"=hex(2):cf,e0,ef,EA,e0,00\r\n"; // "Папка" in windows-1251
    // Version 5 holds expandable text as UTF-16LE, so the first letter is 1f,04 (U+041F) where
    // version 4 has the single byte cf. Both end with a zero character.
    const QByteArray v5Expand = "\"Folder\"=hex(2):1f,04,30,04,3f,04,3a,04,30,04,00,00\r\n";
    // The last two cases share a header and have no byte-order mark. Only the Cyrillic bytes in
    // the body tell them apart, because in the ANSI code page they do not form valid UTF-8. The
    // hex(2) data of the last case is still UTF-16, as its header demands.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } files[] = {
        {"version 4, ANSI",
         QByteArray("REGEDIT4\r\n") + AnsiCodePage::FromUnicode(body) + v4Expand},
        {"version 5, UTF-16LE",
         Utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n") + body + QString::fromLatin1(v5Expand))},
        {"version 5, UTF-8",
         QByteArray("Windows Registry Editor Version 5.00\r\n") + body.toUtf8() + v5Expand},
        {"version 5 without a byte-order mark, written in the ANSI code page",
         QByteArray("Windows Registry Editor Version 5.00\r\n") + AnsiCodePage::FromUnicode(body) + v5Expand},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.Name);
        // Without this, values from the previous encoding would still be in the file and could
        // satisfy the checks for this one.
        QFile::remove(HiveFile());
        TRegistryHive hive(HiveFile());
        QString error;
        ASSERT_TRUE(hive.Import(file.Bytes, &error)) << error.toStdString();
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\BROX\\Korvex")));
        EXPECT_EQ(reg.ReadString(QStringLiteral("CurTheme")), QStringLiteral("Athen"));
        EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("Светлый \"2\" C:\\"));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), 42);
        // The list continues on a second line after a backslash, and its indentation is skipped:
        // three bytes in all.
        EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bytes")), QByteArray("\x01\x02\xff"));
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\BROX\\Korvex\\plexor\\tags")));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("SaveMode")), 1);
        EXPECT_EQ(reg.ReadString(QStringLiteral("Folder")), QStringLiteral("Папка"));
    }
}

TEST_F(RegistryTest, ImportDeletesKeysAndValuesMarkedWithAMinus)
{
    TRegistryHive hive(HiveFile());
    // Naming only the deepest key creates Old on the way, which gives the next import a branch
    // with a sub-key to delete.
    ASSERT_TRUE(hive.Import("REGEDIT4\n[HKEY_CURRENT_USER\\A\\Old\\Deep]\n\"x\"=\"1\"\n"
                            "[HKEY_CURRENT_USER\\A]\n\"Keep\"=\"1\"\n\"Drop\"=\"1\"\n"));
    // A minus before the path removes the key with everything below it, and a minus as the data
    // removes one value. Keep isn't mentioned and survives, since an import merges into the hive.
    ASSERT_TRUE(hive.Import("REGEDIT4\n[-HKEY_CURRENT_USER\\A\\Old]\n[HKEY_CURRENT_USER\\A]\n\"Drop\"=-\n"));
    EXPECT_FALSE(hive.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\A\\Old")));
    EXPECT_EQ(hive.ValueNames(QStringLiteral("HKEY_CURRENT_USER\\A")), QStringList{QStringLiteral("Keep")});
}

TEST_F(RegistryTest, MalformedImportIsRefusedWithItsLineAndChangesNothing)
{
    TRegistryHive hive(HiveFile());
    // The value that the refused imports try to replace; it must still read "old" after every
    // case.
    ASSERT_TRUE(hive.SetValue(QStringLiteral("HKEY_CURRENT_USER\\A"), TRegValue::String(QStringLiteral("v"), QStringLiteral("old"))));
    const struct {
        const char* Text;
        const char* Line;
    } cases[] = {
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"new\"\n\"w\"=hex:0g\n", "Строка 4"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"new\n", "Строка 3"},
        {"REGEDIT4\n[NOWHERE\\A]\n", "Строка 2"},
        {"REGEDIT4\n\"v\"=\"new\"\n", "Строка 2"},
        {"[HKEY_CURRENT_USER\\A]\n", "Строка 1"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:123456789\n", "Строка 3"},
        // A raw line break inside quoted text is no continuation, even after a backslash.
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"C:\\\\\nMusic\"\n\"w\"=\"x\"\n", "Строка 3"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"one\\\ntwo\"\n\"w\"=\"x\"\n", "Строка 3"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"one\\\n\"w\"=\"x\"\n", "Строка 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        QString error;
        EXPECT_FALSE(hive.Import(c.Text, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Line))) << error.toStdString();
        EXPECT_EQ(hive.Value(QStringLiteral("HKEY_CURRENT_USER\\A"), QStringLiteral("v"))->Text(), QStringLiteral("old"));
        // Where "w" stands after the faulty line, its absence shows that the import does not skip
        // the error and carry on.
        EXPECT_FALSE(hive.Value(QStringLiteral("HKEY_CURRENT_USER\\A"), QStringLiteral("w")));
    }
}

TEST_F(RegistryTest, ExportWritesTheEditorsLayoutAndReadsBackTheSame)
{
    TRegistryHive hive(HiveFile());
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\E");
    hive.SetValue(key, TRegValue::String(QStringLiteral("Имя"), QStringLiteral("a\"b\\c")));
    // Few enough digits to show the padding: the export writes eight in lower case, 00abcdef.
    hive.SetValue(key, TRegValue::Dword(QString(), 0xABCDEF));
    // Long enough to be wrapped: 22 bytes go on the line with the name, the other 8 on an indented
    // continuation line.
    hive.SetValue(key, TRegValue::Binary(QStringLiteral("Long"), QByteArray(30, '\x11')));
    // Text with a line break can't be written in quotes, so it is exported as hex(1) in UTF-16LE
    // with its closing zero: four characters and the zero make ten bytes.
    hive.SetValue(key + QStringLiteral("\\Sub"), TRegValue::String(QStringLiteral("Two"), QStringLiteral("a\r\nb")));
    TRegistry reg(hive);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\E\\Sub"), false));
    // A value with no data still gets its line, which ends right after "hex(0):".
    reg.WriteTypedData(QStringLiteral("brox.korvex"), regNone, QByteArray());

    // The exact text matters: the key comes before its sub-key, values keep the order in which
    // they were set, and a blank line closes each section.
    const QByteArray v5 = hive.Export(key, TRegFileFormat::rfVersion5Utf8);
    EXPECT_EQ(QString::fromUtf8(v5),
              QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\E]\r\n"
                             "\"Имя\"=\"a\\\"b\\\\c\"\r\n"
                             "@=dword:00abcdef\r\n"
                             "\"Long\"=hex:11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,\\\r\n"
                             "  11,11,11,11,11,11,11,11\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\E\\Sub]\r\n"
                             "\"Two\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
                             "\"brox.korvex\"=hex(0):\r\n\r\n"));

    // Each other format is read into an empty hive and exported again as UTF-8, so a loss in
    // either direction shows as a difference from v5. The Cyrillic name gets through version 4
    // because the ANSI code page has its letters.
    for (TRegFileFormat format : {TRegFileFormat::rfVersion5Utf16, TRegFileFormat::rfVersion4}) {
        const QString copyFile = FDir.filePath(QStringLiteral("copy.reg"));
        // Keeps the second round from passing on values that the first one left in the file.
        QFile::remove(copyFile);
        TRegistryHive copy(copyFile);
        ASSERT_TRUE(copy.Import(hive.Export(key, format)));
        EXPECT_EQ(copy.Export(key, TRegFileFormat::rfVersion5Utf8), v5);
    }
    EXPECT_TRUE(hive.Export(key, TRegFileFormat::rfVersion5Utf16).startsWith("\xFF\xFEW\0i\0"));
}

TEST_F(RegistryTest, ADamagedHiveIsKeptAsideAndReportedNeverEmptied)
{
    // The quote on the third line is never closed, so the file as a whole cannot be read.
    const QByteArray damaged = "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"broken\r\n";
    WriteHiveBytes(damaged);
    TRegistryHive hive(HiveFile());
    QString reported;
    // The report comes with the first access to the hive, not from its constructor, so the
    // callback must be set between the two.
    hive.OnDamaged = [&](const QString& copy, const QString&) { reported = copy; };

    // The key line itself is well formed, but nothing is taken over from a file that fails further
    // down.
    EXPECT_FALSE(hive.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\A")));
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(hive.DamagedCopy(), reported);
    QFile copy(reported);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte, so that its content can still be repaired by hand.
    EXPECT_EQ(copy.readAll(), damaged);

    // The registry goes on working on a new file.
    EXPECT_TRUE(hive.SetValue(QStringLiteral("HKEY_CURRENT_USER\\B"), TRegValue::Dword(QStringLiteral("n"), 1)));
    EXPECT_TRUE(TRegistryHive(HiveFile()).KeyExists(QStringLiteral("HKEY_CURRENT_USER\\B")));
}

TEST_F(RegistryTest, TwoHiveObjectsOnOneFileSeeEachOthersWrites)
{
    // Both objects stay alive through the test, and each one holds content that the other makes
    // out of date.
    TRegistryHive host(HiveFile());
    TRegistryHive plugIn(HiveFile());
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\brox\\korvex\\plexor\\tags");
    ASSERT_TRUE(plugIn.SetValue(key, TRegValue::Dword(QStringLiteral("ShowOpt"), 1)));
    EXPECT_EQ(host.Value(key, QStringLiteral("ShowOpt"))->Number(), 1u);
    ASSERT_TRUE(host.SetValue(key, TRegValue::Dword(QStringLiteral("SaveMode"), 3)));
    // This object last wrote before SaveMode existed. It has to take in the file's present content
    // first; writing out its older state would drop the host's value.
    ASSERT_TRUE(plugIn.SetValue(key, TRegValue::Dword(QStringLiteral("ShowOpt"), 0)));
    // The host has already read ShowOpt as 1, so it must notice that the file has changed since.
    EXPECT_EQ(host.Value(key, QStringLiteral("ShowOpt"))->Number(), 0u);
    EXPECT_EQ(plugIn.Value(key, QStringLiteral("SaveMode"))->Number(), 3u);
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing)
{
    // The last index, 149, is repeated as text in the final loop, so the two must be changed
    // together.
    constexpr int count = 150;
    QProcess first, second;
    // The macro must expand to a string literal holding the program's path. start() does not wait,
    // so both processes run while the loop below writes.
    first.start(QStringLiteral(KORVEX_REGISTRY_WRITER), {HiveFile(), QStringLiteral("a"), QString::number(count)});
    second.start(QStringLiteral(KORVEX_REGISTRY_WRITER), {HiveFile(), QStringLiteral("b"), QString::number(count)});
    // This process writes too, through its own hive object.
    TRegistryHive hive(HiveFile());
    // The three writers share one key but use different prefixes. No name is written twice, so a
    // lost update shows up as a missing name.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(hive.SetValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\Test"),
                                  TRegValue::String(QStringLiteral("c%1").arg(i), QStringLiteral("значение %1").arg(i))));
    // Both processes must have ended before the values are counted; each wait allows up to 60
    // seconds.
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    // The writer returns 2 for a wrong number of arguments and 1 if it cannot open the key.
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);

    TRegistryHive reader(HiveFile());
    const QStringList names = reader.ValueNames(QStringLiteral("HKEY_CURRENT_USER\\Software\\Test"));
    EXPECT_EQ(names.size(), 3 * count);
    for (const char* prefix : {"a", "b", "c"})
        EXPECT_EQ(reader.Value(QStringLiteral("HKEY_CURRENT_USER\\Software\\Test"), QLatin1String(prefix) + QStringLiteral("149"))
                      ->Text(),
                  QStringLiteral("значение 149"));
}

TEST_F(RegistryTest, AnUnreadableHiveIsNeverWrittenOver)
{
    // Permission bits do not stop root from reading, so the failure this test needs would not
    // occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QByteArray kept = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n";
    WriteHiveBytes(kept);
    // Leaves the file writable but not readable, so that only the failed read can hold back the
    // write.
    QFile::setPermissions(HiveFile(), QFileDevice::WriteOwner);
    TRegistryHive hive(HiveFile());
    EXPECT_FALSE(hive.SetValue(QStringLiteral("HKEY_CURRENT_USER\\B"), TRegValue::Dword(QStringLiteral("n"), 1)));
    EXPECT_FALSE(hive.LastError().isEmpty());
    // Read access must be back before HiveBytes, which would otherwise return an empty array.
    QFile::setPermissions(HiveFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(HiveBytes(), kept);
    // The same hive object recovers once the file is readable, and adding B keeps A, which it
    // could not load before.
    EXPECT_TRUE(hive.SetValue(QStringLiteral("HKEY_CURRENT_USER\\B"), TRegValue::Dword(QStringLiteral("n"), 1)));
    EXPECT_TRUE(hive.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\A")));
}

namespace {

// The root is not counted: DeepPath(2) gives HKEY_CURRENT_USER\k\k.
QString DeepPath(int levels)
{
    QString path = QStringLiteral("HKEY_CURRENT_USER");
    for (int i = 0; i < levels; ++i)
        path += QStringLiteral("\\k");
    return path;
}

} // namespace

TEST_F(RegistryTest, KeysDeeperThanTheWindowsBoundAreRefusedByImportAndWrites)
{
    TRegistryHive hive(HiveFile());
    // 513 is the first depth over the bound, as the next test shows that 512 is accepted. At 40000
    // a walk that recursed once per level would need as many stack frames.
    for (int levels : {513, 40000}) {
        SCOPED_TRACE(levels);
        QString error;
        const QByteArray text = "REGEDIT4\n[" + DeepPath(levels).toLatin1() + "]\n\"v\"=\"1\"\n";
        EXPECT_FALSE(hive.Import(text, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("512"))) << error.toStdString();
        EXPECT_FALSE(hive.SetValue(DeepPath(levels), TRegValue::Dword(QStringLiteral("v"), 1)));
        EXPECT_TRUE(hive.LastError().contains(QStringLiteral("512")));
        EXPECT_FALSE(hive.CreateKey(DeepPath(levels)));
    }
    // The refusal comes before any part of the path is created, so not even the first level is
    // left behind.
    EXPECT_FALSE(hive.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\k")));
}

TEST_F(RegistryTest, ADeepChainIsWrittenAsOnePathAndReadsBack)
{
    TRegistryHive hive(HiveFile());
    const QString deep = DeepPath(512);
    ASSERT_TRUE(hive.Import("REGEDIT4\n[" + deep.toLatin1() + "]\n\"v\"=\"1\"\n"));
    // This key has neither values nor sub-keys, so no other path implies it and it needs a line of
    // its own.
    ASSERT_TRUE(hive.CreateKey(QStringLiteral("HKEY_CURRENT_USER\\k\\empty")));
    // Keys without values that have sub-keys need no line: the deepest path creates them all.
    const QByteArray written = HiveBytes();
    // The deep path has 17 + 2 * 512 = 1041 characters, which makes the bound 3123 bytes. One line
    // for each level would take more than 271000.
    EXPECT_LT(written.size(), 3 * deep.size());
    // The closing bracket limits the match to a line for this very key; the deep path contains the
    // same beginning but goes on.
    EXPECT_EQ(written.count("[HKEY_CURRENT_USER\\k\\k\\k]"), 0);
    TRegistryHive reader(HiveFile());
    EXPECT_EQ(reader.Value(deep, QStringLiteral("v"))->Text(), QStringLiteral("1"));
    EXPECT_TRUE(reader.KeyExists(DeepPath(300)));
    EXPECT_TRUE(reader.KeyExists(QStringLiteral("HKEY_CURRENT_USER\\k\\empty")));
}

TEST_F(RegistryTest, ValuesOfAKeyWithManyKeepTheirNamesDataAndOrderThroughRemovals)
{
    // Works on a key in memory, without a hive or a file.
    TRegKey key;
    for (int i = 0; i < 2000; ++i)
        key.SetValue(TRegValue::Dword(QStringLiteral("Значение%1").arg(i), uint32_t(i)));
    // Removes 0, 3, 6 and so on up to 1998, which is 667 of the 2000 values. The lower-case names
    // also require case folding for Cyrillic letters.
    for (int i = 0; i < 2000; i += 3)
        ASSERT_TRUE(key.RemoveValue(QStringLiteral("значение%1").arg(i)));
    EXPECT_FALSE(key.RemoveValue(QStringLiteral("Значение0")));
    key.SetValue(TRegValue::Dword(QStringLiteral("ЗНАЧЕНИЕ1"), 7)); // replaced in place
    key.SetValue(TRegValue::Dword(QStringLiteral("Значение0"), 0)); // added again, at the end
    EXPECT_EQ(key.Value(QStringLiteral("значение1"))->Number(), 7u);
    // Replacing a value changes its data but keeps the spelling and the position of the first
    // write.
    EXPECT_EQ(key.Value(QStringLiteral("значение1"))->Name, QStringLiteral("Значение1"));
    EXPECT_EQ(key.Values().front().Name, QStringLiteral("Значение1"));
    EXPECT_EQ(key.Values().back().Name, QStringLiteral("Значение0"));
    // Starts at 2 because the lines above changed the first two: 0 is back although it is a
    // multiple of three, and 1 now holds 7.
    for (int i = 2; i < 2000; ++i) {
        const TRegValue* value = key.Value(QStringLiteral("Значение%1").arg(i));
        ASSERT_EQ(value != nullptr, i % 3 != 0) << i;
        if (value)
            EXPECT_EQ(value->Number(), uint32_t(i));
    }
    // A copied key must find its values by name as well, again in another case. 1999 is not a
    // multiple of three, so it was kept.
    const TRegKey copy(key);
    EXPECT_EQ(copy.Value(QStringLiteral("значение1999"))->Number(), 1999u);
}

TEST_F(RegistryTest, ImportsLargerThan64MegabytesAreRefusedWithAClearMessage)
{
    TRegistryHive hive(HiveFile());
    ASSERT_TRUE(hive.SetValue(QStringLiteral("HKEY_CURRENT_USER\\A"), TRegValue::Dword(QStringLiteral("v"), 1)));
    const QString big = FDir.filePath(QStringLiteral("big.reg"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A valid import that would set v to 2, so only the size can be the reason for refusing
        // it. The final semicolon turns the filler into a comment.
        file.write("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:00000002\n;");
        // One byte over the limit. Growing the file by resize fills it with zeros without building
        // them in memory.
        ASSERT_TRUE(file.resize(TRegistryHive::MaxImportBytes + 1)); // the rest a comment of zeros
    }
    QString error;
    EXPECT_FALSE(hive.ImportFile(big, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("64 МБ"))) << error.toStdString();
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Otherwise the message from ImportFile could satisfy the check on Import, which has to apply
    // the limit to bytes in memory too.
    error.clear();
    EXPECT_FALSE(hive.Import(file.readAll(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("64 МБ")));
    EXPECT_EQ(hive.Value(QStringLiteral("HKEY_CURRENT_USER\\A"), QStringLiteral("v"))->Number(), 1u);
}
