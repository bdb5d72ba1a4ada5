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

#include "bench/CtlSite.h"
#include "db/schema/DemoData.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Computers = 8;
constexpr int ControllersPerZone = 10;
constexpr int WaitMs = 3600000;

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
            RunSql(q, QStringLiteral("UPDATE tblDorvKontroleri SET Kompjuter = ?, ComPort = ? WHERE IDKontrolera = ?"),
                {CtlSite::computerAddress((k - 1) % Computers), QStringLiteral("COM%1").arg(1 + (k - 1) / Computers),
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
        RunSql(q, QStringLiteral("INSERT INTO tblDorvZone (IDZone, Naziv) VALUES (?, 'Nova zona')"), {zone});
        for (int k = first; k < first + ControllersPerZone; ++k)
            RunSql(q, QStringLiteral("INSERT INTO tblDorvZone_TackePristupa (id, IDZone, IDTackePristupa, Status) "
                                  "SELECT COALESCE(MAX(id), 0) + 1, ?, ?, 1 FROM tblDorvZone_TackePristupa"),
                {zone, QStringLiteral("TZ%1").arg(k)});
        RunSql(q, QStringLiteral("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime) VALUES (?, 'Nova', 'Osoba')"), {person});
        RunSql(q, QStringLiteral("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) "
                              "VALUES (?, ?, '2001-01-01 00:00:00')"),
            {QStringLiteral("00000000000000%1").arg(n, 2, 10, QLatin1Char('0')), person});
        RunSql(q, QStringLiteral("INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone, UkljucenIPinKod) "
                              "SELECT COALESCE(MAX(ID), 0) + 1, ?, ?, 0 FROM tblDorvOsobe_Zone"),
            {person, zone});
    });
}

void print(const char *what, const CtlRun &r, double seconds)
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
        const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
        makeDatabase(file, controllers, persons);
        CtlSite::writeProfile(dir.path(), file);
        SimOptions each;
        each.frameTimeMs = frameMs;
        each.answersPerConnection = 16;
        CtlSite site(dir.path(), Computers, each);
        std::printf("%d TK71 on %d computers (127.0.0.2-9), %d persons, %d ms a frame\n", controllers, Computers,
                    persons, frameMs);
        std::printf("(exit 1 where lists are longer than the tables: media IDs that do not fit are reported)\n");

        const CtlRun parallel = site.ctl({"write"}, WaitMs);
        print("write, computers in parallel", parallel, double(parallel.wallMs) / 1000.0);
        if (sequential) {
            const CtlRun one = site.ctl({"write", "--sequential"}, WaitMs);
            print("full write, one controller after the other", one, double(one.wallMs) / 1000.0);
        } else {
            print("full write, one after the other (estimated)", parallel, double(parallel.controllersOwnMs) / 1000.0);
        }

        addPersonAtTenDoors(file, 1, 1);
        const CtlRun delta = site.ctl({"write", "--only-differences"}, WaitMs);
        print("new person, write --only-differences", delta, double(delta.wallMs) / 1000.0);

        addPersonAtTenDoors(file, 2, 1 + ControllersPerZone);
        const CtlRun sync = site.ctl({"sync"}, WaitMs);
        print("new person, sync", sync, double(sync.wallMs) / 1000.0);
        const CtlRun idle = site.ctl({"sync"}, WaitMs);
        print("nothing changed, sync", idle, double(idle.wallMs) / 1000.0);

        const double share = 100.0 * double(sync.framesSent) / double(std::max(1, parallel.framesSent));
        std::printf("  sync: %.2f%% of the frames of a full write (target <= 1%%: %s), %.2f s (target < 2 s: %s)\n",
                    share, share <= 1.0 ? "met" : "NOT met", double(sync.wallMs) / 1000.0,
                    sync.wallMs < 2000 ? "met" : "NOT met");
        std::printf("  a sync with nothing to do sends %d frames: the spot checks of %d controllers\n", idle.framesSent,
                    controllers);
        const CtlRun verify = site.ctl({"verify"}, WaitMs);
        std::printf("  verify afterwards: exit %d\n", verify.exitCode);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_sync: %s\n", e.what());
        return 1;
    }
}
