/*
 * Settles start-up choices by asking the question service and calling the interfaces it is handed.
 * ChooseCatalogueFile narrows the candidate paths to one, HandleDataQuery routes a catalogue query
 * to a dialog helper whose answer goes back to the caller, and CheckPlayer tries drivers before it
 * bothers the user. TKXMediaHotKeys keeps one identifier per media key between Register and
 * Unregister, and HandleHotKey matches incoming identifiers against them.
 */
#include "mainwindow/KXStartDecisions.h"

#include "catalogue/KXPlayLists.h"
#include "players/KXPlayer.h"
#include "players/PlayersList.h"
#include "util/KXQuestions.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString KorvexCaption = QStringLiteral("Korvex");
const QString PlayerErrorCaption = QStringLiteral("Ошибка проигрывателя");

void Warn(const QString& text, const QString& caption)
{
    TKXMessage message;
    message.Text = text;
    message.Type = mtWarning;
    message.Caption = caption;
    Questions().AskMessage(message);
}

bool AskPlayerQuestion(const QString& text)
{
    TKXMessage message;
    message.Text = text;
    message.Type = mtWarning;
    message.Buttons = mbYes | mbNo;
    message.DefaultButton = mbNo;
    message.Caption = PlayerErrorCaption;
    return Questions().AskMessage(message) == mrYes;
}

// Cancelling skips the current item; a blank answer keeps the name already in query.DiskName, and
// other input is stored trimmed, so "  Jazz 5 " becomes "Jazz 5".
void AskDiskName(TKXMultiQueryParam& param, TDiskNameQueryData& query)
{
    const std::optional<QString> name =
        Questions().AskText(QStringLiteral("Ввод имени диска"),
                            QStringLiteral("Обнаружен новый съёмный диск. Введите его имя:"), query.DiskName);
    if (!name) {
        param.SkipCurrent = true;
        return;
    }
    query.DiskName = name->trimmed().isEmpty() ? query.DiskName : name->trimmed();
}

void AskInsertDisc(TKXMultiQueryParam& param, const TDiskQueryData& query)
{
    TKXMessage message;
    // The serial number is shown as eight upper-case hex digits, so 0x1A2B reads 00001A2B.
    message.Text = QStringLiteral("Вставьте диск %1 (серийный номер %2) и нажмите «ОК».\r\n"
                                  "«Пропустить» — не ждать этот файл, «Отмена» — прервать операцию.")
                       .arg(query.DiskName, QStringLiteral("%1").arg(query.DiskSN, 8, 16, QLatin1Char('0')).toUpper());
    message.Type = mtConfirmation;
    message.Buttons = mbOK | mbIgnore | mbNoToAll | mbCancel;
    message.DefaultButton = mbOK;
    message.Caption = QStringLiteral("Вставьте диск");
    message.ButtonTexts = {{mbIgnore, QStringLiteral("Пропустить")}, {mbNoToAll, QStringLiteral("Пропустить все")}};
    switch (Questions().AskMessage(message)) {
    case mrOk: break;
    case mrIgnore: param.SkipCurrent = true; break;
    case mrNoToAll: param.SkipAll = true; break;
    // Cancel and any result not listed above abort the whole operation.
    default: param.AbortAction = true; break;
    }
}

void AskPlayListDuplicates(TKXMultiQueryParam& param)
{
    TKXMessage message;
    message.Text = QStringLiteral("Некоторые из добавляемых файлов уже есть в списке воспроизведения.\r\n"
                                  "Добавить их ещё раз?");
    message.Type = mtConfirmation;
    message.Buttons = mbYes | mbNo | mbCancel;
    message.DefaultButton = mbNo;
    message.ButtonTexts = {{mbYes, QStringLiteral("Добавить все")}, {mbNo, QStringLiteral("Только новые")}};
    const TModalResult answer = Questions().AskMessage(message);
    // This mode answers the "only new" button and also stays in place when the user cancels;
    // AbortAction tells the two apart.
    TPlayListDupMode mode = pldupIgnore;
    if (answer == mrYes)
        mode = pldupAcept;
    else if (answer != mrNo)
        param.AbortAction = true;
    // Only the low byte of the pointer-sized value changes: 0x1234 becomes 0x1200 combined with
    // the mode.
    param.Data = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(param.Data) & ~uintptr_t(0xFF)) | mode);
}

} // namespace

QString ChooseCatalogueFile(const TKXMainSettings& settings, const QString& commandLinePath,
                            const TFileExists& fileExists)
{
    // A rejected command-line path leaves this default in place, so the start goes on with the
    // usual file after the warning.
    QString chosen = settings.DBFileName;
    if (!commandLinePath.isEmpty()) {
        if (!fileExists(commandLinePath))
            Warn(QStringLiteral("Файл ") + commandLinePath + QStringLiteral(" не найден."), KorvexCaption);
        else if (QFileInfo(commandLinePath).suffix().toUpper() == QStringLiteral("KXT"))
            Warn(QStringLiteral("Во время открытия файлов данного типа Korvex должен быть уже запущен.\r\n"
                                "Откройте базы данных для которой вы желаете применить настройки и повторно "
                                "откройте этот файл."),
                 KorvexCaption);
        else
            chosen = commandLinePath;
    }
    // Matters for DBFileName, which nothing has checked so far; a command-line path got here only
    // by existing.
    if (!chosen.isEmpty() && !fileExists(chosen))
        chosen.clear();
    if (settings.ForceOpenFile && !settings.ForceOpenFileName.isEmpty() && fileExists(settings.ForceOpenFileName))
        chosen = settings.ForceOpenFileName;
    return chosen;
}

