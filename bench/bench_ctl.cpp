// dorvalen-ctl write for 20 "TK71" controllers behind four communication-server
// computers, each a simulator on an address of its own (127.0.0.2 to 127.0.0.5) that
// answers from it and spends 2 ms per frame on its serial line:
//  - the full write, sequential against parallel by computer: wall times and the ratio;
//  - after one person's media ID is replaced, write --only-differences against the full
//    write: frames sent (read and written) and wall time.
//
//   bench_ctl [PERSONS [FRAME_MS]]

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

constexpr int Computers = 4;
constexpr int ControllersPerComputer = 5;
constexpr int WaitMs = 600000;

// The demo register with its controllers replaced by 20 "TK71", five on each computer,
// COM1 to COM5; each has the demo "TK71"'s two touch contacts and their access points.
void makeDatabase(const QString &file, int persons)
{
    DemoOptions options;
    options.persons = persons;
    DemoData::createFile(file, options);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
    db.setDatabaseName(file);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    QSqlQuery q(db);
    db.transaction();
    RunSql(q, QStringLiteral("CREATE TEMP TABLE demoContacts AS SELECT k.RBTouchKontakta, k.MerodavnaTabela, "
                          "kt.IDTackePristupa FROM tblDorvKontakti k JOIN tblDorvKontaktiKontrolera_TackePristupa kt "
                          "ON kt.IDKontakta = k.IDKontakta WHERE k.idkontrolera = '2'"));
    RunSql(q, QStringLiteral("DELETE FROM tblDorvKontaktiKontrolera_TackePristupa"));
    RunSql(q, QStringLiteral("DELETE FROM tblDorvKontakti"));
    RunSql(q, QStringLiteral("DELETE FROM tblDorvKontroleri"));
    int id = 0;
    for (int computer = 0; computer < Computers; ++computer) {
        for (int port = 1; port <= ControllersPerComputer; ++port) {
            const QString controller = QString::number(++id);
            RunSql(q, QStringLiteral("INSERT INTO tblDorvKontroleri (IDKontrolera, Naziv, Tip, TipKonekcije, Kompjuter, "
                                  "ComPort) VALUES (?, ?, 'TK71', '', ?, ?)"),
                {controller, QStringLiteral("Vrata %1").arg(controller), CtlSite::computerAddress(computer),
                 QStringLiteral("COM%1").arg(port)});
            RunSql(q, QStringLiteral("INSERT INTO tblDorvKontakti (idkontrolera, RBTouchKontakta, MerodavnaTabela) "
                                  "SELECT ?, RBTouchKontakta, MerodavnaTabela FROM demoContacts"),
                {controller});
        }
    }
    RunSql(q, QStringLiteral("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa (IDKontakta, IDTackePristupa) "
                          "SELECT k.IDKontakta, d.IDTackePristupa FROM tblDorvKontakti k JOIN demoContacts d "
                          "ON d.RBTouchKontakta = k.RBTouchKontakta"));
    db.commit();
    db.close();
}

// One person's key replaced by a new one, as after a lost key: the person of zone 2 (every
// controller's) with the lowest media ID.
QString replaceOnePersonsKey(const QString &file)
{
    QString person;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("change"));
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        RunSql(q, QStringLiteral("SELECT a.IDZaposlenog, a.IDNo FROM viewMediaIDActive a JOIN viewDorvPristupOsoba p "
                              "ON p.IDZaposlenog = a.IDZaposlenog WHERE p.IDZone = '2' AND p.UkljucenIPinKod = 0 "
                              "ORDER BY a.IDNo LIMIT 1"));
        if (!q.next())
            throw std::runtime_error("no person in zone 2");
        person = q.value(0).toString();
        const QString key = q.value(1).toString();
        RunSql(q, QStringLiteral("UPDATE Zaposleni_IDMemorija SET IDNo = ? WHERE IDZaposlenog = ? AND IDNo = ?"),
            {DemoData::mediaIdForSerial(0x7FFFFFFF0001ULL), person, key});
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("change"));
    return person;
}

void print(const char *what, const CtlRun &r)
{
    std::printf("  %-32s exit %d, wall %6.2f s (controllers %6.2f s), frames %6d (read %5d, written %5d), "
                "slots written %4d\n",
                what, r.exitCode, double(r.wallMs) / 1000.0, double(r.controllerMs) / 1000.0, r.framesSent,
                r.framesSent - r.wordsWritten, r.wordsWritten, r.slotsWritten);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int persons = argc > 1 ? std::atoi(argv[1]) : 120;
    const int frameMs = argc > 2 ? std::atoi(argv[2]) : 2;
    try {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
        makeDatabase(file, persons);
        CtlSite::writeProfile(dir.path(), file);
        SimOptions each;
        each.frameTimeMs = frameMs;
        CtlSite site(dir.path(), Computers, each);
        std::printf("dorvalen-ctl, 20 TK71 on 4 computers (127.0.0.2-5, 5 each), %d demo persons, %d ms a frame\n",
                    persons, frameMs);

        const CtlRun sequential = site.ctl({"write", "--sequential"}, WaitMs);
        print("write, one controller at a time", sequential);
        const CtlRun parallel = site.ctl({"write"}, WaitMs);
        print("write, computers in parallel", parallel);
        const double ratio = double(sequential.controllerMs) / double(std::max<qint64>(1, parallel.controllerMs));
        std::printf("  parallel by computer: %.2fx faster (target >= 3x: %s)\n", ratio, ratio >= 3.0 ? "met" : "NOT met");

        const QString person = replaceOnePersonsKey(file);
        std::printf("after a new media ID for person %s:\n", qPrintable(person));
        const int before = site.framesExecuted();
        const CtlRun delta = site.ctl({"write", "--only-differences"}, WaitMs);
        print("write --only-differences", delta);
        std::printf("  %-32s %d frames reached the simulators\n", "", site.framesExecuted() - before);
        const CtlRun full = site.ctl({"write"}, WaitMs);
        print("write (full)", full);
        // Only its result counts: by now tens of thousands of answer connections wait out
        // their closing time, and opening new ones gets slow.
        const CtlRun verify = site.ctl({"verify"}, WaitMs);
        std::printf("  verify afterwards: exit %d\n", verify.exitCode);
        return sequential.exitCode == 0 && parallel.exitCode == 0 && delta.exitCode == 0 && verify.exitCode == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_ctl: %s\n", e.what());
        return 1;
    }
}
