#pragma once
// The window of an outside player, found and spoken to through the message endpoints: the
// window messages the drivers send, and the search for a player's window by its class and
// the name of its program file.
//
// An endpoint that claims to be a player is trusted only when its process runs as the trusted
// user (this program's own user unless a test says otherwise): another user's process never
// gets our file paths or commands, whatever class it claims.
//
// Any thread: every call is a blocking exchange with the other process.

#include "platform/MessageTarget.h"

#include <QString>

#include <cstdint>
#include <sys/types.h>

enum : uint32_t {
    WM_CLOSE = 0x0010,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
};
constexpr int64_t SC_RESTORE = 0xF120;

// How long a driver waits for a player's answer; a hung player costs the caller no more.
constexpr int PlayerAnswerTimeoutMs = 1000;

// The first trusted endpoint of the class whose program file has the name exeName (without
// regard to case); an invalid target when there is none.
TMessageTarget FindPlayerWindow(const QString& className, const QString& exeName, uid_t trustedUser);
// True when the target's process runs as the trusted user.
bool IsTrustedWindow(const TMessageTarget& target, uid_t trustedUser);
// True when the program file behind the target has the name exeName (without regard to case).
bool IsWindowOfProgram(const TMessageTarget& target, const QString& exeName);
// False once the endpoint closed (its socket is gone).
bool IsStillWindow(const TMessageTarget& target);

// SendMessage: the receiver's answer, 0 when it is gone or does not answer in time.
int64_t SendToWindow(const TMessageTarget& target, uint32_t msg, int64_t wParam, int64_t lParam,
                     int timeoutMs = PlayerAnswerTimeoutMs);
