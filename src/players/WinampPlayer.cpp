/*
 * Drives Winamp through window messages: button commands go out by Command, questions and settings
 * by Ipc, and file names by HandOver. These ask PlayerWindow for the target at each send, so a
 * player that was restarted is found again. Actions up to paClose need a usable program file,
 * whose path comes from the registry or, through FindExe, from a running player. The destructor
 * writes the path back.
 */
#include "players/WinampPlayer.h"

#include "platform/AnsiCodePage.h"
#include "platform/DesktopLauncher.h"
#include "platform/Registry.h"
#include "players/OutsidePlayerWindow.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {

const QString PlayersKey = QStringLiteral("\\Software\\BROX\\Korvex\\Players");

const QString CommentHtml = QStringLiteral(
    "<p><b>Winamp</b> — универсальный проигрыватель от компании <b>Nullsoft</b> (ныне подразделение "
    "компании AOL) для воспроизведения файлов мультимедиа и потоковой передачи в среде Microsoft Windows."
    "<br><a href=\"https://www.winamp.com\">www.winamp.com</a></p>");

// Sent as wParam of WM_COMMAND.
enum TWinampCommand : int64_t {
    wcPrevious = 40044, wcPlay = 40045, wcPause = 40046, wcStop = 40047, wcNext = 40048,
    wcBack5s = 40144, wcForward5s = 40148,
};

// Sent as lParam of WM_USER, with the argument in wParam.
enum TWinampIpc : int64_t {
    ipcClearPlayList = 101, ipcPlayState = 104, ipcPosition = 105, ipcJumpTo = 106, ipcWritePlayList = 120,
    ipcSetListPosition = 121, ipcVolume = 122, ipcListLength = 124, ipcListPosition = 125,
    ipcGetShuffle = 250, ipcGetRepeat = 251, ipcSetShuffle = 252, ipcSetRepeat = 253,
};
// Passed to ipcVolume in place of a volume, to ask for the current one.
constexpr int64_t AskVolume = -666;
constexpr int64_t CopyDataPlayFile = 100;
constexpr int LaunchWaitMs = 1500;

} // namespace

TWinampPlaer::TWinampPlaer() : TWinampPlaer(QStringLiteral("winamp"))
{
}

// The key name is also the name of the registry value. SetPlayerExeName may call the virtual
// UpdateTechInfo, which during construction does not reach an override in a derived class.
TWinampPlaer::TWinampPlaer(const QString& keyName) : FRegistryKey(keyName), FTrustedUser(::geteuid())
{
    try {
        TRegistry registry;
        if (registry.OpenKeyReadOnly(PlayersKey))
            SetPlayerExeName(registry.ReadString(FRegistryKey));
    } catch (const std::exception&) {
        // An unreadable value leaves the path empty; the user names the program again.
    }
}

// Saves the path held now, including one that FindExe picked up during the run.
TWinampPlaer::~TWinampPlaer()
{
    try {
        TRegistry registry;
        if (registry.OpenKey(PlayersKey, true))
            registry.WriteString(FRegistryKey, PlayerExeName());
    } catch (const std::exception&) {
        // Nothing to tell at shut-down: the path is asked again next time.
    }
}

TMessageTarget TWinampPlaer::PlayerWindow()
{
    // Held during the search as well, so two threads do not search at once. A failed search stores
    // an invalid target, which fails the check below next time and leads to a new search.
    const std::lock_guard lock(FWindowLock);
    if (IsStillWindow(FWinampHandle))
        return FWinampHandle;
    FWinampHandle = FindPlayerWindow(WindowClassName(), ExeFileName(), FTrustedUser);
    return FWinampHandle;
}

int64_t TWinampPlaer::Command(int64_t code)
{
    return SendToWindow(PlayerWindow(), WM_COMMAND, code, 0);
}

int64_t TWinampPlaer::Ipc(int64_t code, int64_t argument)
{
    // The argument goes before the code here: Ipc(ipcJumpTo, 30000) sends wParam 30000 and lParam
    // 106.
    return SendToWindow(PlayerWindow(), WM_USER, argument, code);
}

