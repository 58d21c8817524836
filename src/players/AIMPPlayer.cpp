/*
 * Drives AIMP through two windows: the plug-in's helper window, which takes play-list commands and
 * catalogue items, and the player's own window, which takes stop and close. ExecAction sends
 * playback actions to the helper while it can be found and otherwise leaves them to TWinampPlaer;
 * questions about the program and the plug-in are answered here. UpdateTechInfo works out the
 * plug-in folder and the installed version, which the other methods read under FLock, so it has to
 * run before they mean anything. InstallPlugin copies the shipped plug-in there and runs it again.
 */
#include "players/AIMPPlayer.h"

#include "catalogue/KXDataBase.h"
#include "platform/DesktopLauncher.h"
#include "platform/FileOps.h"
#include "players/AIMPHelperFileRecord.h"
#include "players/OutsidePlayerWindow.h"
#include "util/KXQuestions.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString CommentHtml = QStringLiteral(
    "<p><b>AIMP</b> - это многофункциональный аудио центр. Программа создавалась по замечаниям "
    "пользователей других плееров, так что в нем сосредоточилось все самое лучшее и даже больше."
    "<br><a href=\"https://www.aimp.ru\">www.aimp.ru</a></p>");

const QString PluginFileName = QStringLiteral("aimptokx.dll");
const QString FlatPluginDir = QStringLiteral("plugins\\");
const QString OwnPluginDir = QStringLiteral("plugins\\aimptokx");
// AIMP from this version on keeps each plug-in in a folder of its own.
const QString OwnFolderVersion = QStringLiteral("3.6.0.1401");

// The largest signed 32-bit number, returned as the playing index when AIMP is not playing this
// program's list; it cannot be mistaken for a position in a real list.
constexpr int64_t NotTheProgramsList = 2147483647;
constexpr int WindowTextRoom = 1024; // 1023 characters and the NUL
// A chunk of several megabytes may take the helper a while to take in.
constexpr int DataTimeoutMs = 10000;

QString InstallWarning(const QString& text)
{
    return QStringLiteral("<img src=\"im1\\64\" align=\"absmiddle\" border=0><b>") + text
         + QStringLiteral("</b><br><a href=\"installplugin\">Установить плагин</a><br>");
}

// False for an empty path, for one that HostPathOrError turns into nothing, and for a folder.
bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString host = HostPathOrError(path);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

} // namespace

TAIMPPlayer::TAIMPPlayer(const QString& programFolder, TVersionReader readVersion)
    : TWinampPlaer(QStringLiteral("aimp")), FProgramFolder(programFolder), FReadVersion(std::move(readVersion))
{
    // Must precede UpdateTechInfo, which compares this version with the installed one.
    FCurPluginVer = PluginVersionOf(ShippedPluginPath());
    UpdateTechInfo(); // the base's creation could not reach this driver's own part
}

TAIMPPlayer::~TAIMPPlayer()
{
    // Posted rather than sent, so closing the program does not wait for AIMP to answer.
    PostWindowMessage(AIMPHelperHandle(), KXM_AIMPCOMMAND, 0, aimpProgramClosing);
}

// Looked up afresh on each call, so an AIMP that was closed or restarted is noticed at the next
// action. A window that fails IsTrustedWindow is treated as if there were none.
TMessageTarget TAIMPPlayer::AIMPHelperHandle() const
{
    const TMessageTarget helper = FindMessageTarget(HelperClassName());
    return IsTrustedWindow(helper, TrustedUser()) ? helper : TMessageTarget{};
}

// Without a helper the data is silently dropped, and the helper's answer is not passed on: the
// caller learns nothing of the outcome.
void TAIMPPlayer::SentData(int64_t code, const QByteArray& data)
{
    const TMessageTarget helper = AIMPHelperHandle();
    if (helper.IsValid())
        SendCopyData(helper, 0, code, data, DataTimeoutMs);
}

// Returns a copy made under the lock, so the caller may use it while another thread runs
// UpdateTechInfo.
QString TAIMPPlayer::PlugDir() const
{
    const std::lock_guard lock(FLock);
    return FPlugDir;
}

QString TAIMPPlayer::InstaledPluginVersion() const
{
    const std::lock_guard lock(FLock);
    return FInstaledPluginVersion;
}

