#include "platform/MessageTarget.h"

#include "platform/MessageEndpointName.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>

namespace {

constexpr int FindTimeoutMs = 500;

std::optional<int64_t> Deliver(const TMessageTarget& target, const TWindowMessage& message, int timeoutMs)
{
    if (!target.IsValid())
        return std::nullopt;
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
    if (message.Kind == TMessageKind::mkPost) {
        socket.disconnectFromServer();
        return 0;
    }
    QByteArray answer;
    while (answer.size() < 8) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return std::nullopt;
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return DecodeMessageResult(answer);
}

bool Answers(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(FindTimeoutMs);
}

} // namespace

TMessageTarget FindMessageTarget(const QString& className, const std::optional<QString>& title)
{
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
    return Deliver(target, {TMessageKind::mkCopyData, WM_COPYDATA, wParam, dwData, data}, timeoutMs);
}

QString MessageTargetProgramFile(const TMessageTarget& target)
{
    if (!target.IsValid())
        return {};
    QLocalSocket socket;
    socket.connectToServer(target.SocketPath);
    if (!socket.waitForConnected(FindTimeoutMs))
        return {};
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return {};
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(credentials.pid)).symLinkTarget();
}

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