bool TWinampPlaer::ProgramFileExists() const
{
    const QString path = PlayerExeName();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

intptr_t TWinampPlaer::ExecAction(TPlayerAction action, intptr_t data)
{
    // Relies on the enum order, with the player commands up to paClose and the ex actions after
    // it. exGetCanUsePlaer lies beyond the limit, so the CanUsePlaer call does not come back to
    // this test and recurse.
    if (action <= paClose && !CanUsePlaer())
        return 0;
    switch (action) {
    case paPlay:
        if (PlayState() == psPause)
            Command(wcStop); // a paused track starts again from its beginning
        return Command(wcPlay);
    case paStop: return Command(wcStop);
    case paPause: return Command(wcPause);
    case paGoNext: return Command(wcNext);
    case paGoPrev: return Command(wcPrevious);
    case paSeecForward: return Command(wcForward5s);
    case paSeecRewird: return Command(wcBack5s);
    case paGetPosition: return Ipc(ipcPosition, 0);
    case paSetPosition: return Ipc(ipcJumpTo, data);
    // Argument 1 asks for the track length in seconds, and callers expect milliseconds: 245
    // becomes 245000.
    case paGetNowPlayningTotalTime: return Ipc(ipcPosition, 1) * 1000;
    case paGetPlayState: {
        const int64_t state = Ipc(ipcPlayState);
        // Other values become -1, which PlayStateFromRaw reads as psUnknown.
        return state == 0 || state == 1 || state == 3 ? state : -1;
    }
    case paGetPlayListItemsCount: return Ipc(ipcListLength);
    case paGetNowPlayningIndex: return Ipc(ipcListPosition);
    // A negative index is refused without sending anything.
    case paSetNowPlayningIndex: return data < 0 ? -1 : Ipc(ipcSetListPosition, data);
    case paWritePlayList: return Ipc(ipcWritePlayList);
    case paClearPlayList: return Ipc(ipcClearPlayList);
    case paGetShuffle: return Ipc(ipcGetShuffle);
    case paSetShuffle: return Ipc(ipcSetShuffle, data);
    case paGetRepeat: return Ipc(ipcGetRepeat);
    case paSetRepeat: return Ipc(ipcSetRepeat, data);
    case paGetMaxVolume: return 255;
    case paGetVolume: return Ipc(ipcVolume, AskVolume);
    case paSetVolume: return Ipc(ipcVolume, data);
    case paClose: return SendToWindow(PlayerWindow(), WM_CLOSE, 0, 0);
    // The disk is checked first; the window search runs when the path is empty or no longer names
    // a file, and it may replace the path.
    case exGetCanUsePlaer: return ProgramFileExists() || FindExe() ? 1 : 0;
    case exComment: return KeepText(CommentHtml);
    case exDisplayName: return KeepText(QStringLiteral("Winamp"));
    case exExeNameFilter: return KeepText(ExeFileName());
    case exNeedExeName: return 1;
    case exCheckPlugin: return 1;
    case exTechInfo:
        UpdateTechInfo();
        return KeepText(TechInfoField());
    case exReady: {
        const TMessageTarget window = PlayerWindow();
        // The cached target was checked just for its socket, so the program name is asked again.
        return window.IsValid() && IsWindowOfProgram(window, ExeFileName()) ? 1 : 0;
    }
    case exStartPlayer:
        LaunchPlayer();
        return 0;
    default: return 0; // paGetNowPlayningFileName, exNeedPlugin, exPluginInstall, exShowConfig
    }
}

// Blocks the calling thread and tests every 50 ms. The condition comes before the deadline, so it
// is tested at least once even with a timeout of 0; the wait can run over by one sleep and one
// test.
bool TWinampPlaer::WaitFor(const std::function<bool()>& ready, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void TWinampPlaer::LaunchPlayer()
{
    // A player that already has a window is not started a second time.
    if (HasPlayerWindow() || !CanUsePlaer())
        return;
    // Started as a program with no arguments, never through a shell.
    if (!DesktopLauncher().StartDetached(PlayerExeName(), {}))
        return;
    // The outcome is not reported: callers test HasPlayerWindow again.
    WaitFor([this] { return HasPlayerWindow(); }, LaunchWaitMs);
}

// True means a window was found, not that the path changed. The path is replaced when the
// program's file name fits; an unknown program gives an empty name and leaves it alone.
bool TWinampPlaer::FindExe()
{
    const TMessageTarget window = PlayerWindow();
    if (!window.IsValid())
        return false;
    const QString program = GetWindowExeName(window);
    if (QFileInfo(program).fileName().compare(ExeFileName(), Qt::CaseInsensitive) == 0)
        SetPlayerExeName(program);
    return true;
}

void TWinampPlaer::HandOver(const QString& fileName)
{
    // Winamp takes the path in the system's code page; characters it lacks become its
    // substitute. cbData counts the closing NUL.
    QByteArray bytes = AnsiCodePage::FromUnicode(fileName);
    // QByteArray does not count its own terminator in its size, so the NUL is added as a real
    // byte.
    bytes.append('\0');
    SendCopyData(PlayerWindow(), 0, CopyDataPlayFile, bytes, PlayerAnswerTimeoutMs);
}

void TWinampPlaer::PlayFile(const QString& fileName)
{
    if (!CanUsePlaer())
        return;
    if (!HasPlayerWindow())
        StartPlayer();
    // Starting may have failed or taken longer than LaunchWaitMs; the desktop's handler then gets
    // the file.
    if (!HasPlayerWindow()) {
        TCustomPlayer::PlayFile(fileName);
        return;
    }
    // The order matters: on an emptied list the new file lands at index 0, which Play(0) then
    // selects.
    ClearPlayList();
    HandOver(fileName);
    Play(0);
}

void TWinampPlaer::EnqueueFile(const QString& fileName)
{
    if (!CanUsePlaer())
        return;
    if (!HasPlayerWindow())
        StartPlayer();
    if (!HasPlayerWindow()) {
        // The base version does nothing, so without a window the file is not queued.
        TCustomPlayer::EnqueueFile(fileName);
        return;
    }
    HandOver(fileName);
}

void TWinampPlaer::ShowPlayer()
{
    if (!Ready())
        return;
    // Restored as the user left it: its place and size are the user's.
    PostWindowMessage(PlayerWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
}

// False means the player cannot be used and leaves list untouched; true with an empty list covers
// a missing or unreadable file. The file is read as it stands: having the player write it is a
// separate action, paWritePlayList.
bool TWinampPlaer::GetPlayList(QStringList& list)
{
    if (!CanUsePlaer())
        return false;
    list.clear();
    QFile file(GetPlayListFileName());
    if (GetPlayListFileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return true;
    while (!file.atEnd()) {
        // Trimming removes the line end. Lines starting with # are the comments and directives of
        // an M3U list, not files.
        const QString line = AnsiCodePage::ToUnicode(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            list.append(line);
    }
    return true;
}