QString TAIMPPlayer::ShippedPluginPath() const
{
    return FProgramFolder + QStringLiteral("/plugins/") + PluginFileName;
}

// Empty until UpdateTechInfo has found the program file. The stored value, with its Windows
// separator, only tells which layout applies; the path itself is built anew beside the player's
// executable with host slashes.
QString TAIMPPlayer::InstalledPluginFolder() const
{
    const QString dir = PlugDir();
    if (dir.isEmpty())
        return {};
    const QString aimpFolder = QFileInfo(PlayerExeName()).absolutePath();
    return dir == FlatPluginDir ? aimpFolder + QStringLiteral("/plugins") : aimpFolder + QStringLiteral("/plugins/aimptokx");
}

// Three outcomes: empty when the file is missing, "0" when it is there without a product version,
// else that version. Callers take any text that is not empty as "installed", so "0" must not
// become empty.
QString TAIMPPlayer::PluginVersionOf(const QString& fileName) const
{
    if (!QFileInfo(fileName).isFile())
        return {};
    // An unset FReadVersion counts as no version data.
    const std::optional<TFileVersionInfo> info = FReadVersion ? FReadVersion(fileName) : std::nullopt;
    // Program files here seldom carry version data: a plug-in that is there counts as there.
    if (!info || info->ProductVersion.isEmpty())
        return QStringLiteral("0");
    return info->ProductVersion;
}

QString TAIMPPlayer::PluginTechInfo(const QString& pluginPath) const
{
    // The path is escaped because it goes into HTML, where an ampersand or angle bracket in a
    // folder name would break the table.
    QString rows = QStringLiteral("<tr><td><b>Используемый плагин</b></td><td><b>") + pluginPath.toHtmlEscaped()
                 + QStringLiteral("</b></td></tr>");
    if (const std::optional<TFileVersionInfo> info = FReadVersion ? FReadVersion(pluginPath) : std::nullopt) {
        TFileVersionInfo shown = *info;
        shown.FileVersion.clear(); // version, maker and comments only
        QString table = TechInfoTable(shown);
        // These rows join the table built here, so the outer tags of the inner table are cut off:
        // 7 characters in front and 8 at the end, which is why the length shrinks by 15.
        if (!table.isEmpty())
            rows += table.mid(int(qstrlen("<table>")), table.size() - int(qstrlen("<table></table>")));
    }
    return QStringLiteral("<table>") + rows + QStringLiteral("</table>");
}

// Rebuilds the description and refreshes the plug-in folder and version on the way. Without a
// readable version resource the description starts empty, but the plug-in part is still added as
// long as the program file exists.
void TAIMPPlayer::UpdateTechInfo()
{
    const QString exe = PlayerExeName();
    const std::optional<TFileVersionInfo> info = exe.isEmpty() || !FReadVersion ? std::nullopt : FReadVersion(exe);
    QString techInfo = info ? TechInfoTable(*info) : QString();
    const QString version = info ? info->FileVersion : QString();
    if (ProgramFileExists()) {
        {
            // The lock covers this assignment alone: InstalledPluginFolder, called next, takes it
            // again through PlugDir.
            const std::lock_guard lock(FLock);
            FPlugDir = QString::localeAwareCompare(version, OwnFolderVersion) < 0 ? FlatPluginDir : OwnPluginDir;
        }
        const QString pluginPath = InstalledPluginFolder() + u'/' + PluginFileName;
        if (QFileInfo(pluginPath).isFile()) {
            // Read before locking, so no file access happens while FLock is held.
            const QString installed = PluginVersionOf(pluginPath);
            {
                const std::lock_guard lock(FLock);
                FInstaledPluginVersion = installed;
            }
            if (QString::compare(FCurPluginVer, installed) > 0)
                techInfo += InstallWarning(QStringLiteral(" Установлен устаревший плагин!"));
            else
                techInfo += PluginTechInfo(pluginPath);
        } else {
            techInfo += InstallWarning(QStringLiteral(" Плагин не установлен!"));
        }
    }
    // Stored in one call once the text is complete, together with the version it describes.
    SetTechInfoField(techInfo, version);
}

