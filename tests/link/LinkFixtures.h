/*
 * Test doubles for the link transport. AnswerSink listens on an ephemeral loopback port and keeps
 * each connection's bytes as one text once the peer disconnects. RecordingTransport replaces
 * BatchTransport: it stores each batch under a mutex, and tests can hold senders at a gate with
 * setGated or make them fail. The consumer classes take one answer of their kind from the head of
 * a TStringqueue through takeAnswer and record what they took. Its mutex and condition variable
 * let Send block in one thread while the test waits or opens the gate from another.
 */
#pragma once

#include "link/transport/BatchTransport.h"
#include "link/transport/ReplyConsumers.h"
#include "link/transport/StringQueue.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <condition_variable>
#include <mutex>

// Collects what arrives on each connection to a loopback port, one text per connection.
class AnswerSink : public QObject
{
public:
    AnswerSink()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one signal can stand for several.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    // The text is taken only on disconnect, so readAll gets everything the peer
                    // sent.
                    texts.append(QString::fromLatin1(socket->readAll()));
                    socket->deleteLater();
                });
            }
        });
        // Port 0 lets the system pick a free port; port() reports it.
        server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QStringList texts;
};

// Records every batch instead of sending it; can hold a send until released, or fail.
class RecordingTransport : public BatchTransport
{
public:
    struct Sent
    {
        QString host;
        QByteArray batch;
    };

    bool Send(const QString &host, quint16, const QByteArray &batch) override
    {
        std::unique_lock guard(mutex);
        // Counts the send before waiting at the gate, so waitEntered also sees a send that is
        // held.
        ++entered;
        changed.notify_all();
        changed.wait(guard, [this] { return !gated; });
        // Checked after the gate, and a failing send is not recorded.
        if (failing)
            return false;
        sent.push_back({host, batch});
        return true;
    }

    // Waits (bounded) until n sends have begun.
    bool waitEntered(int n)
    {
        std::unique_lock guard(mutex);
        // Returns false if n sends have not begun within 10 s.
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return entered >= n; });
    }
    void setGated(bool on)
    {
        std::lock_guard guard(mutex);
        // Wakes held senders so they check the gate again.
        gated = on;
        changed.notify_all();
    }
    std::vector<Sent> sentSoFar()
    {
        std::lock_guard guard(mutex);
        return sent;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Sent> sent;
    int entered = 0;
    bool gated = false;
    bool failing = false;
};

// Consumers as the windows will be: each takes one answer of its kind from the head.
inline QStringList takeAnswer(TStringqueue &tokens, const QString &kind, int count)
{
    // If the head is not the kind token, nothing is taken. Otherwise count tokens are popped
    // including the kind, so "ST a b" with count 3 gives ["ST","a","b"].
    if (tokens.Peek() != kind)
        return {};
    QStringList taken;
    for (int i = 0; i < count; ++i)
        taken.append(tokens.Pop());
    return taken;
}

class TestStatusWindow : public StatusReplyConsumer
{
public:
    void callback(TStringqueue &tokens) override
    {
        const QStringList answer = takeAnswer(tokens, QStringLiteral("ST"), 3);
        if (!answer.isEmpty())
            shown.append(answer.join(u' '));
    }
    QStringList shown;
};

class TestTableReader : public TableReaderReplyConsumer
{
public:
    bool isShown() const override { return shownFlag; }
    void callbackcitanje(TStringqueue &tokens) override
    {
        // Reads only when more than two tokens remain.
        if (tokens.Count() > 2)
            reads.append(takeAnswer(tokens, QStringLiteral("RE"), 4).join(u' '));
    }
    void callbackpisanje(TStringqueue &tokens) override
    {
        // Appends even when the head is not WE, and an empty answer then joins to an empty string.
        writes.append(takeAnswer(tokens, QStringLiteral("WE"), 4).join(u' '));
    }
    void ZasiviDugmad(bool gray) override { grayCalls.append(gray); }

    bool shownFlag = false;
    QStringList reads;
    QStringList writes;
    QList<bool> grayCalls;
};

class TestWriteProgress : public WriteProgressReplyConsumer
{
public:
    bool isActive() const override { return active; }
    void callbackupis(TStringqueue &tokens) override
    {
        writes.append(takeAnswer(tokens, QStringLiteral("WE"), 4).join(u' '));
    }
    void closeOnCommError() override
    {
        active = false;
        ++closed;
    }

    bool active = false;
    QStringList writes;
    int closed = 0;
};
