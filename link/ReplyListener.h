#pragma once

#include "link/ReplyTokenizer.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <memory>
#include <unordered_map>

class QTcpSocket;

// What one connection to the answer port may do. An answer is a few dozen bytes and the
// server opens a connection per answer, so these leave real answers far inside them.
struct ReplyListenerLimits
{
    // Text kept for an answer not yet complete, and text without a line break.
    qint64 heldBytes = 64 * 1024;
    // Everything one connection may send.
    qint64 connectionBytes = 1024 * 1024;
    // A connection silent this long is closed.
    int idleMs = 5000;
    // Connections open at once; a new one closes the one silent the longest.
    int maxConnections = 128;
};

// Listens for the communication server's answers, keeps a buffer per connection and
// reports every complete answer in arrival order. User-interface thread.
//
// The port listens on every address, so it guards itself: connections from computers that
// are not communication servers are closed before anything is read from them, and a
// connection that breaks the limits above is closed and its text thrown away.
class ReplyListener : public QObject
{
    Q_OBJECT

public:
    // Connections the system holds for the listener before it refuses more.
    static constexpr int ListenBacklog = 1024;

    enum class DropReason { ForeignComputer, TooMuchText, Idle, TooManyConnections };
    Q_ENUM(DropReason)

    explicit ReplyListener(quint16 port = 20000, const QHostAddress &address = QHostAddress::Any,
                           QObject *parent = nullptr);
    ~ReplyListener() override;

    // Port 0 picks a free port; serverPort() tells which.
    bool Listen();
    void Close();
    bool isListening() const { return m_server.isListening(); }
    quint16 serverPort() const { return m_server.serverPort(); }
    // Why the last Listen failed.
    QAbstractSocket::SocketError listenError() const { return m_server.serverError(); }
    QString listenErrorString() const { return m_server.errorString(); }

    void setLimits(const ReplyListenerLimits &limits) { m_limits = limits; }
    // The computers answers are taken from. Empty: not known yet (before the catalogue is
    // read, or it names no computer); then only this computer's own loopback connections
    // are taken, since no frame has gone anywhere else.
    void setAllowedPeers(const QList<QHostAddress> &peers) { m_allowedPeers = peers; }
    bool isAllowedPeer(const QHostAddress &address) const;
    // The allowed peers from the communication servers' computer names (or addresses).
    // Background: the window must not wait for a slow name service; until the names are
    // known the peers stay as they were. Now: before anything is sent.
    enum class PeerLookup { Background, Now };
    void allowComputers(const QStringList &names, PeerLookup lookup);

    int openConnections() const { return int(m_connections.size()); }
    // Text held for answers not yet complete, over all connections.
    qint64 heldBytes() const;

signals:
    void answerReceived(const ReplyAnswer &answer);
    // The same answer with the address of the computer that sent it.
    void answerReceivedFrom(const QHostAddress &from, const ReplyAnswer &answer);
    // A connection the listener closed itself.
    void connectionDropped(const QHostAddress &from, ReplyListener::DropReason reason);

private:
    struct Connection;

    void acceptConnections();
    void take(QTcpSocket *socket);
    void pull(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void ended(QTcpSocket *socket);
    // Closes a connection; what it sent so far is kept when the peer is merely slow or
    // crowded out, thrown away when it sent too much.
    void cut(QTcpSocket *socket, DropReason reason);
    void evictLongestSilent();
    std::unique_ptr<Connection> remove(QTcpSocket *socket);
    void dispatch(const QHostAddress &from, const QList<ReplyAnswer> &answers);
    void allowServerAddresses(QList<QHostAddress> addresses);

    const quint16 m_port;
    const QHostAddress m_address;
    QTcpServer m_server;
    ReplyListenerLimits m_limits;
    QList<QHostAddress> m_allowedPeers;
    quint64 m_peerLookup = 0; // a later lookup wins over an earlier one still running
    std::unordered_map<QTcpSocket *, std::unique_ptr<Connection>> m_connections;
    quint64 m_activity = 0; // counts arrivals; tells which connection was silent longest
};
