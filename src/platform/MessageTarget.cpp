/*
 * Finds endpoints and carries out one exchange with them per connection. Each sending function
 * packs its arguments into a TWindowMessage and goes through Exchange(), which connects, writes,
 * waits for the answer and disconnects; Deliver() reduces that answer to its number.
 * FindMessageTarget() and PeerCredentials() connect without sending a message. CopyDataText() and
 * CopyDataTextOf() convert between text and the bytes that travel.
 */
#include "platform/MessageTarget.h"

#include "platform/MessageEndpointName.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>

namespace {

constexpr int FindTimeoutMs = 500;

// The answer's bytes: the 8-byte result, and for a get-text the characters it announces.
std::optional<QByteArray> Exchange(const TMessageTarget& target, const TWindowMessage& message, int timeoutMs)
{
    if (!target.IsValid())
        return std::nullopt;
    // One deadline covers connecting, writing and reading together, so the steps share the
    // time-out instead of each getting it in full.
    QDeadlineTimer deadline(std::max(timeoutMs, 1));
    QLocalSocket socket;
    socket.connectToServer(target.SocketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    socket.write(EncodeWindowMessage(message));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))) || deadline.hasExpired())
            return std::nullopt;
    }
    // No answer follows a post. Eight zero bytes stand in for one, so that Deliver() can decode a
    // result and PostWindowMessage() sees a value; it means that the bytes were written, not that
    // the handler ran.
    if (message.Kind == TMessageKind::mkPost) {
        socket.disconnectFromServer();
        return QByteArray(8, '\0');
    }
    QByteArray answer;
    qsizetype expected = 8;
    // Answers may come in pieces, so reading goes on until the expected size is there. The test
    // for expected == 8 lets the count be read once, as soon as its 8 bytes are complete.
    while (answer.size() < expected) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return std::nullopt;
        answer += socket.readAll();
        if (message.Kind == TMessageKind::mkGetText && answer.size() >= 8 && expected == 8) {
            const int64_t characters = *DecodeMessageResult(answer);
            // The NUL takes one place of the room: with room 5 a count of 4 passes and 5 is
            // rejected. This also bounds how many bytes are waited for below.
            if (characters < 0 || characters >= std::max<int64_t>(message.WParam, 1))
                return std::nullopt; // more than was asked for: no answer of a window
            // A count of 4 gives 8 + 4 x 2 = 16 bytes.
            expected = 8 + qsizetype(characters) * 2;
        }
    }
    socket.disconnectFromServer();
    return answer;
}

std::optional<int64_t> Deliver(const TMessageTarget& target, const TWindowMessage& message, int timeoutMs)
{
    const std::optional<QByteArray> answer = Exchange(target, message, timeoutMs);
    return answer ? DecodeMessageResult(*answer) : std::nullopt;
}

// The connection alone counts as an answer; nothing is sent, so the handler does not run.
bool Answers(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(FindTimeoutMs);
}

} // namespace

TMessageTarget FindMessageTarget(const QString& className, const std::optional<QString>& title)
{
    // Candidates are tried in the order given, each for up to FindTimeoutMs, and the search stops
    // at the first that connects.
    for (const QString& path : MessageEndpointCandidates(className, title)) {
        if (Answers(path))
            return {path};
    }
    return {};
}

std::optional<int64_t> SendMessageTimeout(const TMessageTarget& target, uint32_t msg, int64_t wParam,
                                          int64_t lParam, int timeoutMs)
{
    return Deliver(target, {TMessageKind::mkSend, msg, wParam, lParam, {}}, timeoutMs);
}

bool PostWindowMessage(const TMessageTarget& target, uint32_t msg, int64_t wParam, int64_t lParam)
{
    return Deliver(target, {TMessageKind::mkPost, msg, wParam, lParam, {}}, 2000).has_value();
}

std::optional<int64_t> SendCopyData(const TMessageTarget& target, int64_t wParam, int64_t dwData,
                                    const QByteArray& data, int timeoutMs)
{
    // dwData travels in the place of lParam, and the bytes go separately.
    return Deliver(target, {TMessageKind::mkCopyData, WM_COPYDATA, wParam, dwData, data}, timeoutMs);
}

std::optional<QString> GetWindowText(const TMessageTarget& target, int room, int timeoutMs)
{
    // No room gives an empty text without asking the target, even when the target is gone.
    if (room <= 0)
        return QString();
    const std::optional<QByteArray> answer = Exchange(target, {TMessageKind::mkGetText, WM_GETTEXT, room, 0, {}}, timeoutMs);
    if (!answer)
        return std::nullopt;
    // The first 8 bytes are the count; the text starts after them.
    return CopyDataTextOf(answer->mid(8));
}

namespace {

// The credentials of the process that listens on the target's socket.
std::optional<struct ucred> PeerCredentials(const TMessageTarget& target)
{
    if (!target.IsValid())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(target.SocketPath);
    if (!socket.waitForConnected(FindTimeoutMs))
        return std::nullopt;
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials;
}

} // namespace

QString MessageTargetProgramFile(const TMessageTarget& target)
{
    const std::optional<struct ucred> credentials = PeerCredentials(target);
    if (!credentials)
        return {};
    // An empty result also means that the link could not be read.
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(credentials->pid)).symLinkTarget();
}

std::optional<uid_t> MessageTargetUser(const TMessageTarget& target)
{
    const std::optional<struct ucred> credentials = PeerCredentials(target);
    if (!credentials)
        return std::nullopt;
    return credentials->uid;
}

// "Hi" becomes 48 00 69 00 00 00. An empty text still gives the two zero bytes, so TextAnswer()
// can cut two off any result.
QByteArray CopyDataText(const QString& text)
{
    QByteArray bytes;
    bytes.resize((text.size() + 1) * 2);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<uint16_t>(text.at(i).unicode(), out + 2 * i);
    qToLittleEndian<uint16_t>(0, out + 2 * text.size());
    return bytes;
}

// Data without a NUL is taken whole.
QString CopyDataTextOf(const QByteArray& data)
{
    QString text;
    const qsizetype units = data.size() / 2; // an odd last byte is no whole character
    for (qsizetype i = 0; i < units; ++i) {
        const auto unit = qFromLittleEndian<uint16_t>(data.constData() + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}
