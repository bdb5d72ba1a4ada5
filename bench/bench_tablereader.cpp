// The table reader on loopback: "Očitaj sve iz odabranog kontrolera" on a full "TK71"
// (1008 "RE" answers) against the zero-latency simulator, from the click until the window
// gives its controls back, every row compared with the database and labelled with its
// person; next to it, in the same run, a minimal raw client that sends the same frames in
// batches of 60 and only counts the answers. A 10 ms timer on the user-interface thread
// measures its longest stall during the read.

#include "db/BuiltInDatabase.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "RawLink71Client.h"
#include "StallProbe.h"
#include "link/transport/CommandLink.h"
#include "link/devices/DeviceTable.h"
#include "link/transport/Komunikacija.h"
#include "sim/Link71Simulator.h"
#include "tools/SlotTableModel.h"
#include "tools/uUredjaji_citanje.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

constexpr int Port = 3;
constexpr int Controller = 12;
constexpr int Frames = 1008; // addresses 0..495 and 1024..1535
constexpr int TimeoutMs = 120000;

QString mediaId(int n)
{
    return QString::asprintf("%02X%014X", n % 256, unsigned(0x100000 + n));
}

// A register in which controller 12 must hold a full table: 124 media IDs in the first
// table and 128 in the second, each of a person of its own.
bool fillRegister(const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
    db.setDatabaseName(file);
    bool ok = db.open() && db.transaction();
    QSqlQuery q(db);
    auto run = [&](const QString &sql) {
        if (ok && !q.exec(sql)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
            ok = false;
        }
    };
    run(QStringLiteral("INSERT INTO tblDorvKontroleri VALUES ('12', 'Ulaz', 'TK71', '', '127.0.0.1', 'COM3')"));
    int person = 0;
    for (int table = 1; table <= 2; ++table) {
        const int tableSlots = table == 1 ? 124 : 128;
        run(QStringLiteral("INSERT INTO tblDorvKontakti VALUES (%1, '12', '%1', %1)").arg(table));
        run(QStringLiteral("INSERT INTO tblDorvTackePristupa VALUES ('T%1', 'Tačka %1')").arg(table));
        run(QStringLiteral("INSERT INTO tblDorvZone VALUES ('Z%1', 'Zona %1')").arg(table));
        run(QStringLiteral("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa VALUES (%1, 'T%1')").arg(table));
        run(QStringLiteral("INSERT INTO tblDorvZone_TackePristupa VALUES (%1, 'Z%1', 'T%1', 1)").arg(table));
        for (int s = 0; s < tableSlots; ++s) {
            ++person;
            run(QStringLiteral("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime) VALUES ('O%1', 'Prezime%1', 'Ime%1')")
                    .arg(person));
            run(QStringLiteral("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) VALUES "
                               "('%1', 'O%2', '2020-01-01 00:00:00')")
                    .arg(mediaId(person))
                    .arg(person));
            run(QStringLiteral("INSERT INTO tblDorvOsobe_Zone VALUES (%1, 'O%1', 'Z%2', NULL, 0)").arg(person).arg(table));
        }
    }
    ok = ok && db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
    return ok;
}

// Runs the event loop until done() holds or the time is up; false on time-out. The
// condition is looked at every 2 ms from a timer, so waiting costs the other threads
// nothing.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = TimeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void answerTo(Link71Simulator *sim, quint16 port)
{
    QMetaObject::invokeMethod(sim, [sim, port] { sim->setAnswerPort(port); }, Qt::BlockingQueuedConnection);
}

struct ReaderRun
{
    qint64 ms = -1;
    qint64 stallMs = -1;
    int okRows = 0;
};

ReaderRun runReader(TfrmUredjaji_citanje &reader, CommandLink &link, Link71Simulator *sim)
{
    answerTo(sim, link.Listener().serverPort());
    QPushButton *read = reader.findChild<QPushButton *>(QStringLiteral("btn1"));
    QAbstractItemModel *rows = reader.findChild<QTableView *>(QStringLiteral("l1"))->model();
    StallProbe probe;
    ReaderRun run;
    QElapsedTimer clock;
    probe.start();
    clock.start();
    read->click();
    // The window gives its controls back when the last row's answer is in.
    if (!waitUntil([read] { return read->isEnabled(); }))
        return run;
    run.ms = clock.elapsed();
    run.stallMs = probe.stop();
    for (int r = 0; r < rows->rowCount(); ++r)
        run.okRows += rows->index(r, SlotTableModel::Status).data().toString() == SlotTableModel::StatusOK;
    return run;
}

// The command link alone: the same frames queued as the window queues them, the answers
// taken by a consumer that only counts them.
class CountingReader : public TableReaderReplyConsumer
{
public:
    bool isShown() const override { return true; }
    void callbackcitanje(TStringqueue &tokens) override
    {
        for (int i = 0; i < 4; ++i)
            tokens.Pop();
        ++answers;
    }
    void callbackpisanje(TStringqueue &) override {}
    void ZasiviDugmad(bool) override {}
    int answers = 0;
};

