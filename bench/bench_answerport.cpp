// The answer port under abuse while dorvalen-ctl verifies "TK71" controllers against the
// simulator on 127.0.0.1: the peak memory of the dorvalen-ctl process (VmHWM) and whether
// its report stayed the same as without abuse. The floods come from 127.0.0.1, the
// computer of the communication server itself, so they meet the port's limits rather
// than its list of servers; the last one comes from 127.0.0.2, a computer outside the
// catalogue.
//
//   bench_answerport [CONTROLLERS [PERSONS]]

#include "base/Settings.h"
#include "base/SettingsStore.h"
#include "bench/CtlSite.h"
#include "db/schema/DemoData.h"
#include "sim/Link71Simulator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Decimal megabytes, used for the abuse totals and the sent-bytes line, while peaks are shown in
// MiB as kB / 1024.
constexpr qint64 MB = 1000 * 1000;
constexpr double TargetMiB = 64.0;
// Ten minutes: a verify that has not ended by then is killed and counts as exit -1.
constexpr int WaitMs = 600000;

int connectFrom(const char *from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // A send that would block longer than 5 s returns with an error, so a stalled reader cannot
    // hold the abuser thread and the stop flag gets checked again.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What is done to the answer port while dorvalen-ctl runs.
struct Abuse
{
    const char *what;
    const char *from = "127.0.0.1";
    QByteArray unit;    // sent over and over, a new connection whenever one is closed
    qint64 total = 0;
    // Connections opened before any sending and held, silent, until the abuser is destroyed.
    int idleConnections = 0;
};

// Runs the abuse on a thread of its own until it is done or the run is over.
class Abuser
{
public:
    Abuser(const Abuse &abuse, quint16 port)
        : m_thread([this, abuse, port] {
              // A refused idle connection is retried after 5 ms rather than skipped (the --i), so
              // exactly idleConnections are held unless stop is set first.
              for (int i = 0; i < abuse.idleConnections && !stop; ++i) {
                  const int fd = connectFrom(abuse.from, port);
                  if (fd < 0) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      --i;
                      continue;
                  }
                  m_idle.push_back(fd);
              }
              // The unit is repeated into a block of at least 64 KiB so that each send carries
              // much data: 65,536 bytes for "x", and 65,540 for the ten-byte token line.
              QByteArray block;
              while (!abuse.unit.isEmpty() && block.size() < 64 * 1024)
                  block += abuse.unit;
              // Each connection keeps sending until a send fails or returns nothing, and then a
              // new one is opened. Because total is checked only before each send, sent can pass
              // it by less than one block.
              while (sent < abuse.total && !stop) {
                  const int fd = connectFrom(abuse.from, port);
                  if (fd < 0) {
                      // The port is not open yet, or the system refuses for a moment.
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      continue;
                  }
                  ++connections;
                  while (sent < abuse.total && !stop) {
                      const ssize_t n = ::send(fd, block.constData(), size_t(block.size()), MSG_NOSIGNAL);
                      if (n <= 0)
                          break;
                      sent += n;
                  }
                  ::close(fd);
              }
          })
    {
    }
    // Sets stop and joins the thread before closing the idle descriptors, since that thread is
    // what fills m_idle.
    ~Abuser()
    {
        stop = true;
        m_thread.join();
        for (int fd : m_idle)
            ::close(fd);
    }

    // Read by the main thread while the sender thread is still running, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    std::atomic<int> connections{0};

private:
    std::vector<int> m_idle;
    std::thread m_thread;
};

