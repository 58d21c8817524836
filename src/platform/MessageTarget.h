#pragma once
// The sending side of the message endpoints, in place of FindWindow, SendMessageTimeout,
// PostMessage and WM_COPYDATA. A target is found by class name (and title); sending waits for
// the receiver's handler at most the time-out and gives its numeric result.
//
// Each call is blocking and needs no event loop, so it may be used before the application's
// loop runs. Sending to an endpoint of the calling thread itself cannot be answered and runs
// into the time-out.
//
// Thread rules: any thread; a target is a value.

#include "platform/WindowMessage.h"

#include <QString>

#include <optional>
#include <sys/types.h>

struct TMessageTarget
{
    QString SocketPath; // empty: nothing found
    bool IsValid() const { return !SocketPath.isEmpty(); }
};

// The first live endpoint of the class (and of the title when one is given); an invalid
// target when none answers. Sockets left by ended processes are skipped.
TMessageTarget FindMessageTarget(const QString& className, const std::optional<QString>& title = std::nullopt);

// nullopt when the target is gone, refuses the connection or does not answer in time.
std::optional<int64_t> SendMessageTimeout(const TMessageTarget& target, uint32_t msg, int64_t wParam,
                                          int64_t lParam, int timeoutMs);
// True when the message was handed to the target's socket.
bool PostWindowMessage(const TMessageTarget& target, uint32_t msg, int64_t wParam, int64_t lParam);
// WM_COPYDATA: wParam the command word, dwData a number, data the bytes lpData points at.
std::optional<int64_t> SendCopyData(const TMessageTarget& target, int64_t wParam, int64_t dwData,
                                    const QByteArray& data, int timeoutMs);

// WM_GETTEXT: the target's window text, at most room - 1 characters (room counts the NUL);
// nullopt when the target is gone or does not answer in time.
std::optional<QString> GetWindowText(const TMessageTarget& target, int room, int timeoutMs);

// The full path of the program file of the process that owns the target's endpoint, from the
// socket's peer credentials; empty when the target is gone.
QString MessageTargetProgramFile(const TMessageTarget& target);

// The user the process behind the target's endpoint runs as; nullopt when the target is gone.
std::optional<uid_t> MessageTargetUser(const TMessageTarget& target);

// Copy-data bytes of a text with its terminating NUL, UTF-16LE: (length + 1) x 2 bytes.
QByteArray CopyDataText(const QString& text);
// The text of copy-data bytes, read up to the first NUL and never beyond the bytes given.
QString CopyDataTextOf(const QByteArray& data);
