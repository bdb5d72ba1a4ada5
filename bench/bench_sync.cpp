// What one new person costs at the doors: CONTROLLERS "TK71" (64) spread over 8
// communication-server computers, each a simulator on an address of its own (127.0.0.2 to
// 127.0.0.9) spending FRAME_MS (5) on its serial line per frame, PERSONS (20,000) demo
// persons, each controller opening a door of its own. The access lists are written first;
// then a new zone opened by 10 of the controllers gets one person with one key.
// Printed: frames and wall time of the full write (one controller after the other as the
// window writes, only with --sequential; otherwise estimated as the sum of the controllers'
// own times in the parallel write), the write in parallel, write --only-differences and
// sync (each after a change of its own), and a sync with nothing to do.
//
//   bench_sync [CONTROLLERS [PERSONS [FRAME_MS]]] [--sequential]

#include "base/Settings.h"
#include "base/SettingsStore.h"
#include "db/ConnectionString.h"
#include "db/schema/DemoData.h"
#include "sim/Link71Simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Computers = 8;
constexpr int ControllersPerZone = 10;
constexpr int WaitMs = 3600000;

QString computerAddress(int computer)
{
    return QStringLiteral("127.0.0.%1").arg(2 + computer);
}

void run(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error((q.lastError().text() + QStringLiteral(": ") + sql).toStdString());
}

// Runs work on a connection of its own to the file.
template<typename Work>
void withDatabase(const QString &file, Work work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        work(q);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

void makeDatabase(const QString &file, int controllers, int persons)
{
    DemoOptions options;
    options.persons = persons;
    options.controllers = controllers;
    options.spreadZones = true;
    DemoData::createFile(file, options);
    withDatabase(file, [&](QSqlQuery &q) {
        for (int k = 1; k <= controllers; ++k)
            run(q, QStringLiteral("UPDATE tblDorvKontroleri SET Kompjuter = ?, ComPort = ? WHERE IDKontrolera = ?"),
                {computerAddress((k - 1) % Computers), QStringLiteral("COM%1").arg(1 + (k - 1) / Computers),
                 QString::number(k)});
    });
}

// A new zone at the doors of controllers first .. first + 9, with one new person holding
// one key that sorts first, so that it joins every list it belongs to.
void addPersonAtTenDoors(const QString &file, int n, int first)
{
    withDatabase(file, [&](QSqlQuery &q) {
        const QString zone = QStringLiteral("N%1").arg(n);
        const QString person = QStringLiteral("NOVA%1").arg(n);
        run(q, QStringLiteral("INSERT INTO tblDorvZone (IDZone, Naziv) VALUES (?, 'Nova zona')"), {zone});
        for (int k = first; k < first + ControllersPerZone; ++k)
            run(q, QStringLiteral("INSERT INTO tblDorvZone_TackePristupa (id, IDZone, IDTackePristupa, Status) "
                                  "SELECT COALESCE(MAX(id), 0) + 1, ?, ?, 1 FROM tblDorvZone_TackePristupa"),
                {zone, QStringLiteral("TZ%1").arg(k)});
        run(q, QStringLiteral("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime) VALUES (?, 'Nova', 'Osoba')"), {person});
        run(q, QStringLiteral("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) "
                              "VALUES (?, ?, '2001-01-01 00:00:00')"),
            {QStringLiteral("00000000000000%1").arg(n, 2, 10, QLatin1Char('0')), person});
        run(q, QStringLiteral("INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone, UkljucenIPinKod) "
                              "SELECT COALESCE(MAX(ID), 0) + 1, ?, ?, 0 FROM tblDorvOsobe_Zone"),
            {person, zone});
    });
}

struct Run
{
    int exitCode = -1;
    qint64 wallMs = 0;
    qint64 controllersOwnMs = 0; // the sum of every controller's own time
    int framesSent = 0;
    int slotsWritten = 0;
    int controllersWritten = 0;
};

class Site
{
public:
    Site(const QString &dir, int frameMs)
    {
        // Below the system's range of source ports: the answer connections cannot take it.
        for (int attempt = 0; attempt < 200 && m_answerPort == 0; ++attempt) {
            const quint16 port = quint16(QRandomGenerator::global()->bounded(21000, 32000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, port))
                m_answerPort = port;
        }
        quint16 serverPort = 0;
        for (int computer = 0; computer < Computers; ++computer) {
            SimOptions options;
            options.listenAddress = QHostAddress(computerAddress(computer));
            options.answerFrom = options.listenAddress;
            options.port = serverPort; // the first picks a free port, the others take the same
            options.answerPort = m_answerPort;
            options.frameTimeMs = frameMs;
            options.answersPerConnection = 16;
            m_sims.push_back(std::make_unique<Link71Simulator>(options));
            if (!m_sims.back()->start())
                throw std::runtime_error("a simulator could not listen on " + computerAddress(computer).toStdString());
            serverPort = m_sims.back()->port();
        }
        m_serverPort = serverPort;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
    }

    Run ctl(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(DORVALEN_CTL),
                      arguments + QStringList{"--json", "--server-port", QString::number(m_serverPort), "--answer-port",
                                              QString::number(m_answerPort), "--listen", "127.0.0.1"});
        QTimer::singleShot(WaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        Run r;
        r.wallMs = clock.elapsed();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return r;
        }
        r.exitCode = process.exitCode();
        const QJsonObject report = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        r.framesSent = report.value("framesSent").toInt();
        for (const QJsonValue &value : report.value("controllers").toArray()) {
            const QJsonObject c = value.toObject();
            r.controllersOwnMs += qint64(c.value("elapsedMs").toDouble());
            const int written = c.value("written").toObject().value("slots").toInt();
            r.slotsWritten += written;
            r.controllersWritten += written > 0 ? 1 : 0;
        }
        return r;
    }

private:
    std::vector<std::unique_ptr<Link71Simulator>> m_sims;
    quint16 m_serverPort = 0;
    quint16 m_answerPort = 0;
    QProcessEnvironment m_env;
};