// The peak resident memory of a running process so far, in kB.
qint64 peakKb(qint64 pid)
{
    // Reads VmHWM, the high-water mark of resident memory, from the Linux /proc status file. A
    // process that is already gone, or a missing line, gives 0.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// One measured run: the exit code (-1 when killed after WaitMs), the highest VmHWM seen, each
// controller's report line without its time, and what the abuser sent.
struct Run
{
    int exitCode = -1;
    qint64 peakKb = 0;
    QJsonArray controllers;
    qint64 wallMs = 0;
    qint64 abuseBytes = 0;
    int abuseConnections = 0;
};

class Site
{
public:
    Site(const QString &dir, int controllers, int persons)
    {
        const QString file = dir + QStringLiteral("/bench.sqlite");
        DemoOptions demo;
        demo.persons = persons;
        demo.controllers = controllers;
        demo.spreadZones = true;
        DemoData::createFile(file, demo);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("site"));
            db.setDatabaseName(file);
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("UPDATE tblDorvKontroleri SET Kompjuter = '127.0.0.1'")))
                throw std::runtime_error(q.lastError().text().toStdString());
            // The connection is closed and its scope ended before removeDatabase, so no
            // QSqlDatabase copy still holds the name.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("site"));
        CtlSite::writeProfile(dir, file);
        {
            const std::unique_ptr<QSettings> settings =
                SettingsStore::openFile(dir + QStringLiteral("/config/Brenmark/Dorvalen.reg"));
            Settings::writeLinkOptions(*settings, {10, false});
        }
        answerPort = CtlSite::freeAnswerPort();
        SimOptions options;
        options.listenAddress = QHostAddress::LocalHost;
        options.answerPort = answerPort;
        m_sim = std::make_unique<Link71Simulator>(options);
        if (!m_sim->start())
            throw std::runtime_error("the simulator could not listen");
        m_env = CtlSite::environment(dir);
    }

    Run ctl(const QStringList &arguments, const Abuse *abuse = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        Run r;
        QTimer poll;
        poll.setInterval(5);
        // Every 5 ms the child's VmHWM is read and the highest value kept; because VmHWM is itself
        // a peak, only growth after the last read before exit can be missed.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (process.processId() > 0)
                r.peakKb = std::max(r.peakKb, peakKb(process.processId()));
        });
        process.start(QStringLiteral(DORVALEN_CTL),
                      arguments + QStringList{"--json", "--server-port", QString::number(m_sim->port()),
                                              "--answer-port", QString::number(answerPort), "--listen", "127.0.0.1"});
        if (!process.waitForStarted(10000))
            throw std::runtime_error("dorvalen-ctl did not start");
        poll.start();
        const auto started = std::chrono::steady_clock::now();
        // The abuser starts only once the child is running, and it is destroyed right after the
        // loop, before the child's state is examined.
        std::unique_ptr<Abuser> abuser;
        if (abuse)
            abuser = std::make_unique<Abuser>(*abuse, answerPort);
        QTimer::singleShot(WaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        r.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                       .count();
        if (abuser) {
            // The counts are copied before reset, since the destructor joins the thread and frees
            // them.
            r.abuseBytes = abuser->sent;
            r.abuseConnections = abuser->connections;
            abuser.reset();
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return r;
        }
        r.exitCode = process.exitCode();
        // What each controller's line says, without its time.
        for (const QJsonValue &c : QJsonDocument::fromJson(process.readAllStandardOutput())
                                       .object()
                                       .value("controllers")
                                       .toArray()) {
            QJsonObject line = c.toObject();
            // elapsedMs is dropped so the lines can be compared with the quiet run's, and every
            // other field must match exactly.
            line.remove(QStringLiteral("elapsedMs"));
            r.controllers.append(line);
        }
        return r;
    }

    quint16 answerPort = 0;

private:
    std::unique_ptr<Link71Simulator> m_sim;
    QProcessEnvironment m_env;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Four controllers and 200 persons unless given; atoi yields 0 for text that is not a number.
    const int controllers = argc > 1 ? std::atoi(argv[1]) : 4;
    const int persons = argc > 2 ? std::atoi(argv[2]) : 200;
    try {
        QTemporaryDir dir;
        Site site(dir.path(), controllers, persons);
        std::printf("dorvalen-ctl verify of %d TK71 (%d demo persons) against the simulator on 127.0.0.1\n",
                    controllers, persons);
        // The write run must end with exit 0 before any verify is measured, so each verify starts
        // from the state that write left.
        if (site.ctl({"write"}).exitCode != 0)
            throw std::runtime_error("the write before the measurements failed");

        // The verify without abuse is the reference whose exit code and controller lines every
        // abused run must repeat.
        const Run quiet = site.ctl({"verify"});
        std::printf("  %-46s peak %6.1f MiB, exit %d, %.1f s\n", "no abuse", double(quiet.peakKb) / 1024.0,
                    quiet.exitCode, double(quiet.wallMs) / 1000.0);

        const std::vector<Abuse> abuses{
            {"100 MB without a line break", "127.0.0.1", QByteArray("x"), 100 * MB, 0},
            {"30 MB of tokens", "127.0.0.1", QByteArray("ab cd ef\r\n"), 30 * MB, 0},
            {"2,000 idle connections", "127.0.0.1", QByteArray(), 0, 2000},
            {"100 MB from 127.0.0.2, outside the catalogue", "127.0.0.2", QByteArray("x"), 100 * MB, 0},
        };
        bool allTrue = quiet.exitCode == 0;
        bool allBelow = true;
        for (const Abuse &abuse : abuses) {
            const Run r = site.ctl({"verify"}, &abuse);
            // A run killed after WaitMs has exit -1 and no controller lines, so it shows as
            // changed.
            const bool same = r.exitCode == quiet.exitCode && r.controllers == quiet.controllers;
            const double peak = double(r.peakKb) / 1024.0;
            std::printf("  %-46s peak %6.1f MiB (target < %.0f: %s), exit %d, %.1f s, results %s\n", abuse.what, peak,
                        TargetMiB, peak < TargetMiB ? "met" : "NOT met", r.exitCode, double(r.wallMs) / 1000.0,
                        same ? "the same as without abuse" : "CHANGED");
            if (abuse.total > 0)
                std::printf("  %-46s %.1f MB sent over %d connections while it ran\n", "", double(r.abuseBytes) / MB,
                            r.abuseConnections);
            allTrue = allTrue && same;
            allBelow = allBelow && peak < TargetMiB;
        }
        // Exit 0 only when the quiet verify ended with 0, every abused run matched it and every
        // peak stayed under 64 MiB.
        return allTrue && allBelow ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_answerport: %s\n", e.what());
        return 1;
    }
}
