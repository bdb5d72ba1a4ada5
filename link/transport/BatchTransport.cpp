/*
 * Sends one batch over a fresh blocking TCP connection, and probes whether a server accepts
 * connections at all. Each wait is capped by a timeout, and any failed step gives false.
 */
#include "link/transport/BatchTransport.h"

#include <QTcpSocket>

bool TcpBatchTransport::Send(const QString &host, quint16 port, const QByteArray &batch)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    // A short write counts as failure. write only buffers the data, so the loop below waits until
    // the socket has handed every byte on.
    if (socket.write(batch) != batch.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(TimeoutMs))
            return false;
    }
    socket.disconnectFromHost();
    // Waits only if the disconnect did not finish at once. The result is ignored because the batch
    // has already been written out.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(TimeoutMs);
    return true;
}

bool ProbeServer(const QString &host, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(timeoutMs);
    // abort drops the probe connection at once, with no graceful close; only whether it connected
    // matters.
    socket.abort();
    return connected;
}