void print(const char *what, const Run &r, double seconds)
{
    std::printf("  %-44s exit %d, %7d frames, %8.2f s, slots written %5d on %2d controllers\n", what, r.exitCode,
                r.framesSent, seconds, r.slotsWritten, r.controllersWritten);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool sequential = args.removeAll(QStringLiteral("--sequential")) > 0;
    const int controllers = args.size() > 0 ? args[0].toInt() : 64;
    const int persons = args.size() > 1 ? args[1].toInt() : 20000;
    const int frameMs = args.size() > 2 ? args[2].toInt() : 5;
    if (controllers < 2 * ControllersPerZone) {
        std::fprintf(stderr, "bench_sync: at least %d controllers\n", 2 * ControllersPerZone);
        return 2;
    }
    try {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("config/Brenmark"));
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
        makeDatabase(file, controllers, persons);
        {
            const std::unique_ptr<QSettings> settings =
                SettingsStore::openFile(dir.filePath(QStringLiteral("config/Brenmark/Dorvalen.reg")));
            Settings::writeConnectionString(*settings, ConnectionString::forSqliteFile(file));
        }
        Site site(dir.path(), frameMs);
        std::printf("%d TK71 on %d computers (127.0.0.2-9), %d persons, %d ms a frame\n", controllers, Computers,
                    persons, frameMs);
        std::printf("(exit 1 where lists are longer than the tables: media IDs that do not fit are reported)\n");

        const Run parallel = site.ctl({"write"});
        print("write, computers in parallel", parallel, double(parallel.wallMs) / 1000.0);
        if (sequential) {
            const Run one = site.ctl({"write", "--sequential"});
            print("full write, one controller after the other", one, double(one.wallMs) / 1000.0);
        } else {
            print("full write, one after the other (estimated)", parallel, double(parallel.controllersOwnMs) / 1000.0);
        }

        addPersonAtTenDoors(file, 1, 1);
        const Run delta = site.ctl({"write", "--only-differences"});
        print("new person, write --only-differences", delta, double(delta.wallMs) / 1000.0);

        addPersonAtTenDoors(file, 2, 1 + ControllersPerZone);
        const Run sync = site.ctl({"sync"});
        print("new person, sync", sync, double(sync.wallMs) / 1000.0);
        const Run idle = site.ctl({"sync"});
        print("nothing changed, sync", idle, double(idle.wallMs) / 1000.0);

        const double share = 100.0 * double(sync.framesSent) / double(std::max(1, parallel.framesSent));
        std::printf("  sync: %.2f%% of the frames of a full write (target <= 1%%: %s), %.2f s (target < 2 s: %s)\n",
                    share, share <= 1.0 ? "met" : "NOT met", double(sync.wallMs) / 1000.0,
                    sync.wallMs < 2000 ? "met" : "NOT met");
        std::printf("  a sync with nothing to do sends %d frames: the spot checks of %d controllers\n", idle.framesSent,
                    controllers);
        const Run verify = site.ctl({"verify"});
        std::printf("  verify afterwards: exit %d\n", verify.exitCode);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_sync: %s\n", e.what());
        return 1;
    }
}
