#pragma once
// The main window's commands of the menus "База данных", "Вид", "Справка" and "Отладка" that
// are not file, edit or player commands, apart from their menu items: adding single files,
// checking the favourite folders, the catalogue's show switches, the background picture, the
// forum page, the table test, and the tree page names sent to the AIMP helper.
//
// Thread rules: main thread only.

#include "filework/KXUpdateRun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TCustomPlayer;
class TKXDataSet;

class TKXMainMenuCommands
{
public:
    // Starts an add run over the paths; interactive: with its window shown.
    using TStartAdd = std::function<void(const QStringList& paths, const QString& filterName,
                                         TKXAddFilesOptions options, bool interactive)>;

    explicit TKXMainMenuCommands(TKXDataSet& document);

    TKXDataSet& Document() const { return FDocument; }

    TStartAdd StartAdd; // the update runs of the engine unless a test puts its own
    // The favourite folders dialog; unset: there is none, and the user is told so.
    std::function<void()> OpenFavouritesDialog;
    // After the favourite folders were scanned: the window's last-scan time follows.
    std::function<void()> OnFavouritesScanned;
    // The window shows this picture file as its background; empty: none.
    std::function<void(const QString& fileName)> ApplyBackground;

    bool RelativePaths() const;
    bool ShowHidden() const;
    bool ShowCensured() const;
    void ToggleShowHidden();
    void ToggleShowCensured();

    // "Добавить отдельные файлы в базу данных": the chosen files, added with play lists.
    void AddSeparateFiles();
    // Interactive from the menu; silent from the scheduled scan.
    void CheckFavourites(bool interactive);

    void ChooseBackground();
    void ResetBackground();

    // The forum page's address: the registry value "ForumURL", else the default.
    static QString ForumUrl();
    // Only web addresses are opened; false when the address is not one or nothing opened it.
    bool OpenForum() const;

    // The stored paths of all items into folder/1.dblist sorted (case-sensitively) and into
    // folder/2.dblist in catalogue order, UTF-8, one a line; false (and a message) on failure.
    bool WriteTableTest(const QString& folder) const;

    // The visible tree page names, each followed by CR LF.
    static QString TreePagesText(const QStringList& names);
    // Only the AIMP driver takes them; false when the driver is another or none.
    static bool SendTreePagesToPlayer(TCustomPlayer* driver, const QStringList& names);

    static constexpr int AimpTreePagesCode = 2;

private:
    TKXDataSet& FDocument;
};
