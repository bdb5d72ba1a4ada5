/*
 * Queries the SQL Server Browser service over UDP and parses its replies. records() accepts a
 * datagram only when it begins with the response byte and holds at least the payload length its
 * header states, then splits that payload into records. field() reads one key's value from a
 * record. parseReply() turns records into connectable names, and parsePorts() into an
 * instance-to-port map keyed in upper case. instancePort() returns on the first reply that names
 * its instance, while listInstances() listens for the whole wait and merges names without
 * duplicates.
 */
#include "db/SqlServerBrowser.h"

#include "db/DbError.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

constexpr char kBroadcastRequest = 0x02;
constexpr char kInstanceRequest = 0x04;
constexpr char kResponse = 0x05;
constexpr int kHeaderSize = 3; // 0x05, then the length of the data, little-endian

// One record, "ServerName;X;InstanceName;Y;IsClustered;No;Version;...;tcp;1433": keys
// and values alternate, keys compared without regard to case.
QString field(const QString &record, const QString &key)
{
    // Keys sit at even positions and values follow them. For "ServerName;HOST;tcp;1433", field
    // "tcp" gives "1433". An unpaired last token is ignored, and a missing key gives an empty
    // string.
    const QStringList tokens = record.split(QLatin1Char(';'));
    for (qsizetype i = 0; i + 1 < tokens.size(); i += 2)
        if (tokens[i].compare(key, Qt::CaseInsensitive) == 0)
            return tokens[i + 1].trimmed();
    return {};
}

// The records of a well-formed SVR_RESP; none for anything else.
QStringList records(const QByteArray &datagram)
{
    if (datagram.size() < kHeaderSize || datagram[0] != kResponse)
        return {};
    // The length is two bytes, low byte first: bytes 0x2A 0x01 give 0x012A = 298. Any bytes past
    // that length are ignored by mid().
    const int size = quint8(datagram[1]) | (quint8(datagram[2]) << 8);
    // A reply shorter than it says it is was cut on its way: none of it can be trusted.
    if (datagram.size() - kHeaderSize < size)
        return {};
    // Each record ends with ";;".
    return QString::fromLocal8Bit(datagram.mid(kHeaderSize, size)).split(QLatin1String(";;"), Qt::SkipEmptyParts);
}

QString instanceName(const QString &record)
{
    const QString server = field(record, QStringLiteral("ServerName"));
    const QString instance = field(record, QStringLiteral("InstanceName"));
    // A record without a server name yields no name, and parseReply() skips it.
    if (server.isEmpty())
        return {};
    // Server HOST with instance SQLEXPRESS gives "HOST\SQLEXPRESS". An empty instance, or
    // MSSQLSERVER in any case, gives just "HOST".
    if (instance.isEmpty() || instance.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) == 0)
        return server;
    return server + QLatin1Char('\\') + instance;
}

void appendNew(QStringList &names, const QStringList &more)
{
    // Duplicates are matched case-insensitively; the first spelling and the arrival order are
    // kept.
    for (const QString &name : more)
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
}

} // namespace

namespace SqlServerBrowser {

QStringList parseReply(const QByteArray &datagram)
{
    QStringList names;
    for (const QString &record : records(datagram)) {
        const QString name = instanceName(record);
        if (!name.isEmpty())
            appendNew(names, {name});
    }
    return names;
}

QHash<QString, quint16> parsePorts(const QByteArray &datagram)
{
    QHash<QString, quint16> ports;
    for (const QString &record : records(datagram)) {
        bool ok = false;
        const uint port = field(record, QStringLiteral("tcp")).toUInt(&ok);
        const QString instance = field(record, QStringLiteral("InstanceName")).toUpper();
        // A tcp value that is not a number, 0, or above 65535 is dropped, as is a record without
        // an instance. The key is upper-cased, so instancePort() upper-cases its lookup too.
        if (ok && port > 0 && port <= 65535 && !instance.isEmpty())
            ports.insert(instance, quint16(port));
    }
    return ports;
}

std::optional<quint16> instancePort(const QHostAddress &address, const QString &instance, quint16 port,
                                    std::chrono::milliseconds wait)
{
    QUdpSocket socket;
    const QHostAddress local =
        address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
    // Port 0 lets the system pick a local port; the family matches the target address.
    if (!socket.bind(local, 0))
        throw DbError(socket.errorString());
    // The request is the 0x04 byte, the instance name in the local 8-bit encoding, and a
    // terminating zero byte.
    const QByteArray request = kInstanceRequest + instance.toLocal8Bit() + '\0';
    if (socket.writeDatagram(request, address, port) != request.size())
        throw DbError(socket.errorString());
    const QDeadlineTimer deadline(wait);
    while (!deadline.hasExpired()) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            // Anything but the wait running out (a refusal the host sent back) ends it.
            if (socket.error() != QAbstractSocket::SocketTimeoutError)
                break;
            continue;
        }
        // A reply that does not name this instance is passed over, and waiting goes on until the
        // deadline.
        while (socket.hasPendingDatagrams()) {
            const QHash<QString, quint16> ports = parsePorts(socket.receiveDatagram().data());
            const auto it = ports.constFind(instance.toUpper());
            if (it != ports.cend())
                return *it;
        }
    }
    return std::nullopt;
}

QStringList listInstances(const QHostAddress &address, quint16 port, std::chrono::milliseconds wait)
{
    QUdpSocket socket;
    const QHostAddress local =
        address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
    if (!socket.bind(local, 0))
        throw DbError(socket.errorString());
    if (socket.writeDatagram(QByteArray(1, kBroadcastRequest), address, port) != 1)
        throw DbError(socket.errorString());

    QStringList names;
    // Any number of servers may answer a broadcast, so the whole wait is spent listening.
    const QDeadlineTimer deadline(wait);
    while (!deadline.hasExpired()) {
        // Nothing arriving, or any socket error, just loops again; only the deadline ends the
        // listening.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            continue;
        while (socket.hasPendingDatagrams())
            appendNew(names, parseReply(socket.receiveDatagram().data()));
    }
    return names;
}

} // namespace SqlServerBrowser
