/*
 * Carries out menu commands on the catalogue document and the stored settings, without knowing the
 * menu items. Steps that need the window or an update run go out through replaceable functions,
 * each tested before its call, so an unset one just drops that step. Both ways of adding files end
 * in StartAdd, which the constructor points at the update starters.
 */
#include "mainwindow/KXMainMenuCommands.h"

#include "catalogue/KXDataBase.h"
#include "filework/ui/KXUpdateStarters.h"
#include "mainwindow/KXMainSettings.h"
#include "platform/DesktopLauncher.h"
#include "platform/DriveTable.h"
#include "platform/MessageTarget.h"
#include "platform/RegIniFile.h"
#include "players/AIMPPlayer.h"
#include "util/KXQuestions.h"
#include "views/document/KXDataSet.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace {

const QString DefaultForumUrl = QStringLiteral("https://korvex.ru/forum/");
const QString NoFilter = QStringLiteral("<нет>");

// Only paths that begin with a slash are translated through the drive table; others pass
// unchanged, and the order is kept.
QStringList ProgramPaths(const QStringList& chosen)
{
    QStringList paths;
    for (const QString& path : chosen)
        paths << (path.startsWith(u'/') ? TDriveTable::Current().ToWindowsPath(path) : path);
    return paths;
}

// QSaveFile replaces the target only at commit, which also fails if an earlier write did. Single
// writes therefore need no check, and a failure leaves the previous file as it was.
bool WriteLines(const QString& fileName, const QStringList& lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : lines) {
        file.write(line.toUtf8());
        file.write("\r\n");
    }
    return file.commit();
}

} // namespace

TKXMainMenuCommands::TKXMainMenuCommands(TKXDataSet& document) : FDocument(document)
{
    // The function captures this object, so it must not be called after the object is gone.
    StartAdd = [this](const QStringList& paths, const QString& filterName, TKXAddFilesOptions options,
                      bool interactive) {
        if (interactive)
            StartAddFiles(&FDocument, paths, filterName, options);
        else
            StartSilentAddFiles(&FDocument, paths, filterName, options);
    };
}

bool TKXMainMenuCommands::RelativePaths() const { return FDocument.DataBase().RelativeFileNames; }
bool TKXMainMenuCommands::ShowHidden() const { return FDocument.DataBase().ShowHiden(); }
bool TKXMainMenuCommands::ShowCensured() const { return FDocument.DataBase().ShowCensured(); }

// Flips the catalogue's own value instead of taking a check mark from the menu, which reads the
// value back when it opens.
void TKXMainMenuCommands::ToggleShowHidden()
{
    TKXDataBase& dataBase = FDocument.DataBase();
    dataBase.SetShowHiden(!dataBase.ShowHiden());
}

void TKXMainMenuCommands::ToggleShowCensured()
{
    TKXDataBase& dataBase = FDocument.DataBase();
    dataBase.SetShowCensured(!dataBase.ShowCensured());
}

// A cancelled dialog gives an empty list and starts nothing. The empty filter name differs from
// CheckFavourites, which passes the stored one.
void TKXMainMenuCommands::AddSeparateFiles()
{
    TKXFileQuery query;
    query.Caption = QStringLiteral("Добавить отдельные файлы в базу данных");
    query.Filter = QStringLiteral("Все файлы (*)");
    query.Multiple = true;
    const QStringList chosen = Questions().ChooseFiles(query);
    if (chosen.isEmpty() || !StartAdd)
        return;
    StartAdd(ProgramPaths(chosen), QString(), kxaForcePlayLists, true);
}

// An empty folder list ends here: the dialog function comes first if set, and the message appears
// only for an interactive call. Otherwise OnFavouritesScanned runs as soon as StartAdd has
// returned.
void TKXMainMenuCommands::CheckFavourites(bool interactive)
{
    const QString filterName =
        TRegIniFile(KorvexRootKey()).ReadString(QStringLiteral("TAddFileCfg"), QStringLiteral("FilterName"), NoFilter);
    const QStringList& folders = FDocument.FavFolders();
    if (folders.isEmpty()) {
        if (OpenFavouritesDialog)
            OpenFavouritesDialog();
        else if (interactive)
            ShowMessage(QStringLiteral("Список избранных каталогов пуст."));
        return;
    }
    if (StartAdd)
        StartAdd(folders, filterName, 0, interactive);
    if (OnFavouritesScanned)
        OnFavouritesScanned();
}

void TKXMainMenuCommands::ChooseBackground()
{
    TKXFileQuery query;
    query.Caption = QStringLiteral("Фоновое изображение");
    query.Filter = QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.png);;JPEG (*.jpg *.jpeg);;Bitmaps (*.bmp);;"
                                  "Icons (*.ico);;PNG (*.png)");
    const QStringList chosen = Questions().ChooseFiles(query);
    if (chosen.isEmpty())
        return;
    // Only the first chosen file counts. Its translated path is both stored and applied, so the
    // setting and the picture shown name the same file.
    const QString fileName = ProgramPaths(chosen).constFirst();
    TRegIniFile(KorvexRootKey()).WriteString(QString(), QStringLiteral("MainBK"), fileName);
    if (ApplyBackground)
        ApplyBackground(fileName);
}

void TKXMainMenuCommands::ResetBackground()
{
    TRegIniFile(KorvexRootKey()).WriteString(QString(), QStringLiteral("MainBK"), QString());
    if (ApplyBackground)
        ApplyBackground(QString());
}

QString TKXMainMenuCommands::ForumUrl()
{
    return TRegIniFile(KorvexRootKey()).ReadString(QString(), QStringLiteral("ForumURL"), DefaultForumUrl);
}

bool TKXMainMenuCommands::OpenForum() const
{
    // The address is a setting anybody can edit: a file or a program there is not opened.
    const QUrl url(ForumUrl(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")))
        return false;
    return DesktopLauncher().OpenUrl(url);
}

bool TKXMainMenuCommands::WriteTableTest(const QString& folder) const
{
    const TKXDataBase& dataBase = FDocument.DataBase();
    QStringList paths;
    paths.reserve(dataBase.Count());
    for (int i = 0; i < dataBase.Count(); ++i)
        paths << dataBase.FilePath(dataBase.Items(i));
    // Sorting works on a copy, so the second file keeps the catalogue order and both have equally
    // many lines, duplicates included. QString compares by code unit, which puts "Z" before "a".
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    const QDir dir(folder);
    const QString first = dir.filePath(QStringLiteral("1.dblist"));
    const QString second = dir.filePath(QStringLiteral("2.dblist"));
    // The first failure stops the loop: if 1.dblist cannot be written, 2.dblist is not tried.
    for (const auto& [fileName, lines] : {std::pair{first, sorted}, std::pair{second, paths}})
        if (!WriteLines(fileName, lines)) {
            ShowMessage(QStringLiteral("Не удалось записать файл %1").arg(QDir::toNativeSeparators(fileName)), mtError);
            return false;
        }
    return true;
}

QString TKXMainMenuCommands::TreePagesText(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name + QStringLiteral("\r\n");
    return text;
}

bool TKXMainMenuCommands::SendTreePagesToPlayer(TCustomPlayer* driver, const QStringList& names)
{
    // The cast gives null for a null driver as well, so no driver and another driver take the same
    // way out.
    auto* aimp = dynamic_cast<TAIMPPlayer*>(driver);
    if (!aimp)
        return false;
    aimp->SentData(AimpTreePagesCode, CopyDataText(TreePagesText(names)));
    return true;
}