// Relies on the order of TPlayerAction: the values up to paClose are the playback actions and need
// a running player, those after it are questions and services that mostly work without one.
intptr_t TAIMPPlayer::ExecAction(TPlayerAction action, intptr_t data)
{
    if (action <= paClose) {
        const TMessageTarget helper = AIMPHelperHandle();
        if (!helper.IsValid())
            return TWinampPlaer::ExecAction(action, data);
        return HelperAction(helper, action, data);
    }
    switch (action) {
    // Evaluated left to right: FindExe searches only when the known program file is missing, and
    // the plug-in is checked only once a program was found.
    case exGetCanUsePlaer: return (ProgramFileExists() || FindExe()) && CheckPlugin() ? 1 : 0;
    case exComment: return KeepText(CommentHtml);
    case exDisplayName: return KeepText(QStringLiteral("AIMP"));
    case exExeNameFilter: return KeepText(ExeFileName());
    case exNeedExeName: return 1;
    case exNeedPlugin: return 1;
    case exCheckPlugin: return InstaledPluginVersion().isEmpty() ? 0 : 1;
    // Refreshed on each request, so a plug-in copied in by hand since the last call shows up.
    case exTechInfo:
        UpdateTechInfo();
        return KeepText(TechInfoField());
    // Both windows are required: the helper for the play list, and a player window that really
    // belongs to AIMP's executable.
    case exReady: return AIMPHelperHandle().IsValid() && IsWindowOfProgram(PlayerWindow(), ExeFileName()) ? 1 : 0;
    case exPluginInstall: return 0;
    case exStartPlayer:
        LaunchPlayer();
        return 0;
    default: return TWinampPlaer::ExecAction(action, data);
    }
}

// Called only with a helper that was just found. Some commands still go to the player's own
// window, and actions without a case here fall back to the Winamp ones.
intptr_t TAIMPPlayer::HelperAction(const TMessageTarget& helper, TPlayerAction action, intptr_t data)
{
    switch (action) {
    case paPlay:
        if (PlayState() == psPause)
            SendToWindow(PlayerWindow(), WM_COMMAND, 40047, 0); // stop: the track starts again
        return SendToWindow(helper, WM_COMMAND, 40045, 0);
    case paGetPlayListItemsCount: return SendToWindow(helper, WM_USER, 0, 124);
    case paGetNowPlayningIndex:
        // The helper is first asked whether the current list is this program's; an index into some
        // other list would point at the wrong catalogue item. An answer of 0 or less counts as no.
        if (SendToWindow(helper, KXM_AIMPCOMMAND, 0, aimpIsOwnPlayList) > 0)
            return SendToWindow(helper, WM_USER, 0, 125);
        return NotTheProgramsList;
    case paGetNowPlayningFileName: return ReadNowPlayningFileName(helper);
    // A negative index is refused here and does not reach the helper.
    case paSetNowPlayningIndex: return data < 0 ? -1 : SendToWindow(helper, WM_USER, data, 121);
    case paClearPlayList: return SendToWindow(helper, WM_USER, 0, 101);
    // Goes to the player's window, not the helper's, as it is AIMP itself that has to close.
    case paClose: return SendToWindow(PlayerWindow(), WM_CLOSE, 0, 0);
    default: return TWinampPlaer::ExecAction(action, data);
    }
}

// The name is handed over through SetPlayningFileNameField; the returned 0 carries no meaning.
// FPlayningFileNameBuf keeps the helper's raw text, so the disk is consulted only when that text
// changes.
intptr_t TAIMPPlayer::ReadNowPlayningFileName(const TMessageTarget& helper)
{
    // A helper that closed meanwhile has no text, as a window that is gone.
    const QString text = GetWindowText(helper, WindowTextRoom, PlayerAnswerTimeoutMs).value_or(QString()).trimmed();
    {
        const std::lock_guard lock(FLock);
        if (text == FPlayningFileNameBuf)
            return 0;
        FPlayningFileNameBuf = text;
    }
    // Done after the lock is released, since FileExists may have to wait for a slow disk. Text
    // that names no existing file is stored as an empty name.
    SetPlayningFileNameField(FileExists(text) ? text : QString());
    return 0;
}

