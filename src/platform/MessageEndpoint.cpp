/*
 * Accepts connections on a local socket and turns the bytes that arrive into handler calls.
 * Listen() must succeed first; from then on the event loop calls AcceptConnections(), which checks
 * each peer and ties its socket to Serve(). Serve() decodes the messages, runs the handler and
 * writes the answers to the same socket, so one connection can carry several messages in order.
 */
#include "platform/MessageEndpoint.h"

#include "platform/MessageEndpointName.h"
#include "platform/MessageTarget.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

TMessageEndpoint::TMessageEndpoint(const QString& className, const QString& title, THandler handler,
                                   QObject* parent)
    : QObject(parent), FClassName(className), FTitle(title), FHandler(std::move(handler)),
      FAcceptedUser(::geteuid())
{
}

TMessageEndpoint::~TMessageEndpoint()
{
    if (FServer)
        FServer->close(); // removes the socket file
}

bool TMessageEndpoint::Listening() const
{
    return FServer && FServer->isListening();
}

bool TMessageEndpoint::Listen()
{
    FPath = MessageEndpointPath(FClassName, FTitle);
    if (FPath.isEmpty()) {
        FError = QStringLiteral("Папка сообщений недоступна");
        return false;
    }
    // A socket file that nobody answers on is left over from a process that ended.
    {
        QLocalSocket probe;
        probe.connectToServer(FPath);
        if (probe.waitForConnected(200)) {
            FError = QStringLiteral("Окно с этим именем уже есть");
            return false;
        }
    }
    // listen() fails while a file stands at the path, so the dead socket is removed first. The
    // probe has to come before this, or a live endpoint would lose its name.
    QLocalServer::removeServer(FPath);
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FPath)) {
        FError = FServer->errorString();
        FServer.reset();
        return false;
    }
    connect(FServer.get(), &QLocalServer::newConnection, this, &TMessageEndpoint::AcceptConnections);
    return true;
}

namespace {

// At most room - 1 characters, as a buffer of room characters with its NUL holds them.
QByteArray TextAnswer(const QString& text, int64_t room)
{
    // With room 5 and a text of 7 characters, min(4, 7) = 4 characters are sent: the 8-byte count,
    // then 8 bytes of UTF-16LE.
    const QString sent = room <= 0 ? QString() : text.left(qsizetype(std::min<int64_t>(room - 1, text.size())));
    QByteArray answer = EncodeMessageResult(sent.size());
    answer.append(CopyDataText(sent).chopped(2)); // UTF-16LE without the NUL
    return answer;
}

} // namespace

bool TMessageEndpoint::PeerIsAccepted(QLocalSocket& socket) const
{
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    // A peer whose credentials cannot be read is refused.
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == FAcceptedUser;
}

void TMessageEndpoint::AcceptConnections()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // A pending socket is a child of the server; as a child of the endpoint it no longer dies
        // with FServer.
        socket->setParent(this);
        if (!PeerIsAccepted(*socket)) {
            ++FRefused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
        // Bytes that came before readyRead was connected raise no new signal, so they are served
        // here.
        if (socket->bytesAvailable() > 0)
            Serve(socket);
    }
}

void TMessageEndpoint::Serve(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("kxBuffer").toByteArray() + socket->readAll();
    for (;;) {
        bool bad = false;
        const std::optional<TWindowMessage> message = DecodeWindowMessage(buffer, bad);
        if (bad) {
            socket->abort();
            return;
        }
        if (!message)
            break;
        if (message->Kind == TMessageKind::mkGetText) {
            socket->write(TextAnswer(FText, message->WParam));
            socket->flush();
            continue;
        }
        int64_t result = 0;
        try {
            if (FHandler)
                result = FHandler(*message);
        } catch (...) {
            result = 0; // a window procedure's failure never reaches the sender
        }
        // A post gets no answer: its sender disconnects once the bytes are written.
        if (message->Kind != TMessageKind::mkPost) {
            socket->write(EncodeMessageResult(result));
            socket->flush();
        }
    }
    // The beginning of a message that is not yet complete waits here for the next readyRead.
    socket->setProperty("kxBuffer", buffer);
}
