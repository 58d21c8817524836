#pragma once
// A named message endpoint, in place of a window that other processes find by class name and
// title and send messages to. It listens on a local socket in the user's runtime folder and
// hands every message to its handler on the thread that owns it, inside that thread's event
// loop, as a window procedure runs; a sender waits for the handler's result.
//
// Only peers of the same user are accepted: the socket's peer credentials are checked before
// anything is read, and a connection of another user is closed unanswered.
//
// Thread rules: create, use and destroy on one thread that runs an event loop.

#include "platform/WindowMessage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

class TMessageEndpoint : public QObject
{
    Q_OBJECT
public:
    using THandler = std::function<int64_t(const TWindowMessage& message)>;

    TMessageEndpoint(const QString& className, const QString& title, THandler handler,
                     QObject* parent = nullptr);
    ~TMessageEndpoint() override;

    // False when another live endpoint has the same class name and title or the runtime
    // folder is not usable; Error() tells why.
    bool Listen();
    bool Listening() const;
    QString Error() const { return FError; }
    QString SocketPath() const { return FPath; }

    // The user whose peers are accepted; the effective user by default.
    void SetAcceptedUser(uid_t uid) { FAcceptedUser = uid; }
    // The window's text, which a get-text (WM_GETTEXT) reads without the handler, as the
    // system answers it for a window; it is not the title the endpoint is found by.
    void SetText(const QString& text) { FText = text; }
    QString Text() const { return FText; }

    // Counts the connections refused for their user.
    int RefusedPeers() const { return FRefused; }

private:
    void AcceptConnections();
    void Serve(QLocalSocket* socket);
    bool PeerIsAccepted(QLocalSocket& socket) const;

    QString FClassName;
    QString FTitle;
    QString FText;
    QString FPath;
    QString FError;
    THandler FHandler;
    std::unique_ptr<QLocalServer> FServer;
    uid_t FAcceptedUser;
    int FRefused = 0;
};
