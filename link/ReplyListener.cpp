#include "link/ReplyListener.h"

#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

// Read at most this much at a time; Qt's own buffer of a connection holds no more either,
// so a flood waits in the system until the limits above have had their say.
constexpr qint64 ReadChunk = 16 * 1024;

QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

struct ReplyListener::Connection
{
    QHostAddress peer; // taken when it comes: once it has ended the socket no longer knows
    ReplySplitter splitter;
    qint64 received = 0;
    quint64 lastActivity = 0;
    // A child of the socket: it may fire the close that removes this connection.
    QTimer *idle = nullptr;
};

ReplyListener::ReplyListener(quint16 port, const QHostAddress &address, QObject *parent)
    : QObject(parent), m_port(port), m_address(address)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ReplyListener::acceptConnections);
    // The server opens one connection per answer, many per millisecond. While the
    // user-interface thread is busy for a moment they wait in the system's queue; one that
    // finds the queue full is refused and tried again only a second or more later.
    m_server.setListenBacklogSize(ListenBacklog);
}

ReplyListener::~ReplyListener()
{
    // Connections still open are deleted with the server, after this; their last signals
    // must not reach this half-destroyed listener.
    for (const auto &[socket, connection] : m_connections)
        socket->disconnect(this);
}

bool ReplyListener::Listen()
{
    return m_server.isListening() || m_server.listen(m_address, m_port);
}

void ReplyListener::Close()
{
    m_server.close();
}

bool ReplyListener::isAllowedPeer(const QHostAddress &address) const
{
    const QHostAddress peer = plainAddress(address);
    if (m_allowedPeers.isEmpty())
        return peer.isLoopback();
    for (const QHostAddress &allowed : m_allowedPeers) {
        if (plainAddress(allowed) == peer)
            return true;
    }
    return false;
}

void ReplyListener::allowComputers(const QStringList &names, PeerLookup lookup)
{
    const quint64 current = ++m_peerLookup;
    struct Pending
    {
        QList<QHostAddress> addresses;
        qsizetype names = 0;
    };
    auto pending = std::make_shared<Pending>();
    QStringList toLookUp;
    for (const QString &name : names) {
        QHostAddress literal;
        if (literal.setAddress(name))
            pending->addresses.append(literal);
        else if (lookup == PeerLookup::Now)
            pending->addresses.append(QHostInfo::fromName(name).addresses());
        else if (!name.isEmpty())
            toLookUp.append(name);
    }
    pending->names = toLookUp.size();
    if (toLookUp.isEmpty()) {
        allowServerAddresses(pending->addresses);
        return;
    }
    for (const QString &name : toLookUp) {
        QHostInfo::lookupHost(name, this, [this, current, pending](const QHostInfo &info) {
            pending->addresses.append(info.addresses());
            if (--pending->names == 0 && current == m_peerLookup)
                allowServerAddresses(pending->addresses);
        });
    }
}

void ReplyListener::allowServerAddresses(QList<QHostAddress> addresses)
{
    // A server on this computer answers from whichever loopback address the system picks
    // for it, which need not be the one its name gives (127.0.1.1 for the computer's name).
    const bool local = std::any_of(addresses.begin(), addresses.end(),
                                   [](const QHostAddress &a) { return plainAddress(a).isLoopback(); });
    if (local)
        addresses.append({QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)});
    setAllowedPeers(addresses);
}

qint64 ReplyListener::heldBytes() const
{
    qint64 held = 0;
    for (const auto &[socket, connection] : m_connections)
        held += connection->splitter.held();
    return held;
}

void ReplyListener::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        if (!isAllowedPeer(peer)) {
            socket->abort();
            socket->deleteLater();
            emit connectionDropped(peer, DropReason::ForeignComputer);
            continue;
        }
        if (int(m_connections.size()) >= m_limits.maxConnections)
            evictLongestSilent();
        take(socket);
    }
}

void ReplyListener::take(QTcpSocket *socket)
{
    socket->setReadBufferSize(ReadChunk);
    auto connection = std::make_unique<Connection>();
    connection->peer = socket->peerAddress();
    connection->lastActivity = ++m_activity;
    connection->idle = new QTimer(socket);
    connection->idle->setSingleShot(true);
    connection->idle->setInterval(m_limits.idleMs);
    connect(connection->idle, &QTimer::timeout, this, [this, socket] { cut(socket, DropReason::Idle); });
    connection->idle->start();
    m_connections[socket] = std::move(connection);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ended(socket); });
    // Connections wait in the system's queue while this thread is busy, each with its
    // answer and end already there: take both now, so the answer is not lost if this
    // connection is crowded out before its turn comes.
    pull(socket);
}

void ReplyListener::pull(QTcpSocket *socket)
{
    // Without waiting: each call reads what the system holds, and emits readyRead (or
    // disconnected, at the end) right here.
    while (m_connections.count(socket) > 0 && socket->state() == QAbstractSocket::ConnectedState
           && socket->waitForReadyRead(0)) {
    }
}

void ReplyListener::readFrom(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;
    const QHostAddress from = connection.peer;
    QList<ReplyAnswer> answers;
    bool tooMuch = false;
    while (!tooMuch && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(ReadChunk);
        connection.received += chunk.size();
        answers.append(connection.splitter.feed(chunk));
        tooMuch = connection.received > m_limits.connectionBytes
                  || connection.splitter.held() > m_limits.heldBytes
                  || connection.splitter.sinceLineBreak() > m_limits.heldBytes;
    }
    if (tooMuch) {
        remove(socket);
        emit connectionDropped(from, DropReason::TooMuchText);
    } else {
        connection.lastActivity = ++m_activity;
        connection.idle->start();
    }
    // Last: a slot may run an event loop, in which this connection can end.
    dispatch(from, answers);
}

void ReplyListener::ended(QTcpSocket *socket)
{
    readFrom(socket);
    const std::unique_ptr<Connection> connection = remove(socket);
    if (connection)
        dispatch(connection->peer, connection->splitter.finish());
}

void ReplyListener::cut(QTcpSocket *socket, DropReason reason)
{
    pull(socket);
    const std::unique_ptr<Connection> connection = remove(socket);
    if (!connection)
        return;
    emit connectionDropped(connection->peer, reason);
    // As if the peer had closed: an answer it left without a final separator counts.
    dispatch(connection->peer, connection->splitter.finish());
}

void ReplyListener::evictLongestSilent()
{
    QTcpSocket *oldest = nullptr;
    quint64 oldestActivity = 0;
    for (const auto &[socket, connection] : m_connections) {
        if (!oldest || connection->lastActivity < oldestActivity) {
            oldest = socket;
            oldestActivity = connection->lastActivity;
        }
    }
    if (oldest)
        cut(oldest, DropReason::TooManyConnections);
}

std::unique_ptr<ReplyListener::Connection> ReplyListener::remove(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return nullptr;
    std::unique_ptr<Connection> connection = std::move(found->second);
    m_connections.erase(found);
    connection->idle->stop();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    return connection;
}

void ReplyListener::dispatch(const QHostAddress &from, const QList<ReplyAnswer> &answers)
{
    for (const ReplyAnswer &answer : answers) {
        emit answerReceived(answer);
        emit answerReceivedFrom(from, answer);
    }
}
