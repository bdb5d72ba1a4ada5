// The answer port under abuse: floods, crowds of idle connections and computers that are
// not communication servers must neither swallow memory nor hold back the real answers.
#include "link/ReplyListener.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two minutes: the longest that any wait on the helper threads may take. Each QTRY wait ends as
// soon as its condition holds, so this only bounds a test that has gone wrong.
constexpr int WaitMs = 120000;

// A blocking client connection to 127.0.0.1, from the given loopback address.
int connectFrom(const char *from, quint16 port)
{
    // Every failure returns -1, so callers can count it instead of handling each error.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // A send that nobody reads must not hang the test.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // Binding to the given source address before connecting makes the listener see that address as
    // the peer. The zeroed port lets the system pick the client port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // If bind or connect fails, the descriptor is closed here so that no failed attempt keeps it
    // open.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take fewer bytes than asked, so this loops until all are sent. With MSG_NOSIGNAL, a
// peer that closed gives an error instead of SIGPIPE ending the process. A send that hits the
// ten-second send limit also returns n <= 0. A false result means the listener closed the
// connection or stopped reading.
bool sendAll(int fd, const QByteArray &data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Builds "RE 1 i v" with v = i*7919 mod 65536. For example, i = 10 gives 79190 - 65536 = 13654, so
// the answer is "RE 1 10 13654".
QByteArray realAnswer(int i)
{
    return "RE 1 " + QByteArray::number(i) + ' ' + QByteArray::number((i * 7919) % 65536);
}

// The communication server: one answer per connection, the next once the last is sent.
class Answerer
{
public:
    // Starts its thread in the constructor. The thread sends answers 0 to count-1 in order, each
    // on a new connection that is closed after sending. Because of that order, the test can
    // compare the received list with expectedAnswers exactly.
    Answerer(quint16 port, int count)
        : m_thread([this, port, count] {
              for (int i = 0; i < count; ++i) {
                  const int fd = connectFrom("127.0.0.1", port);
                  if (fd < 0 || !sendAll(fd, realAnswer(i)))
                      failures.fetch_add(1);
                  if (fd >= 0)
                      ::close(fd);
              }
              done = true;
          })
    {
    }
    // The join waits for the whole loop. Each send inside it is bounded by the ten-second send
    // limit.
    ~Answerer() { m_thread.join(); }

    std::atomic<int> failures{0};
    std::atomic<bool> done{false};

private:
    std::thread m_thread;
};

// Sends `total` bytes of `unit` over and over, opening a new connection whenever the
// listener closes the last one.
class Flooder
{
public:
    // The unit is repeated until the block reaches 64 KiB. For example, a 10-byte "ab cd ef\r\n"
    // makes 6554 copies, 65540 bytes; a 7-byte "ST 9 9 " makes 9363 copies, 65541 bytes. Only
    // whole blocks that were fully sent are added to sent.
    Flooder(quint16 port, const QByteArray &unit, qint64 total)
        : m_thread([this, port, unit, total] {
              QByteArray block;
              while (block.size() < 64 * 1024)
                  block += unit;
              qint64 sent = 0;
              // The inner loop ends only when total is reached or a send fails. So a second
              // connection is opened only after the listener has cut off the one before it. The
              // cap of 100000 ends the flood if every connection is cut off almost at once.
              while (sent < total && connections < 100000) {
                  const int fd = connectFrom("127.0.0.1", port);
                  if (fd < 0)
                      break;
                  ++connections;
                  while (sent < total && sendAll(fd, block))
                      sent += block.size();
                  ::close(fd);
              }
              done = true;
          })
    {
    }
    ~Flooder() { m_thread.join(); }

    std::atomic<int> connections{0};
    std::atomic<bool> done{false};

private:
    std::thread m_thread;
};

// Connections that are opened and then say nothing until the test ends.
class IdleCrowd
{
public:
    // Failed connects are skipped, so fds can hold fewer than count descriptors; the test checks
    // the size. fds is filled before opened is set, so the test reads it only after seeing opened.
    IdleCrowd(quint16 port, int count)
        : m_thread([this, port, count] {
              for (int i = 0; i < count; ++i) {
                  const int fd = connectFrom("127.0.0.1", port);
                  if (fd >= 0)
                      fds.push_back(fd);
              }
              opened = true;
          })
    {
    }
    // Joining first means fds no longer changes while it is being closed. Until then the
    // connections stay open and silent.
    ~IdleCrowd()
    {
        m_thread.join();
        for (int fd : fds)
            ::close(fd);
    }

    std::vector<int> fds;
    std::atomic<bool> opened{false};

private:
    std::thread m_thread;
};

// longest is the longest answer text seen. fromOthers counts every answer whose first token is not
// "RE", such as "ST" answers from a flood.
struct Received
{
    QStringList realAnswers; // "RE" answers, which only the answerer sends
    qsizetype longest = 0;
    int fromOthers = 0;
};

void collect(ReplyListener &listener, Received &received)
{
    // The listener is the context object, so the lambda runs in the test's thread. value(0) gives
    // an empty string for an answer with no tokens, so such an answer counts under fromOthers.
    QObject::connect(&listener, &ReplyListener::answerReceived, &listener, [&received](const ReplyAnswer &answer) {
        received.longest = std::max(received.longest, answer.text.size());
        if (answer.tokens.value(0) == u"RE")
            received.realAnswers.append(answer.text);
        else
            ++received.fromOthers;
    });
}

QStringList expectedAnswers(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::fromLatin1(realAnswer(i)));
    return out;
}

// The second signal argument is the drop reason; the first is the peer address.
int dropsFor(const QSignalSpy &spy, ReplyListener::DropReason reason)
{
    int n = 0;
    for (const QList<QVariant> &args : spy)
        n += args.at(1).value<ReplyListener::DropReason>() == reason ? 1 : 0;
    return n;
}

// Enough descriptors for a crowd of connections and their accepted ends.
bool allowDescriptors(rlim_t wanted)
{
    // Raises the soft limit, but never past the hard limit. It returns false when even the hard
    // limit is too low, so the caller skips the test instead of failing it.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace

class TestAnswerPort : public QObject
{
    Q_OBJECT

private slots:
    // floodHasAnswers tells whether part of the flood may be passed on as answers. Only the row of
    // repeated "ST 9 9 " expects that.
    void floodsAreCutOffWhileRealAnswersArrive_data()
    {
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("floodHasAnswers");
        QTest::newRow("30 MB of tokens") << QByteArray("ab cd ef\r\n") << qint64(30) * 1000 * 1000 << false;
        QTest::newRow("100 MB without a line break") << QByteArray("x") << qint64(100) * 1000 * 1000 << false;
        QTest::newRow("status answers without a line break")
            << QByteArray("ST 9 9 ") << qint64(30) * 1000 * 1000 << true;
    }

    void floodsAreCutOffWhileRealAnswersArrive()
    {
        QFETCH(QByteArray, unit);
        QFETCH(qint64, total);
        QFETCH(bool, floodHasAnswers);
        // Port 0 lets the system pick a free port; serverPort() then reports it. limits is a
        // default-constructed ReplyListenerLimits, used only for the heldBytes check.
        ReplyListener listener(0, QHostAddress::LocalHost);
        QVERIFY(listener.Listen());
        const ReplyListenerLimits limits;
        QSignalSpy drops(&listener, &ReplyListener::connectionDropped);
        Received received;
        collect(listener, received);

        // The inner scope makes both destructors join their threads before the checks below run,
        // so every count is final.
        constexpr int Answers = 300;
        {
            Flooder flooder(listener.serverPort(), unit, total);
            Answerer answerer(listener.serverPort(), Answers);
            QTRY_VERIFY_WITH_TIMEOUT(flooder.done && answerer.done && received.realAnswers.size() >= Answers, WaitMs);
            QCOMPARE(answerer.failures.load(), 0);
            // Since a new flood connection opens only after a send failed, more than one
            // connection shows that the listener closed at least one.
            QVERIFY2(flooder.connections > 1, "the flooder was never cut off");
        }
        QCOMPARE(received.realAnswers, expectedAnswers(Answers));
        QVERIFY(dropsFor(drops, ReplyListener::DropReason::TooMuchText) >= 1);
        QVERIFY(received.longest <= limits.heldBytes);
        QCOMPARE(received.fromOthers > 0, floodHasAnswers);
        // After every client has closed, the listener must hold no connections and no bytes.
        QTRY_COMPARE_WITH_TIMEOUT(listener.openConnections(), 0, 10000);
        QCOMPARE(listener.heldBytes(), 0);
    }

    // The crowd has 2000 connections. In the first row the idle time, 600000 ms, is longer than
    // any wait, so only the cap closes connections: 2000 - 64 = 1936 of them. In the second row
    // the cap of 3000 is above 2000, so only the 300 ms idle time closes all 2000.
    void idleConnectionsDoNotStopRealAnswers_data()
    {
        QTest::addColumn<int>("maxConnections");
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<ReplyListener::DropReason>("reason");
        QTest::addColumn<int>("closed");
        QTest::newRow("the cap closes the longest silent")
            << 64 << 600000 << ReplyListener::DropReason::TooManyConnections << 2000 - 64;
        QTest::newRow("the idle time closes them") << 3000 << 300 << ReplyListener::DropReason::Idle << 2000;
    }

    void idleConnectionsDoNotStopRealAnswers()
    {
        QFETCH(int, maxConnections);
        QFETCH(int, idleMs);
        QFETCH(ReplyListener::DropReason, reason);
        QFETCH(int, closed);
        constexpr int Idle = 2000;
        // Each connection takes two descriptors in this process, the client end and the accepted
        // end. With 256 spare, that is 2*2000 + 256 = 4256.
        if (!allowDescriptors(2 * Idle + 256))
            QSKIP("the system allows too few open files for 2,000 connections");
        ReplyListener listener(0, QHostAddress::LocalHost);
        ReplyListenerLimits limits;
        limits.maxConnections = maxConnections;
        limits.idleMs = idleMs;
        listener.setLimits(limits);
        QVERIFY(listener.Listen());
        QSignalSpy drops(&listener, &ReplyListener::connectionDropped);
        Received received;
        collect(listener, received);

        IdleCrowd crowd(listener.serverPort(), Idle);
        QTRY_VERIFY_WITH_TIMEOUT(crowd.opened, WaitMs);
        QCOMPARE(int(crowd.fds.size()), Idle);
        QTRY_VERIFY_WITH_TIMEOUT(dropsFor(drops, reason) >= closed, WaitMs);
        QVERIFY(listener.openConnections() <= maxConnections);

        constexpr int Answers = 100;
        {
            Answerer answerer(listener.serverPort(), Answers);
            QTRY_VERIFY_WITH_TIMEOUT(answerer.done && received.realAnswers.size() >= Answers, WaitMs);
            QCOMPARE(answerer.failures.load(), 0);
        }
        QCOMPARE(received.realAnswers, expectedAnswers(Answers));
        // The crowd never sends anything, so any answer that is not "RE" would have come from
        // somewhere else.
        QCOMPARE(received.fromOthers, 0);
        QVERIFY(listener.openConnections() <= maxConnections);
    }

    void connectionsFromOtherComputers_data()
    {
        QTest::addColumn<QList<QHostAddress>>("allowed");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("taken");
        const QList<QHostAddress> first{QHostAddress(QStringLiteral("127.0.0.1"))};
        QTest::newRow("not a server of the catalogue") << first << "127.0.0.2" << false;
        QTest::newRow("a server of the catalogue") << first << "127.0.0.1" << true;
        QTest::newRow("servers not known yet: this computer") << QList<QHostAddress>{} << "127.0.0.2" << true;
        QTest::newRow("only another server")
            << QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2"))} << "127.0.0.1" << false;
    }

    void connectionsFromOtherComputers()
    {
        QFETCH(QList<QHostAddress>, allowed);
        QFETCH(QString, from);
        QFETCH(bool, taken);
        ReplyListener listener(0, QHostAddress::LocalHost);
        listener.setAllowedPeers(allowed);
        QVERIFY(listener.Listen());
        QSignalSpy drops(&listener, &ReplyListener::connectionDropped);
        QSignalSpy answers(&listener, &ReplyListener::answerReceivedFrom);

        QTcpSocket client;
        // Binding to from before connecting makes the listener see from as the peer.
        QVERIFY(client.bind(QHostAddress(from)));
        client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        QVERIFY(client.waitForConnected(5000));
        // A whole answer: taken at once by a listener that reads it.
        client.write("ST 1 1 ");
        QVERIFY(client.waitForBytesWritten(5000));
        if (taken) {
            QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
            QCOMPARE(answers.at(0).at(0).value<QHostAddress>(), QHostAddress(from));
            // The trailing space that was sent does not appear in the delivered text.
            QCOMPARE(answers.at(0).at(1).value<ReplyAnswer>().text, QStringLiteral("ST 1 1"));
            QVERIFY(drops.isEmpty());
        } else {
            // A refused peer gives exactly one ForeignComputer drop. Its connection is closed, so
            // the client ends up unconnected, and the listener holds no connection or bytes.
            QTRY_COMPARE_WITH_TIMEOUT(drops.size(), 1, 10000);
            QCOMPARE(drops.at(0).at(0).value<QHostAddress>(), QHostAddress(from));
            QCOMPARE(drops.at(0).at(1).value<ReplyListener::DropReason>(), ReplyListener::DropReason::ForeignComputer);
            QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 10000);
            QVERIFY(answers.isEmpty());
            QCOMPARE(listener.openConnections(), 0);
            QCOMPARE(listener.heldBytes(), 0);
        }
    }

    // IPv4-mapped IPv6 forms must match their IPv4 address. With no list, only loopback in either
    // family is accepted; a neighbouring address does not match.
    void peersAreComparedAsAddresses_data()
    {
        QTest::addColumn<QList<QHostAddress>>("allowed");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("taken");
        const QList<QHostAddress> none;
        const QList<QHostAddress> server{QHostAddress(QStringLiteral("192.0.2.7"))};
        QTest::newRow("unknown: loopback") << none << "127.0.0.1" << true;
        QTest::newRow("unknown: IPv6 loopback") << none << "::1" << true;
        QTest::newRow("unknown: loopback as IPv6") << none << "::ffff:127.0.0.1" << true;
        QTest::newRow("unknown: another computer") << none << "192.0.2.7" << false;
        QTest::newRow("known: the server") << server << "192.0.2.7" << true;
        QTest::newRow("known: the server as IPv6") << server << "::ffff:192.0.2.7" << true;
        QTest::newRow("known: loopback is not the server") << server << "127.0.0.1" << false;
        QTest::newRow("known: a neighbour") << server << "192.0.2.8" << false;
    }

    void peersAreComparedAsAddresses()
    {
        QFETCH(QList<QHostAddress>, allowed);
        QFETCH(QString, peer);
        // This listener never calls Listen; only the address check is exercised.
        ReplyListener listener;
        listener.setAllowedPeers(allowed);
        QTEST(listener.isAllowedPeer(QHostAddress(peer)), "taken");
    }
};

// Runs the tests under a QCoreApplication, whose event loop the QTRY waits and signal spies depend
// on.
QTEST_GUILESS_MAIN(TestAnswerPort)
#include "tst_answerport.moc"
