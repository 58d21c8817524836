/*
 * Works with two names: FDBFileName is where the next save goes, FNameOfOpenCatalogue is the file
 * the catalogue on show belongs to. Load() and SaveDataBase() set the second only on success, and
 * a failed load copies it back to the first. Saves go through SaveDataBase(), except the copy
 * written by SaveAs(). Changed() and SaveDataBase() stamp the times that IdleAutoSave() compares,
 * so auto-save depends on Changed() being called for catalogue changes.
 */
#include "mainwindow/KXCatalogueCommands.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "util/KXQuestions.h"
#include "views/document/KXCatalogueFile.h"
#include "views/document/KXDataSet.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "platform/DriveTable.h"

namespace {

const QString Attention = QStringLiteral("Внимание");
const QString Korvex = QStringLiteral("Korvex");
const QString DamagedText = QStringLiteral("Файл базы данных поврежден или имеет недопустимый формат.");

TModalResult Ask(const QString& text, const QString& caption, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    TKXMessage message;
    message.Text = text;
    message.Type = mtWarning;
    message.Buttons = buttons;
    message.DefaultButton = defaultButton;
    message.Caption = caption;
    return Questions().AskMessage(message);
}

uint32_t SteadyTicks()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return uint32_t(clock.elapsed());
}

// The path is in the program's form and has to be turned into a host path before Qt can look for
// it; one that has no host path counts as missing, and so does a directory.
bool ProgramFileExists(const QString& path)
{
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

} // namespace

TKXCatalogueCommands::TKXCatalogueCommands(TCustomKXDocument& document) : TickCount(SteadyTicks), FDocument(document)
{
}

bool TKXCatalogueCommands::CanSave() const
{
    return FDocument.DataBase().DataIsChanged() || FDBFileName.isEmpty();
}

// An unchanged catalogue and the answer No give true, Yes gives the result of Save(). Only Cancel,
// or another answer than Yes and No, sets cancelled, which tells it apart from a save that failed.
bool TKXCatalogueCommands::AskSaveFirst(bool& cancelled)
{
    cancelled = false;
    if (!FDocument.DataBase().DataIsChanged())
        return true;
    switch (Ask(QStringLiteral("База данных не сохранена. Сохранить?"), Attention, mbYes | mbNo | mbCancel, mbYes)) {
    case mrYes: return Save();
    case mrNo: return true;
    default: cancelled = true; return false;
    }
}

bool TKXCatalogueCommands::New()
{
    bool cancelled = false;
    AskSaveFirst(cancelled);
    if (cancelled)
        return false;
    // With both names empty, the next Save() asks for a file instead of writing over the former
    // catalogue, and Caption() shows the bare program name.
    FDBFileName.clear();
    FNameOfOpenCatalogue.clear();
    if (OnBeforeLoad)
        OnBeforeLoad();
    FDocument.DataBase().Clear();
    if (OnCaptionChanged)
        OnCaptionChanged();
    if (OnAddFiles)
        OnAddFiles();
    return true;
}

QString TKXCatalogueCommands::ChooseFile(bool save) const
{
    TKXFileQuery query;
    query.Caption = save ? QStringLiteral("Сохранить базу данных") : QStringLiteral("Открыть базу данных");
    query.InitialPath = FDBFileName;
    query.Filter = QStringLiteral("База данных|*.dkb");
    query.Save = save;
    const QStringList chosen = Questions().ChooseFiles(query);
    // value(0) of an empty list is an empty string, so callers test for that to learn that nothing
    // was chosen.
    return chosen.value(0);
}

void TKXCatalogueCommands::Open()
{
    const QString chosen = ChooseFile(false);
    if (chosen.isEmpty())
        return;
    if (!FDBFileName.isEmpty())
        AddRecent(FDBFileName);
    // Load() takes its name from here, so it is set before the outcome is known. If the file
    // cannot be read and no backup replaces it, HandleDBLoadFailure() puts the former name back.
    FDBFileName = chosen;
    Load();
}

// The result tells whether the file itself loaded: it is false even when the failure handling then
// brought the catalogue back from the backup.
bool TKXCatalogueCommands::Load()
{
    if (FDBFileName.isEmpty())
        return false;
    if (!FDocument.LoadDataSetFile(FDBFileName)) {
        HandleDBLoadFailure();
        return false;
    }
    FNameOfOpenCatalogue = FDBFileName;
    AddRecent(FDBFileName);
    if (OnCaptionChanged)
        OnCaptionChanged();
    return true;
}

