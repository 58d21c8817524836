/*
 * Checks how TSysImageList turns a path into an image index and an index into an icon, using real
 * files in a temporary directory. The fixture gives each test a new folder and a new list; a path
 * goes through ImageIndexOf, and the index it returns goes on to IconNamesOf or Icon. Program
 * icons are numbered from ExeIndexBase up and other files stay below it. The last test puts the
 * icons into a widget and saves its picture.
 */
#include "controls/KXIconTheme.h"
#include "controls/SysImg.h"

#include "platform/SpecialFolders.h"

#include "Screenshot.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

class SysImgTest : public ::testing::Test
{
protected:
    // Folder and List are built before this body runs, so the theme is set after the list exists
    // but before a test asks it for an icon.
    SysImgTest() { UseProgramIconTheme(); }

    // Returns the path of the new file. The local QFile closes on return, so the bytes are on the
    // disk before the caller asks for an index. A failed open is reported, but the path is still
    // returned.
    QString MakeFile(const QString& name, const QByteArray& bytes = "x")
    {
        const QString path = Folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // value(0) gives an empty string when the index has no names, so such an index fails the
    // comparison instead of reading past the list.
    QString FirstName(int index) const { return TSysImageList::IconNamesOf(index).value(0); }

    QTemporaryDir Folder;
    TSysImageList List;
};

} // namespace

TEST_F(SysImgTest, CommonFileTypesGetTheirThemeIconsOnceCachedPerPath)
{
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Icon;
    } files[] = {
        {"Кино - Группа крови.mp3", "ID3\x03", "audio-mpeg"},
        {"Аквариум.flac", "fLaC", "audio-flac"},
        {"обложка.jpg", "\xFF\xD8\xFF\xE0", "image-jpeg"},
        {"список.txt", "строка", "text-plain"},
        {"плейлист.m3u", "#EXTM3U\n", "audio-x-mpegurl"},
    };
    for (const auto& entry : files) {
        const QString path = MakeFile(QString::fromUtf8(entry.Name), entry.Bytes);
        const int index = List.ImageIndexOf(path, false);
        // Index 0 is what a file without an extension gets in the next test, so a known type has
        // to land above it.
        EXPECT_GT(index, 0) << entry.Name;
        EXPECT_EQ(FirstName(index), QString::fromLatin1(entry.Icon)) << entry.Name;
        EXPECT_EQ(List.ImageIndexOf(path, false), index) << entry.Name;
        EXPECT_FALSE(List.Icon(index).isNull()) << entry.Name;
        // One name known to the theme is enough: the first name may be missing there as long as a
        // later one can stand in for it.
        const QStringList names = TSysImageList::IconNamesOf(index);
        EXPECT_TRUE(std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
            return QIcon::hasThemeIcon(name);
        })) << entry.Name; // never a blank icon
    }
    EXPECT_EQ(List.ImageIndexOf(QString(), false), -1);
}

TEST_F(SysImgTest, FoldersSpecialFoldersAndMissingFiles)
{
    EXPECT_EQ(FirstName(List.ImageIndexOf(Folder.path(), false)), QStringLiteral("folder"));
    // The flag picks the open look: the same path gives "folder" with false and "folder-open" with
    // true.
    EXPECT_EQ(FirstName(List.ImageIndexOf(Folder.path(), true)), QStringLiteral("folder-open"));

    // The desktop, in the program's path form, with and without its trailing backslash.
    QDir().mkpath(SpecialFolderHostPath(TSpecialFolder::sfDesktop));
    // The directory is made through its host path but asked for through the program's own form, so
    // the lookup has to recognise a path with backslashes.
    const QString desktop = SpecialFolderPath(TSpecialFolder::sfDesktop);
    EXPECT_EQ(FirstName(List.ImageIndexOf(desktop, false)), QStringLiteral("user-desktop"));
    EXPECT_EQ(List.ImageIndexOf(desktop + QLatin1Char('\\'), false), List.ImageIndexOf(desktop, false));

    // A missing file is shown as files of its type are, and nothing is made on the disk.
    const QStringList before = QDir::temp().entryList(QDir::Files);
    EXPECT_EQ(FirstName(List.ImageIndexOf(Folder.filePath(QStringLiteral("нет.ogg")), false)),
              QStringLiteral("audio-ogg"));
    // An unknown extension still gets the generic type name, whereas a name with no extension at
    // all gets index 0 below.
    EXPECT_EQ(FirstName(List.ImageIndexOf(Folder.filePath(QStringLiteral("нет.zzqx")), false)),
              QStringLiteral("application-octet-stream"));
    EXPECT_EQ(QDir::temp().entryList(QDir::Files), before);
    EXPECT_EQ(List.ImageIndexOf(Folder.filePath(QStringLiteral("нет_расширения")), false), 0);
}

