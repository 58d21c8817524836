/*
 * The part of a player that does not depend on the driver. Compound commands such as PlayPause are
 * built from calls to the virtual ExecAction, which a driver overrides, while the texts a driver
 * learns are stored in fields under FTextLock. That mutex is not recursive, so no method here
 * calls a virtual one while holding it.
 */
#include "players/Player.h"

#include "platform/DesktopLauncher.h"
#include "platform/MessageTarget.h"
#include "players/PlayerTechInfo.h"

// TPlayState numbers its values differently (psPlay is 0, raw 0 is stopped), so a cast would not
// do. Raw 2 gives psUnknown.
TPlayState PlayStateFromRaw(intptr_t raw)
{
    switch (raw) {
    case 0: return psStop;
    case 1: return psPlay;
    case 3: return psPause;
    default: return psUnknown;
    }
}

void TCustomPlayer::UpdateTechInfo()
{
    const std::optional<TFileVersionInfo> info = ReadFileVersionInfo(PlayerExeName());
    if (!info) {
        // Clears both texts, so nothing about a former program file stays behind.
        SetTechInfoField({}, {});
        return;
    }
    SetTechInfoField(TechInfoTable(*info), info->FileVersion);
}

intptr_t TCustomPlayer::ExecAction(TPlayerAction action, intptr_t data)
{
    return 0;
}

void TCustomPlayer::PlayFile(const QString& fileName)
{
    OpenWithDesktop(fileName);
}

void TCustomPlayer::Play(int playListIndex)
{
    if (playListIndex >= 0)
        ExecAction(paSetNowPlayningIndex, playListIndex);
    ExecAction(paPlay, 0);
}

void TCustomPlayer::PlayPause()
{
    const TPlayState state = PlayState();
    if (state == psStop || state == psUnknown)
        Play(-1);
    else
        Pause(); // the drivers take a second pause as the end of the first
}

void TCustomPlayer::SetPlayState(TPlayState value)
{
    // More than a shortcut: pausing an already paused player would make it play on.
    if (value == PlayState())
        return;
    switch (value) {
    case psPlay: Play(-1); break;
    case psStop: Stop(); break;
    case psPause: Pause(); break;
    case psUnknown: break;
    }
}

QString TCustomPlayer::PlayningFileName()
{
    // The returned number is ignored; the driver is expected to store the name during the call.
    // One that does not leaves the previous name in place.
    ExecAction(paGetNowPlayningFileName, 0);
    const std::lock_guard lock(FTextLock);
    return FPlayningFileName;
}

QString TCustomPlayer::PlayerExeName() const
{
    const std::lock_guard lock(FTextLock);
    return FPlayerExeName;
}

void TCustomPlayer::SetPlayerExeName(const QString& value)
{
    {
        const std::lock_guard lock(FTextLock);
        // The inner block releases the lock before UpdateTechInfo, which takes it again through
        // PlayerExeName and would otherwise deadlock.
        if (value == FPlayerExeName)
            return;
        FPlayerExeName = value;
    }
    UpdateTechInfo();
}

QString TCustomPlayer::PlayerVersion() const
{
    const std::lock_guard lock(FTextLock);
    return FPlayerVersion;
}

void TCustomPlayer::SetPlayningFileNameField(const QString& value)
{
    const std::lock_guard lock(FTextLock);
    FPlayningFileName = value;
}

void TCustomPlayer::SetTechInfoField(const QString& techInfo, const QString& version)
{
    const std::lock_guard lock(FTextLock);
    FTechInfo = techInfo;
    FPlayerVersion = version;
}

QString TCustomPlayer::TechInfoField() const
{
    const std::lock_guard lock(FTextLock);
    return FTechInfo;
}

intptr_t TCustomPlayer::KeepText(const QString& text)
{
    // The text actions are asked on the main thread; the caller copies the answer at once.
    FAnswerText = text;
    // Even an empty text gives a non-null pointer, so 0 is left to mean that the action has no
    // text.
    return reinterpret_cast<intptr_t>(FAnswerText.utf16());
}

QString TCustomPlayer::TextOf(TPlayerAction action)
{
    if (action == exTechInfo)
        UpdateTechInfo();
    const intptr_t answer = ExecAction(action, 0);
    // Actions a driver does not know answer 0, which must not be read as a pointer. The conversion
    // below copies up to the NUL.
    if (answer == 0)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(answer));
}

QString GetWindowExeName(const TMessageTarget& window)
{
    return MessageTargetProgramFile(window);
}