void HandleDataQuery(TKXDataBase*, uint32_t queryReason, TKXMultiQueryParam& param, void* data)
{
    switch (queryReason) {
    case kxqNameNewDisc:
        // Without data the question is not asked and param stays as the caller set it.
        if (data)
            AskDiskName(param, *static_cast<TDiskNameQueryData*>(data));
        break;
    case kxqInsertDisc:
        if (data)
            AskInsertDisc(param, *static_cast<TDiskQueryData*>(data));
        break;
    case kxqPlayListDuplicates:
        AskPlayListDuplicates(param);
        break;
    default:
        break;
    }
    // Handles pending events, timers and repaints included, so other slots may run before the
    // querying code gets control back.
    QCoreApplication::processEvents();
}

void CheckPlayer(TKXPlayer& player, const TPlayersList& drivers, const std::function<void()>& openSettings)
{
    TCustomPlayer* driver = player.Control();
    if (!driver || driver->CanUsePlaer())
        return;
    // Only the null player is replaced automatically; another driver that cannot be used leads
    // straight to the questions below.
    if (driver->KeyName() == QStringLiteral("NULL Player")) {
        for (int i = 0; i < drivers.Count(); ++i) {
            TCustomPlayer* candidate = drivers.GetItem(i);
            if (candidate->FindExe() || candidate->CanUsePlaer()) {
                player.SetControl(candidate);
                break;
            }
        }
        // SetControl may have changed the driver, so it is read again; one accepted for FindExe
        // alone may still fail CanUsePlaer and go on to the questions.
        driver = player.Control();
        if (!driver || driver->CanUsePlaer())
            return;
    }
    const QString exe = driver->PlayerExeName();
    if (!exe.isEmpty() && QFileInfo::exists(exe) && driver->NeedPlugin() && !driver->CheckPlugin()) {
        if (AskPlayerQuestion(QStringLiteral("Для правильной работы проигрывателя %1 необходимо установка плагина.\r\n"
                                             "Установить плагин сейчас?")
                                  .arg(driver->DisplayName())))
            driver->InstallPlugin();
        // Either answer about the plug-in ends the check, so the settings question does not follow
        // it.
        return;
    }
    if (!driver->CanUsePlaer() &&
        AskPlayerQuestion(QStringLiteral("Проигрыватель не выбран, или настроен некорректно.\r\n"
                                         "Настроить используемый проигрыватель сейчас?")) &&
        openSettings)
        openSettings();
}

QString TKXMediaHotKeys::AtomName(TKXMediaKey key)
{
    // Indexed by TKXMediaKey, so the order must match the enum.
    static const char* const names[] = {"Korvex_VK_MEDIA_NEXT_TRACK", "Korvex_VK_MEDIA_PREV_TRACK",
                                        "Korvex_VK_MEDIA_STOP", "Korvex_VK_MEDIA_PLAY_PAUSE"};
    return QString::fromLatin1(names[key]);
}

void TKXMediaHotKeys::Register(IKXGlobalHotKeys* desktop)
{
    FDesktop = desktop;
    // Same order as TKXMediaKey. Earlier identifiers are overwritten without being released, so
    // call Unregister before registering again.
    int* ids[] = {&idNextTrack, &idPrevTrack, &idStop, &idPlayPause};
    for (int key = mkNextTrack; key <= mkPlayPause; ++key)
        *ids[key] = desktop ? desktop->RegisterHotKey(AtomName(TKXMediaKey(key)), TKXMediaKey(key)) : -1;
}

void TKXMediaHotKeys::Unregister()
{
    // Each identifier returns to -1, so a repeated call releases nothing twice. The desktop is not
    // owned and must still exist here.
    for (int* id : {&idNextTrack, &idPrevTrack, &idStop, &idPlayPause}) {
        if (FDesktop && *id >= 0)
            FDesktop->UnregisterHotKey(*id);
        *id = -1;
    }
    FDesktop = nullptr;
}

bool TKXMediaHotKeys::HandleHotKey(int id, TCustomPlayer* driver) const
{
    // Unregistered keys hold -1, so without this test an id of -1 would match one of them and
    // drive the player.
    if (id < 0 || !driver)
        return false;
    if (id == idNextTrack)
        driver->GoToNexTrack();
    else if (id == idPrevTrack)
        driver->GoToPrevTrack();
    else if (id == idStop)
        driver->Stop();
    else if (id == idPlayPause)
        driver->PlayPause();
    else
        return false;
    return true;
}