qint64 runLinkOnly(Link71Simulator *sim, quint16 simPort, const QStringList &frames)
{
    CommandLinkPorts ports;
    ports.server = simPort;
    ports.listener = 0;
    ports.listenAddress = QHostAddress::LocalHost;
    CommandLink link(ports);
    link.SetSleepTime(10);
    if (!link.Listen())
        return -1;
    answerTo(sim, link.Listener().serverPort());
    CountingReader counter;
    link.Dispatch().registerTableReader(&counter);
    QElapsedTimer clock;
    clock.start();
    if (!link.Connect(QStringLiteral("127.0.0.1")))
        return -1;
    {
        const SenderHold hold = link.HoldSender();
        for (const QString &frame : frames)
            link.Enqueue(frame);
    }
    const bool done = waitUntil([&counter] { return counter.answers == Frames; });
    return done ? clock.elapsed() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString connectionString = BuiltInDatabase::connectionString(dir.filePath(QStringLiteral("bench.sqlite")));
    if (!fillRegister(dir.filePath(QStringLiteral("bench.sqlite"))))
        return 1;
    TdmMain dmMain;
    TdmGZ dmGZ;
    dmMain.connectTo(connectionString);
    dmGZ.connectTo(connectionString);

    QThread simThread;
    SimOptions options;
    options.port = 0;
    auto *sim = new Link71Simulator(options);
    sim->moveToThread(&simThread);
    QObject::connect(&simThread, &QThread::finished, sim, &QObject::deleteLater);
    simThread.start();
    quint16 simPort = 0;
    QMetaObject::invokeMethod(sim, [sim, &simPort] { simPort = sim->start() ? sim->port() : 0; },
                              Qt::BlockingQueuedConnection);
    if (simPort == 0) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }

    CommandLinkPorts ports;
    ports.server = simPort;
    ports.listener = 0;
    ports.listenAddress = QHostAddress::LocalHost;
    CommandLink link(ports);
    link.SetSleepTime(10);
    if (!link.Listen())
        return 1;
    TDeviceTable devices;
    devices.Put(0, std::make_unique<TDevice>(QString::number(Controller), QStringLiteral("Ulaz"), QStringLiteral("TK71"),
                                             QString(), QStringLiteral("127.0.0.1"), Port));
    int ok = 1;
    {
        TfrmUredjaji_citanje reader(devices, dmMain, dmGZ);
        reader.setLink(&link);
        reader.show();
        // The controller is given the database's table first (every row is checked).
        answerTo(sim, link.Listener().serverPort());
        QAbstractItemModel *rows = reader.findChild<QTableView *>(QStringLiteral("l1"))->model();
        reader.findChild<QPushButton *>(QStringLiteral("ButtonPisisve"))->click();
        if (!waitUntil([rows] {
                return rows->index(251, SlotTableModel::Status).data().toString() == SlotTableModel::StatusOK;
            })) {
            std::fprintf(stderr, "writing the table did not complete\n");
            return 1;
        }

        QStringList frames;
        for (int i = 0; i < Frames; ++i)
            frames.append(FrameRE(Port, Controller, i < 496 ? i : 1024 + (i - 496)));

        // The window's own share: the table built and every row compared and labelled, as
        // a device change of a compared controller does it, without the network.
        QElapsedTimer own;
        own.start();
        reader.cb1PropertiesChange();
        const qint64 ownMs = own.elapsed();

        std::printf("%d RE answers per run (one TK71 table), zero-latency simulator on loopback, %d rounds\n", Frames,
                    rounds);
        std::printf("the window's own work for 252 rows (built, compared, labelled; no network): %lld ms\n",
                    (long long)ownMs);
        qint64 bestReader = -1;
        qint64 bestRaw = -1;
        qint64 longestStall = 0;
        for (int round = 1; round <= rounds; ++round) {
            ReaderRun r;
            qint64 raw = -1;
            const qint64 linkOnly = runLinkOnly(sim, simPort, frames);
            // Alternate which goes first: the loopback's leftover connections weigh on the second.
            if (round % 2 == 1) {
                r = runReader(reader, link, sim);
                raw = RunRawLink71Client(sim, simPort, frames, TimeoutMs);
            } else {
                raw = RunRawLink71Client(sim, simPort, frames, TimeoutMs);
                r = runReader(reader, link, sim);
            }
            std::printf("round %d: raw client %lld ms, command link alone %lld ms, table reader %lld ms "
                        "(%d of 252 rows OK), longest UI stall %lld ms\n",
                        round, (long long)raw, (long long)linkOnly, (long long)r.ms, r.okRows, (long long)r.stallMs);
            if (raw > 0 && (bestRaw < 0 || raw < bestRaw))
                bestRaw = raw;
            if (r.ms > 0 && (bestReader < 0 || r.ms < bestReader))
                bestReader = r.ms;
            longestStall = std::max(longestStall, r.stallMs);
        }
        if (bestRaw > 0 && bestReader > 0) {
            const double ratio = double(bestReader) / double(bestRaw);
            std::printf("best: raw client %lld ms, table reader %lld ms, ratio %.2f (target <= 1.25: %s); "
                        "longest UI stall %lld ms\n",
                        (long long)bestRaw, (long long)bestReader, ratio, ratio <= 1.25 ? "met" : "NOT met",
                        (long long)longestStall);
            ok = 0;
        } else {
            std::printf("a run did not complete within %d ms\n", TimeoutMs);
        }
    }
    simThread.quit();
    simThread.wait();
    return ok;
}