TEST_F(SysImgTest, ProgramIconsComeFromTheDesktopEntriesAtTheirOwnIndexes)
{
    // A program that a desktop entry of the user starts, and a desktop entry itself.
    const QString program = MakeFile(QStringLiteral("плеер"), "#!/bin/sh\n");
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QDir().mkpath(applications);
    QFile entry(applications + QStringLiteral("/korvex-test-player.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // Exec holds the full path of the program in quotes, which ties this entry to that file; Icon
    // names the picture it should get.
    entry.write(("[Desktop Entry]\nType=Application\nName=Плеер\nExec=\"" + program.toUtf8() +
                 "\" %F\nIcon=multimedia-player\n"));
    // QFile buffers what is written, so the entry is closed before the list has to read it.
    // MakeFile does the same for the launcher.
    entry.close();
    const QString launcher = MakeFile(QStringLiteral("кнопка.desktop"), "[Desktop Entry]\nIcon=media-playback-start\n");

    // The number after the last colon picks an icon of the file: ":0" exists, while ":3" and ":x"
    // below do not lead to a program icon.
    const int programIcon = List.ImageIndexOf(program + QStringLiteral(":0"), false);
    EXPECT_GE(programIcon, TSysImageList::ExeIndexBase);
    EXPECT_EQ(List.ImageIndexOf(program + QStringLiteral(":0"), false), programIcon);
    const int launcherIcon = List.ImageIndexOf(launcher + QStringLiteral(":0"), false);
    // A new program icon takes the next index, which also shows that the repeated request above
    // did not use one up.
    EXPECT_EQ(launcherIcon, programIcon + 1);
    EXPECT_FALSE(List.Icon(programIcon).isNull());

    // No such icon, or no number: the path is a plain file.
    EXPECT_LT(List.ImageIndexOf(program + QStringLiteral(":3"), false), TSysImageList::ExeIndexBase);
    EXPECT_LT(List.ImageIndexOf(program + QStringLiteral(":x"), false), TSysImageList::ExeIndexBase);
}

TEST_F(SysImgTest, WorkersAskAtTheSameTimeAndGetOneIndexPerType)
{
    const QString path = MakeFile(QStringLiteral("песня.mp3"), "ID3\x03");
    // ImageIndexOf gives -1 for an empty path, so -2 marks a slot that no worker has filled.
    std::vector<int> found(8, -2);
    std::vector<std::thread> workers;
    // Each worker writes its own element and the vector is not resized, so found needs no lock.
    // The number i is copied because the loop changes it while the threads run.
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&, i] { found[i] = List.ImageIndexOf(path, false); });
    // The results may be read only after the joins, and a std::thread destroyed while still
    // joinable would end the program.
    for (std::thread& worker : workers)
        worker.join();
    for (int index : found)
        EXPECT_EQ(index, found.front());
}

TEST_F(SysImgTest, ToolbarSetShowsTheStandardPictures)
{
    List.SetIconSet(isToolbar);
    EXPECT_EQ(List.Count(), 33);
    // A QIcon can be non-null and still have nothing to draw at a given size, so the pixmap itself
    // is tested.
    for (int index = 0; index < List.Count(); ++index)
        EXPECT_FALSE(List.Icon(index).pixmap(16).isNull()) << index;
    List.SetIconSize(isLargeIcons);
    EXPECT_EQ(List.Width(), 32);
}

TEST_F(SysImgTest, Screenshot)
{
    QListWidget view;
    view.setViewMode(QListView::ListMode);
    view.setIconSize(QSize(16, 16));
    const char* names[] = {"Кино - Группа крови.mp3", "Аквариум - Город золотой.flac", "Обложка альбома.jpg",
                           "Список покупок.txt", "Избранное.m3u8", "Запись концерта.ogg", "Неизвестный.zzqx"};
    for (const char* name : names) {
        const QString path = MakeFile(QString::fromUtf8(name));
        // The view is given as parent and owns the item, so nothing deletes it here.
        new QListWidgetItem(List.Icon(List.ImageIndexOf(path, false)), QString::fromUtf8(name), &view);
    }
    new QListWidgetItem(List.Icon(List.ImageIndexOf(Folder.path(), false)), QStringLiteral("Музыка (папка)"), &view);
    view.resize(320, 190);
    SaveScreenshot(view, QStringLiteral("TSysImageList"));
}
