/*
 * Times how long the simulator takes to answer frames sent over raw sockets. A local listener
 * takes the answer connections and the simulator is told its port. A worker thread sends the
 * frames in batches of at most MaxBatchFrames, one connection per batch. The result is the
 * milliseconds until frames.size() answer connections have closed, or -1 when the listener fails
 * or the timeout comes first.
 */
#include "RawLink71Client.h"

#include "link/transport/Komunikacija.h"
#include "link/ReplyListener.h"
#include "sim/Link71Simulator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <thread>

qint64 RunRawLink71Client(Link71Simulator *sim, quint16 simPort, const QStringList &frames, int timeoutMs)
{
    QTcpServer receiver;
    // As deep an accept queue as the program's listener has.
    receiver.setListenBacklogSize(ReplyListener::ListenBacklog);
    if (!receiver.listen(QHostAddress::LocalHost, 0))
        return -1;
    const quint16 answerPort = receiver.serverPort();
    // BlockingQueuedConnection runs the setter in the simulator's thread and waits for it, so the
    // answer port is set before any frame is sent.
    QMetaObject::invokeMethod(sim, [sim, answerPort] { sim->setAnswerPort(answerPort); },
                              Qt::BlockingQueuedConnection);

    QEventLoop loop;
    const qsizetype expected = frames.size();
    qsizetype answers = 0;
    qint64 elapsed = -1;
    QElapsedTimer clock;
    QObject::connect(&receiver, &QTcpServer::newConnection, &loop, [&] {
        while (QTcpSocket *socket = receiver.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, &loop, [&, socket] {
                socket->readAll();
                socket->deleteLater();
                // Each frame is expected to bring one answer connection, counted when that
                // connection closes.
                if (++answers == expected) {
                    elapsed = clock.elapsed();
                    loop.quit();
                }
            });
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);

    QList<QByteArray> batches;
    for (qsizetype i = 0; i < frames.size(); i += TLink71komunikacija::MaxBatchFrames)
        batches.append(frames.mid(i, TLink71komunikacija::MaxBatchFrames).join(QString()).toLatin1());

    clock.start();
    std::thread client([&] {
        for (const QByteArray &batch : batches) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, simPort);
            // A batch that cannot connect within 3 s ends the client thread; the loop then runs
            // until the timeout, and -1 is returned.
            if (!socket.waitForConnected(3000))
                return;
            socket.write(batch);
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(3000)) {
            }
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState)
                socket.waitForDisconnected(3000);
        }
    });
    loop.exec();
    client.join();
    return elapsed;
}
