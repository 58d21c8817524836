#pragma once
// The commands on the catalogue file and what decides about saving, apart from the window:
// new, open, load, save, save a copy, the recent files, the backup offered after a failed
// load, continuous auto-save, the caption and the close query. A file that fails to load
// leaves the catalogue on show, and the name it is saved under, as they were. Questions and the file
// choices go through the question service; paths are in the program's form.
//
// Thread rules: main thread only.

#include <QString>
#include <QStringList>

#include "items/KXIDLists.h"

#include <cstdint>
#include <functional>

class TCustomKXDocument;

class TKXCatalogueCommands
{
public:
    static constexpr uint32_t ChangeQuietMs = 300;   // auto-save waits this long after a change
    static constexpr uint32_t SaveIntervalMs = 10000; // and saves at most this often
    static constexpr int MaxRecentFiles = 10;

    explicit TKXCatalogueCommands(TCustomKXDocument& document);

    QString FDBFileName;
    QStringList RecentFiles;
    bool AutoSaveAllTime = false; // "Автосохранение"
    bool AutoSaveAtExit = true;   // "Автоматом сохранять при выходе"
    bool FadeRunning = false;     // a failed load waits for the end of the fade
    bool FDoDBLoadFailProcess = false;
    uint32_t FChangeTime = 0;
    uint32_t FLastSaveTime = 0;

    // Milliseconds of a steady clock; tests set their own.
    std::function<uint32_t()> TickCount;
    // Before the catalogue is replaced (the play-list tree lets go of it).
    std::function<void()> OnBeforeLoad;
    // The add dialog, after a new catalogue.
    std::function<void()> OnAddFiles;
    // After anything that changes the caption.
    std::function<void()> OnCaptionChanged;

    bool CanSave() const; // unsaved changes, or no file name yet
    // False when the user cancelled.
    bool New();
    void Open();
    bool Load();
    bool Save();
    void SaveAs();
    bool SaveDataBase(const QString& fileName);
    void HandleDBLoadFailure();
    // Called on every catalogue change that makes saving possible.
    void Changed();
    // On an idle moment: saves when continuous auto-save is due; true when it saved.
    bool IdleAutoSave();
    QString Caption() const;

    // The catalogue's items whose user flag is set, in catalogue order.
    TDBFieldIDList FlaggedItems() const;
    // Each play list that differs from its linked file is written to it ("Сохранить изменения
    // всех списков") or read again from it ("Обновить все списки из файлов"); owner owns the
    // questions. The number of lists done.
    int SaveChangedPlayLists(void* owner);
    int UpdatePlayListsFromFiles(void* owner);

    enum class TCloseAnswer { caClose, caRefuse, caHideToTray };
    // exitRequested: the exit command, not the window's close box.
    TCloseAnswer CloseQuery(bool exitRequested, bool minimizeIfPlayerActive, bool playerReady);

private:
    void AddRecent(const QString& fileName);
    QString ChooseFile(bool save) const;
    bool AskSaveFirst(bool& cancelled);

    TCustomKXDocument& FDocument;
    // The file the catalogue on show came from (or was last saved to); a failed load, which
    // leaves that catalogue as it was, gives FDBFileName back to it.
    QString FNameOfOpenCatalogue;
};
