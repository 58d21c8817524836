/*
 * Finds a player running in another process and sends it messages. The endpoints of a window class
 * are filtered by the user of their process, then by the name of their program file. Nothing is
 * remembered here: a caller that keeps a target checks it with IsStillWindow before using it
 * again.
 */
#include "players/OutsidePlayerWindow.h"

#include "platform/MessageEndpointName.h"
#include "players/Player.h"

#include <QFileInfo>

TMessageTarget FindPlayerWindow(const QString& className, const QString& exeName, uid_t trustedUser)
{
    for (const QString& path : MessageEndpointCandidates(className, std::nullopt)) {
        const TMessageTarget candidate{path};
        if (IsTrustedWindow(candidate, trustedUser) && IsWindowOfProgram(candidate, exeName))
            return candidate;
    }
    return {};
}

bool IsTrustedWindow(const TMessageTarget& target, uid_t trustedUser)
{
    // A user that cannot be told counts as a mismatch.
    const std::optional<uid_t> user = MessageTargetUser(target);
    return user && *user == trustedUser;
}

bool IsWindowOfProgram(const TMessageTarget& target, const QString& exeName)
{
    const QString program = GetWindowExeName(target);
    // Just the last path component counts, so a file Winamp.EXE in any folder matches winamp.exe.
    return !program.isEmpty() && QFileInfo(program).fileName().compare(exeName, Qt::CaseInsensitive) == 0;
}

bool IsStillWindow(const TMessageTarget& target)
{
    return target.IsValid() && QFileInfo::exists(target.SocketPath);
}

int64_t SendToWindow(const TMessageTarget& target, uint32_t msg, int64_t wParam, int64_t lParam, int timeoutMs)
{
    // Silence and a real 0 look alike to the caller: a hung player asked for its play state seems
    // stopped.
    return SendMessageTimeout(target, msg, wParam, lParam, timeoutMs).value_or(0);
}