bool TKXCatalogueCommands::Save()
{
    if (!FDBFileName.isEmpty())
        return SaveDataBase(FDBFileName);
    const QString chosen = ChooseFile(true);
    if (chosen.isEmpty())
        return false;
    FDBFileName = chosen;
    return SaveDataBase(chosen);
}

// Writes a copy: FDBFileName, the recent files and the time of the last save stay as they are, so
// later saves still go to the former file.
void TKXCatalogueCommands::SaveAs()
{
    const QString chosen = ChooseFile(true);
    if (chosen.isEmpty())
        return;
    if (!FDocument.SaveDataSetFile(chosen))
        ShowMessage(QStringLiteral("Не удалось сохранить базу данных в файл\r\n%1\r\n%2")
                        .arg(chosen, FDocument.LastSaveFileExeption),
                    mtWarning);
}

// Does not set FDBFileName; Save() does that before calling. The recent files, the save time and
// the name of the open catalogue change only after the file was written.
bool TKXCatalogueCommands::SaveDataBase(const QString& fileName)
{
    if (FDocument.SaveDataSetFile(fileName)) {
        FLastSaveTime = TickCount();
        FNameOfOpenCatalogue = fileName;
        AddRecent(fileName);
        if (OnCaptionChanged)
            OnCaptionChanged();
        return true;
    }
    TKXMessage message;
    message.Text = QStringLiteral("Не удалось сохранить базу данных в файл\r\n%1\r\n%2")
                       .arg(fileName, FDocument.LastSaveFileExeption);
    message.Type = mtWarning;
    message.Caption = QStringLiteral("Ошибка сохранения базы данных");
    Questions().AskMessage(message);
    return false;
}

void TKXCatalogueCommands::HandleDBLoadFailure()
{
    // FDBFileName keeps the failed name meanwhile. The flag only notes that the handling is due;
    // this method has to be called again once FadeRunning is false.
    if (FadeRunning) {
        FDoDBLoadFailProcess = true;
        return;
    }
    FDoDBLoadFailProcess = false;
    if (OnCaptionChanged)
        OnCaptionChanged();
    // The backup's name comes from the file that failed, so it is worked out before FDBFileName is
    // set back.
    const QString backup = BackupFileNameOf(FDBFileName);
    if (!ProgramFileExists(backup)) {
        // The catalogue on show is still the one that was open: so is its name.
        FDBFileName = FNameOfOpenCatalogue;
        Ask(DamagedText, Korvex, mbOK, mbOK);
        if (OnCaptionChanged)
            OnCaptionChanged();
        return;
    }
    if (Ask(DamagedText.chopped(1) + QStringLiteral(".\r\nПопытаться востановить его из резервной копии?"), Korvex,
            mbYes | mbNo | mbCancel, mbYes) != mrYes) {
        FDBFileName = FNameOfOpenCatalogue;
        if (OnCaptionChanged)
            OnCaptionChanged();
        return;
    }
    // A loaded backup is written at once over the damaged file. FDBFileName already holds that
    // name, and a successful SaveDataBase() makes it the name of the open catalogue too.
    if (FDocument.LoadDataSetFile(backup)) {
        SaveDataBase(FDBFileName);
    } else {
        FDBFileName = FNameOfOpenCatalogue;
        Ask(QStringLiteral("Файл базы данных не удалось восстановить из резервной копии."), Korvex, mbOK, mbOK);
    }
    if (OnCaptionChanged)
        OnCaptionChanged();
}

// Each change restarts the quiet time, so a run of quick changes holds auto-save off. After
// changes at 1000 and 1200 ms the earliest save is at 1501 ms, if the last save is long enough
// ago.
void TKXCatalogueCommands::Changed()
{
    if (CanSave())
        FChangeTime = TickCount();
}

bool TKXCatalogueCommands::IdleAutoSave()
{
    if (!AutoSaveAllTime || FDBFileName.isEmpty() || !FDocument.DataBase().DataIsChanged())
        return false;
    const uint32_t now = TickCount();
    // Unsigned differences stay right across the counter's wrap-around.
    if (uint32_t(now - FChangeTime) <= ChangeQuietMs || uint32_t(now - FLastSaveTime) <= SaveIntervalMs)
        return false;
    return SaveDataBase(FDBFileName);
}