void TAIMPPlayer::LaunchPlayer()
{
    if (!ProgramFileExists())
        return;
    // Started as a program with no arguments, never through a shell; AIMP is up when the
    // plug-in's helper window answers.
    if (!DesktopLauncher().StartDetached(PlayerExeName(), {}))
        return;
    // Gives up after LaunchWaitMs without reporting it, so returning from here does not prove that
    // AIMP is up; exReady tells.
    WaitFor([this] { return AIMPHelperHandle().IsValid(); }, LaunchWaitMs);
}

// A transfer is a begin message, the chunks and an end message. The helper's answer to the begin
// goes back with each chunk and with the end, which ties them together. An empty list sends the
// begin and the end with no chunk between.
void TAIMPPlayer::frEnqueueFiles(TKXDataBase& dataBase, const TDBFieldIDList& idList)
{
    const TMessageTarget helper = AIMPHelperHandle();
    if (!helper.IsValid())
        return;
    const int64_t transfer = SendToWindow(helper, KXM_AIMPCOMMAND, 0, aimpBeginTransfer);
    TAIMPChunkWriter writer([&helper, transfer](const QByteArray& chunk) {
        // Any answer counts as delivered, even 0; only a missing one makes the writer stop.
        // Capturing helper by reference is sound because the writer does not outlive this call.
        return SendCopyData(helper, transfer, aimpdcItems, chunk, DataTimeoutMs).has_value();
    });
    for (const TDBFieldID id : idList) {
        if (!writer.Add(FillAIMPFileInfo(AIMPFileInfoOf(dataBase, id))))
            break; // AIMP is gone: the rest would go nowhere
    }
    // After a failed Add this returns at once without sending.
    writer.Finish();
    SendToWindow(helper, KXM_AIMPCOMMAND, transfer, aimpEndTransfer);
}

// The order is confirm, ask the player to close, copy, refresh, start again. A refusal leaves
// everything untouched.
void TAIMPPlayer::InstallPlugin()
{
    TKXMessage question;
    question.Text = QStringLiteral("Вы действительно хотите установить плагин? Это может подребовать перезапуска проигрывателя.");
    question.Type = mtConfirmation;
    question.Buttons = mbYes | mbNo;
    question.DefaultButton = mbYes;
    question.Caption = QStringLiteral("Установка");
    if (Questions().AskMessage(question) != mrYes)
        return;
    // Asked to close before the copy, because a running AIMP would go on using the plug-in it has
    // already loaded.
    const TMessageTarget window = PlayerWindow();
    if (window.IsValid())
        SendToWindow(window, WM_CLOSE, 0, 0);

    // The general failure message, for a missing source or folder and for a plug-in that is not
    // found after the copy. A failed copy gets its own message below, which names both paths so
    // the user can do it by hand.
    const auto fail = [] {
        TKXMessage error;
        error.Text = QStringLiteral("Ошибка установки плагина, попробуйте повторить попытку позднее или установите плагин вручную");
        error.Type = mtWarning;
        error.Caption = QStringLiteral("Ошибка");
        Questions().AskMessage(error);
    };
    const QString source = ShippedPluginPath();
    const QString folder = InstalledPluginFolder();
    // An empty folder means UpdateTechInfo has not found AIMP's program file, so there is no place
    // to copy to.
    if (!QFileInfo(source).isFile() || folder.isEmpty()) {
        fail();
        return;
    }
    // The user's own copy into the player's folder: nothing runs with raised rights.
    if (!QDir().mkpath(folder) || !CopyFileWithProgress(source, folder + u'/' + PluginFileName, TCopyMode::cmOverwrite)) {
        TKXMessage denied;
        denied.Text = QStringLiteral("Нет прав на запись в папку проигрывателя «%1». Установите плагин вручную: "
                                     "скопируйте файл «%2» в эту папку.")
                          .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(source));
        denied.Type = mtWarning;
        denied.Caption = QStringLiteral("Ошибка");
        Questions().AskMessage(denied);
        return;
    }
    // Must run before the test below, as it reads the copied file and stores the version that
    // InstaledPluginVersion returns; the player is started only when there is one.
    UpdateTechInfo();
    if (!InstaledPluginVersion().isEmpty())
        StartPlayer();
    else
        fail();
}
