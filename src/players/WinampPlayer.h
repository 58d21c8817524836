#pragma once
// The driver of the outside player Winamp, through its main window (class "Winamp v1.x"):
// commands go as WM_COMMAND, questions and settings as WM_USER with Winamp's IPC codes, files
// as WM_COPYDATA. AIMP offers a window of the same class, so its driver derives from this one
// and reuses the whole protocol; a window counts as the player's only when its program file
// has the player's name and its process runs as our user.
//
// The path of the player's program file is kept in the registry under "Software\BROX\Korvex\
// Players", value named by the key name; it is read at creation and written at destruction.
//
// Thread rules: the main thread and the catalogue player's watch thread; every operation is a
// blocking exchange with the player's window.

#include "platform/MessageTarget.h"
#include "players/Player.h"

#include <functional>
#include <mutex>
#include <sys/types.h>

class TWinampPlaer : public TCustomPlayer
{
public:
    TWinampPlaer();
    ~TWinampPlaer() override;

    intptr_t ExecAction(TPlayerAction action, intptr_t data) override;
    bool GetPlayList(QStringList& list) override;
    void PlayFile(const QString& fileName) override;
    void EnqueueFile(const QString& fileName) override;
    void ShowPlayer() override;
    bool FindExe() override;
    QString KeyName() const override { return QStringLiteral("winamp"); }

    // The player's main window, or an invalid target.
    virtual TMessageTarget PlayerWindow();

    // The user whose windows are trusted: this program's own by default.
    void SetTrustedUser(uid_t user) { FTrustedUser = user; }
    uid_t TrustedUser() const { return FTrustedUser; }

    // The window class both players offer.
    static QString WindowClassName() { return QStringLiteral("Winamp v1.x"); }

protected:
    // For a driver that keeps its program path under another key name.
    explicit TWinampPlaer(const QString& keyName);

    // The name the program file of the player's window must have.
    virtual QString ExeFileName() const { return QStringLiteral("winamp.exe"); }
    virtual void LaunchPlayer();
    // Waits at most timeoutMs for ready() to hold.
    static bool WaitFor(const std::function<bool()>& ready, int timeoutMs);

    int64_t Command(int64_t code);
    int64_t Ipc(int64_t code, int64_t argument = 0);
    bool ProgramFileExists() const;
    bool HasPlayerWindow() { return PlayerWindow().IsValid(); }

private:
    void HandOver(const QString& fileName);

    QString FRegistryKey;
    uid_t FTrustedUser;
    std::mutex FWindowLock;
    TMessageTarget FWinampHandle;
};