QString TKXCatalogueCommands::Caption() const
{
    if (FDBFileName.isEmpty())
        return Korvex;
    const QString mark = FDocument.DataBase().DataIsChanged() && !AutoSaveAllTime ? QStringLiteral("*") : QString();
    // arg() applies to the last literal alone, so a "%1" within the file name is left untouched.
    // The star is left out under continuous auto-save, where unsaved changes are a passing state.
    return mark + FDBFileName + QStringLiteral(" (%1 файлов в базе) - Korvex").arg(FDocument.DataBase().Count());
}

// The order matters: hiding to the tray comes before any save or question, auto-save before the
// questions, and the warning about prepared renames is asked even when the catalogue itself is
// saved.
TKXCatalogueCommands::TCloseAnswer TKXCatalogueCommands::CloseQuery(bool exitRequested, bool minimizeIfPlayerActive,
                                                                    bool playerReady)
{
    if (!exitRequested && minimizeIfPlayerActive && playerReady)
        return TCloseAnswer::caHideToTray;
    TKXDataBase& dataBase = FDocument.DataBase();
    // A catalogue without items is not written over its file unasked; if it has changes, the
    // question at the end decides.
    if ((AutoSaveAtExit || AutoSaveAllTime) && !FDBFileName.isEmpty() && dataBase.Count() > 0 &&
        dataBase.DataIsChanged() && !SaveDataBase(FDBFileName))
        return TCloseAnswer::caRefuse; // a failed save keeps the window, and the catalogue, open
    if (dataBase.FileNamesChangedCnt > 0 &&
        Ask(QStringLiteral("В базе данных есть подготовленные для переименования файлы, завершение программы "
                           "приведет к потере этих данных. Закрыть программу?"),
            Attention, mbYes | mbNo | mbCancel, mbNo) != mrYes)
        return TCloseAnswer::caRefuse;
    // Read anew, because the auto-save above may have cleared the changed state.
    if (!dataBase.DataIsChanged())
        return TCloseAnswer::caClose;
    switch (Ask(QStringLiteral("База данных не сохранена. Сохранить?"), Attention, mbYes | mbNo | mbCancel, mbYes)) {
    case mrYes: return Save() ? TCloseAnswer::caClose : TCloseAnswer::caRefuse;
    case mrNo: return TCloseAnswer::caClose;
    default: return TCloseAnswer::caRefuse;
    }
}

TDBFieldIDList TKXCatalogueCommands::FlaggedItems() const
{
    TKXDataBase& dataBase = FDocument.DataBase();
    TDBFieldIDList flagged;
    // The walk runs inside one update, so a return added between BeginUpdate() and EndUpdate()
    // would leave that update open.
    dataBase.BeginUpdate();
    for (TDBFieldID id : dataBase.AllItem())
        if (dataBase.UserFlag(id))
            flagged.push_back(id);
    dataBase.EndUpdate();
    return flagged;
}

namespace {

// The play lists whose contents differ from their linked files.
std::vector<TCustomDBPlayList*> ChangedPlayLists(const TKXDataBase& dataBase)
{
    std::vector<TCustomDBPlayList*> changed;
    if (const TDBPlayLists* lists = dataBase.PlayLists())
        for (int i = 0; i < lists->Count(); ++i)
            if (TCustomDBPlayList* list = lists->GetItem(i); list->DiffFromM3U() && !list->M3UFileName().isEmpty())
                changed.push_back(list);
    return changed;
}

} // namespace

int TKXCatalogueCommands::SaveChangedPlayLists(void* owner)
{
    int done = 0;
    // The lists are gathered before the first one is written, so a save that alters a list's
    // difference state cannot disturb the walk.
    for (TCustomDBPlayList* list : ChangedPlayLists(FDocument.DataBase()))
        done += list->SaveAsM3U(list->M3UFileName(), owner) ? 1 : 0;
    return done;
}

int TKXCatalogueCommands::UpdatePlayListsFromFiles(void* owner)
{
    int done = 0;
    // A list for which no file name comes back is skipped and not counted.
    for (TCustomDBPlayList* list : ChangedPlayLists(FDocument.DataBase()))
        if (const QString file = list->GetRealM3UFileName(owner); !file.isEmpty())
            done += list->UpdateFromFile(file, owner) ? 1 : 0;
    return done;
}

// A known name, compared without regard to case, keeps its place and is not moved to the front. A
// new one goes first, and with ten names present the last one drops out.
void TKXCatalogueCommands::AddRecent(const QString& fileName)
{
    for (const QString& known : RecentFiles)
        if (known.compare(fileName, Qt::CaseInsensitive) == 0)
            return;
    RecentFiles.prepend(fileName);
    while (RecentFiles.size() > MaxRecentFiles)
        RecentFiles.removeLast();
}
