/*
 * Checks the desktop integration files written for a program: launcher entries with their quoting,
 * shortcuts made from Windows-style paths, and the association of a file type with a handler. The
 * quoting test works on strings alone, while the other two write real files and read them back as
 * bytes. The association test is one sequence of registering, registering again and unregistering,
 * where each step relies on the files left by the one before.
 */
#include "FakeDesktop.h"
#include "platform/DesktopEntry.h"
#include "platform/FileTypeAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString& fileName)
{
    // A file that can't be opened reads as empty, so a missing file fails the content checks below
    // rather than stopping the test.
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DesktopEntry, ExecArgumentsAreQuotedAsTheSpecificationAsks)
{
    // A stray percent sign is doubled, but the field code %f stays as it is. Spaces, a semicolon
    // or a leading dash with other letters call for quotes, and inside them the quote, dollar,
    // backtick and backslash each get a backslash. An empty argument becomes a pair of quotes,
    // since otherwise it would vanish from the command line.
    const struct {
        const char* Argument;
        const char* Quoted;
    } cases[] = {
        {"/usr/bin/korvex", "/usr/bin/korvex"},
        {"/opt/My Apps/korvex", "\"/opt/My Apps/korvex\""},
        {"/a/\"x\"$y`z`\\w", "\"/a/\\\"x\\\"\\$y\\`z\\`\\\\w\""},
        {"100%", "100%%"},
        {"%f", "%f"},
        {"-рок;ls", "\"-рок;ls\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecQuote(QString::fromUtf8(c.Argument)), QString::fromUtf8(c.Quoted)) << c.Argument;
    // The file's own escaping comes on top: a backslash inside quotes is written four times.
    TDesktopEntry entry;
    entry.Name = QStringLiteral("Korvex");
    entry.Program = QStringLiteral("/opt/a\\b c/korvex");
    entry.Arguments = {QStringLiteral("%f")};
    // The program path holds one backslash. Quoting makes it two and the file's escaping makes it
    // four, which this literal spells as eight.
    EXPECT_TRUE(DesktopEntryText(entry).contains(QStringLiteral("\nExec=\"/opt/a\\\\\\\\b c/korvex\" %f\n")))
        << DesktopEntryText(entry).toStdString();
}

TEST(DesktopEntry, ShortcutToAProgram)
{
    QTemporaryDir dir;
    // Z: stands for the host's root, so the target becomes /usr/bin/env, and the .lnk ending is
    // replaced by .desktop.
    ASSERT_TRUE(CreateShortcut(QStringLiteral("Z:\\usr\\bin\\env"), dir.path(), QStringLiteral("Korvex.lnk")));
    const QString file = dir.filePath(QStringLiteral("Korvex.desktop"));
    const QString text = QString::fromUtf8(ReadFile(file));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Korvex\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=/usr/bin/env\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=/usr/bin\n")));
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ExeOwner);
    // The same target as above, so the refusal comes from the name, which would lead out of the
    // given folder.
    EXPECT_FALSE(CreateShortcut(QStringLiteral("Z:\\usr\\bin\\env"), dir.path(), QStringLiteral("../x.lnk")));
}

// The user's data and config folders are the test run's own.
TEST(FileTypeAssociation, RegistersTheTypeKeepsOtherAssociationsAndRepeatsToTheSameFiles)
{
    TRecordingLauncher launcher; // the cache refreshers never really start
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(config);
    {
        // The scope closes the file, which flushes the text to disk before registration reads it.
        QFile list(config + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\ntext/plain=editor.desktop;\n\n[Removed Associations]\nimage/png=viewer.desktop;\n");
    }
    const TFileTypeInfo info{QStringLiteral("application/x-korvex-catalogue"), QStringLiteral("База данных Korvex v2"),
                             QStringLiteral("*.dkb"), QStringLiteral("korvex.desktop"), QStringLiteral("Korvex"),
                             QStringLiteral("/opt/korvex/korvex")};
    EXPECT_FALSE(IsFileTypeRegistered(info));
    ASSERT_TRUE(RegisterFileType(info));
    const QByteArray list = ReadFile(config + QStringLiteral("/mimeapps.list"));
    const QByteArray package = ReadFile(data + QStringLiteral("/mime/packages/korvex.xml"));
    const QByteArray entry = ReadFile(data + QStringLiteral("/applications/korvex.desktop"));
    // The new default joins the existing section after the user's own line, the removed
    // associations stay untouched, and the missing section for added associations is created at
    // the end.
    EXPECT_EQ(list, QByteArray("[Default Applications]\ntext/plain=editor.desktop;\n"
                               "application/x-korvex-catalogue=korvex.desktop;\n\n"
                               "[Removed Associations]\nimage/png=viewer.desktop;\n\n"
                               "[Added Associations]\napplication/x-korvex-catalogue=korvex.desktop;\n"));
    EXPECT_TRUE(package.contains("<mime-type type=\"application/x-korvex-catalogue\">"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.dkb\"/>"));
    EXPECT_TRUE(QString::fromUtf8(package).contains(QStringLiteral("<comment>База данных Korvex v2</comment>")));
    EXPECT_TRUE(entry.contains("\nExec=/opt/korvex/korvex %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-korvex-catalogue;\n"));
    EXPECT_TRUE(IsFileTypeRegistered(info));

    // A second registration must give the same bytes, with no repeated lines in the list.
    ASSERT_TRUE(RegisterFileType(info));
    EXPECT_EQ(ReadFile(config + QStringLiteral("/mimeapps.list")), list);
    EXPECT_EQ(ReadFile(data + QStringLiteral("/mime/packages/korvex.xml")), package);

    ASSERT_TRUE(UnregisterFileTypeHandler(info));
    EXPECT_FALSE(IsFileTypeRegistered(info));
    // The blank line straight after the text/plain entry shows that the handler's line is gone
    // while the user's default remains.
    EXPECT_TRUE(ReadFile(config + QStringLiteral("/mimeapps.list")).startsWith("[Default Applications]\ntext/plain=editor.desktop;\n\n"));
}
