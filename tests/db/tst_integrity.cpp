#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/OrphanLinks.h"
#include "tests/support/TempDatabase.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Controller 1 reaches zone 5 "Server sala" through contact 1 and access point A. Person
// 1001 (key K1) is linked to the zone directly, 1002 (key K2) through group G; 1003 (K3)
// has a zone link only to zone 6, which no access point opens.
void fillRegister(TempDatabase &db)
{
    db.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('3', 'Komercijala')");
    db.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES "
            "('1001', 'Prvi', 'Ana', '3'), ('1002', 'Drugi', 'Bora', '3'), ('1003', 'Treci', 'Ceca', '3')");
    db.exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) VALUES "
            "('K1', '1001', '2020-01-01 00:00:00'), ('K2', '1002', '2020-01-01 00:00:00'), "
            "('K3', '1003', '2020-01-01 00:00:00')");
    db.exec("INSERT INTO tblDorvZone (IDZone, Naziv) VALUES ('5', 'Server sala'), ('6', 'Magacin')");
    db.exec("INSERT INTO tblDorvGrupe (IDGrupe, Naziv) VALUES ('G', 'Informatika')");
    db.exec("INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone, IDVremenskogintervala, UkljucenIPinKod) VALUES "
            "(1, '1001', '5', 1, 0), (2, '1003', '6', 1, 0)");
    db.exec("INSERT INTO tblDorvOsobe_Grupe (ID, IDZaposlenog, IDGrupe, Status) VALUES (1, '1002', 'G', 1)");
    db.exec("INSERT INTO tblDorvGrupe_Zone (ID, IDGrupe, IDZone, IDVremenskogintervala, UkljucenIPinKod) VALUES "
            "(1, 'G', '5', 1, 0)");
    db.exec("INSERT INTO tblDorvTackePristupa (IDTackePristupa, Naziv) VALUES ('A', 'Ulaz')");
    db.exec("INSERT INTO tblDorvZone_TackePristupa (id, IDZone, IDTackePristupa, Status) VALUES (1, '5', 'A', 1)");
    db.exec("INSERT INTO tblDorvVremenskiIntervali (IDIntervala, Od, Do, OdOffset, DoOffset) VALUES "
            "('1', '00:00', '23:59', 0, 0)");
    db.exec("INSERT INTO tblDorvKontroleri (IDKontrolera, Naziv, Tip) VALUES ('1', 'Vrata', 'TK71')");
    db.exec("INSERT INTO tblDorvKontakti (IDKontakta, idkontrolera, RBTouchKontakta, MerodavnaTabela) VALUES (1, '1', '1', 1)");
    db.exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa (IDKontakta, IDTackePristupa) VALUES (1, 'A')");
}

// Controller 1's list, as the per-controller view gives it and as the all-controllers
// views give it; the two must agree.
QStringList keysOfController(TempDatabase &db)
{
    const QStringList one = db.rows("SELECT IDNo FROM viewDorvPodaciZaTerminale WHERE idkontrolera = '1' ORDER BY status, IDNo");
    const QStringList all = db.rows("SELECT DISTINCT zm.IDNo FROM viewDorvZoneKontrolera kz "
                                    "JOIN viewDorvMediaIDZone zm ON zm.IDZone = kz.IDZone "
                                    "WHERE kz.idkontrolera = '1' ORDER BY zm.IDNo");
    if (one != all)
        qWarning() << "the per-controller list" << one << "differs from the all-controllers list" << all;
    return one == all ? one : QStringList{QStringLiteral("<lists differ>")};
}

int rowCount(TempDatabase &db, const QString &table)
{
    return db.scalar("SELECT COUNT(*) FROM " + table).toInt();
}

// The program's own connection: foreign keys on, as every window uses it.
class ProgramConnection
{
public:
    explicit ProgramConnection(const TempDatabase &db)
    {
        m_connection.setConnectionString("Provider=SQLite;Data Source=" + db.fileName());
        m_connection.open();
    }
    void run(const QStringList &statements)
    {
        m_connection.transaction([&] {
            for (const QString &sql : statements) {
                QSqlQuery q(m_connection.database());
                if (!q.exec(sql))
                    throw DbError(q.lastError().text());
            }
        });
    }
    DbConnection &connection() { return m_connection; }

private:
    DbConnection m_connection;
};

} // namespace

class TestIntegrity : public QObject
{
    Q_OBJECT

private slots:
    void deletingARecordTakesItsKeysOutOfTheController_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("linkTable"); // a table the delete must empty
        QTest::newRow("zone") << QStringList{"DELETE FROM tblDorvZone WHERE IDZone = '5'"} << QStringList{}
                              << "tblDorvZone_TackePristupa";
        QTest::newRow("group") << QStringList{"DELETE FROM tblDorvGrupe WHERE IDGrupe = 'G'"} << QStringList{"K1"}
                               << "tblDorvOsobe_Grupe";
        QTest::newRow("access point") << QStringList{"DELETE FROM tblDorvTackePristupa WHERE IDTackePristupa = 'A'"}
                                      << QStringList{} << "tblDorvKontaktiKontrolera_TackePristupa";
        QTest::newRow("controller") << QStringList{"DELETE FROM tblDorvKontroleri WHERE IDKontrolera = '1'"}
                                    << QStringList{} << "tblDorvKontakti";
        // The attendance system deletes a person without our links: they no longer grant.
        QTest::newRow("person, links left") << QStringList{"DELETE FROM Zaposleni WHERE IDZaposlenog = '1001'"}
                                            << QStringList{"K2"} << QString();
        QTest::newRow("department and its persons")
            << QStringList{"DELETE FROM Zaposleni WHERE IDSektora = '3'", "DELETE FROM Sektor WHERE IDSektora = '3'"}
            << QStringList{} << QString();
        // Links carry the constant interval 1 and the lists do not look at intervals:
        // deleting one takes nothing away.
        QTest::newRow("time interval") << QStringList{"DELETE FROM tblDorvVremenskiIntervali"} << QStringList{"K1", "K2"}
                                       << QString();
    }

    void deletingARecordTakesItsKeysOutOfTheController()
    {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, keys);
        QFETCH(QString, linkTable);
        TempDatabase db;
        fillRegister(db);
        QCOMPARE(keysOfController(db), QStringList({"K1", "K2"}));
        ProgramConnection(db).run(statements);
        QCOMPARE(keysOfController(db), keys);
        if (!linkTable.isEmpty())
            QCOMPARE(rowCount(db, linkTable), 0);
    }

    // A delete whose links cannot all go leaves everything as it was.
    void aFailureHalfWayLeavesAllAsItWas()
    {
        TempDatabase db;
        fillRegister(db);
        db.exec("CREATE TRIGGER keepGroupLinks BEFORE DELETE ON tblDorvGrupe_Zone BEGIN SELECT RAISE(ABORT, 'kept'); END");
        ProgramConnection program(db);
        QVERIFY_THROWS_EXCEPTION(DbError, program.run({"DELETE FROM tblDorvZone WHERE IDZone = '5'"}));
        QCOMPARE(rowCount(db, "tblDorvZone"), 2);
        QCOMPARE(rowCount(db, "tblDorvOsobe_Zone"), 2);
        QCOMPARE(rowCount(db, "tblDorvZone_TackePristupa"), 1);
        QCOMPARE(keysOfController(db), QStringList({"K1", "K2"}));
    }

    // A changed ID carries the links along, so none are left behind for the next holder.
    void changedIdsCarryTheirLinks()
    {
        TempDatabase db;
        fillRegister(db);
        ProgramConnection(db).run({"UPDATE tblDorvZone SET IDZone = '50' WHERE IDZone = '5'",
                                   "UPDATE tblDorvGrupe SET IDGrupe = 'G2' WHERE IDGrupe = 'G'",
                                   "UPDATE tblDorvTackePristupa SET IDTackePristupa = 'A2' WHERE IDTackePristupa = 'A'",
                                   "UPDATE tblDorvKontroleri SET IDKontrolera = '2' WHERE IDKontrolera = '1'"});
        QCOMPARE(db.rows("SELECT IDNo FROM viewDorvPodaciZaTerminale WHERE idkontrolera = '2' ORDER BY IDNo"),
                 QStringList({"K1", "K2"}));
        for (const OrphanLinks::Found &found : OrphanLinks::find(db.db()))
            QVERIFY2(found.rows.isEmpty(), qPrintable(found.rule.table + "." + found.rule.column));
    }

    // A file written before the keys existed (foreign keys off) still holds the links of
    // deleted records: the lists ignore them, the tool lists and removes them.
    void orphansOfAnOlderFile()
    {
        TempDatabase db;
        fillRegister(db);
        db.exec("PRAGMA foreign_keys = OFF");
        db.exec("DELETE FROM tblDorvGrupe");
        db.exec("DELETE FROM Zaposleni WHERE IDZaposlenog = '1001'");
        QCOMPARE(keysOfController(db), QStringList());
        db.exec("DELETE FROM tblDorvTackePristupa");
        db.exec("DELETE FROM tblDorvKontroleri");
        // A new zone 6 link through the old access point, kept only by its orphaned links.
        db.exec("INSERT INTO tblDorvZone_TackePristupa (id, IDZone, IDTackePristupa, Status) VALUES (2, '6', 'A', 1)");
        QCOMPARE(db.rows("SELECT idkontrolera, IDNo FROM viewDorvPodaciZaTerminale"), QStringList());
        QCOMPARE(db.rows("SELECT IDZone FROM viewDorvZoneKontrolera"), QStringList());

        QHash<QString, QStringList> found;
        for (const OrphanLinks::Found &f : OrphanLinks::find(db.db()))
            found.insert(f.rule.table + "." + f.rule.column, f.rows);
        QCOMPARE(found.value("tblDorvOsobe_Grupe.IDGrupe"), QStringList({"ID = 1: IDGrupe = 'G'"}));
        QCOMPARE(found.value("tblDorvGrupe_Zone.IDGrupe"), QStringList({"ID = 1: IDGrupe = 'G'"}));
        QCOMPARE(found.value("tblDorvOsobe_Zone.IDZaposlenog"), QStringList({"ID = 1: IDZaposlenog = '1001'"}));
        QCOMPARE(found.value("tblDorvZone_TackePristupa.IDTackePristupa"),
                 QStringList({"id = 1: IDTackePristupa = 'A'", "id = 2: IDTackePristupa = 'A'"}));
        QCOMPARE(found.value("tblDorvKontakti.idkontrolera"), QStringList({"IDKontakta = 1: idkontrolera = '1'"}));
        QCOMPARE(found.value("tblDorvOsobe_Zone.IDZone"), QStringList());

        // A failure half-way removes nothing.
        db.exec("CREATE TRIGGER keepPersonLinks BEFORE DELETE ON tblDorvOsobe_Zone BEGIN SELECT RAISE(ABORT, 'kept'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, OrphanLinks::remove(db.db()));
        QCOMPARE(rowCount(db, "tblDorvKontakti"), 1);
        QCOMPARE(rowCount(db, "tblDorvOsobe_Grupe"), 1);
        db.exec("DROP TRIGGER keepPersonLinks");

        // Contact 1 and then its access-point link, the two zone links of access point A,
        // group G's two links and person 1001's zone link.
        QCOMPARE(OrphanLinks::remove(db.db()), 7);
        for (const OrphanLinks::Found &f : OrphanLinks::find(db.db()))
            QVERIFY2(f.rows.isEmpty(), qPrintable(f.rule.table + "." + f.rule.column));
        QCOMPARE(db.rows("SELECT ID, IDZaposlenog FROM tblDorvOsobe_Zone"), QStringList({"2|1003"}));
        QCOMPARE(rowCount(db, "Zaposleni_IDMemorija"), 3);
    }

    // The database tool: a list per link table, removal on request, a missing file refused.
    void toolListsAndRemovesOrphans()
    {
        TempDatabase db;
        fillRegister(db);
        db.exec("DELETE FROM tblDorvGrupe");
        const auto run = [](const QStringList &args, QByteArray *out = nullptr) {
            QProcess p;
            p.start(QStringLiteral(DORVALEN_DB_TOOL), QStringList{"orphans"} + args);
            p.waitForFinished(60000);
            if (out)
                *out = p.readAllStandardOutput() + p.readAllStandardError();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QByteArray out;
        QCOMPARE(run({db.fileName()}, &out), 0);
        QVERIFY2(out.contains("tblDorvGrupe_Zone.IDGrupe -> tblDorvGrupe: 1\n    ID = 1: IDGrupe = 'G'\n"), out.constData());
        QVERIFY2(out.contains("\n2 orphaned links\n"), out.constData());
        QCOMPARE(rowCount(db, "tblDorvOsobe_Grupe"), 1);
        QCOMPARE(run({"--connection", "Provider=SQLite;Data Source=" + db.fileName(), "--remove"}, &out), 0);
        QVERIFY2(out.contains("Removed 2 orphaned links"), out.constData());
        QCOMPARE(rowCount(db, "tblDorvOsobe_Grupe"), 0);
        QCOMPARE(run({db.fileName() + ".missing"}, &out), 1);
        QCOMPARE(run({}, &out), 2);
    }

    // Media IDs sort without regard to case, as on SQL Server: a key typed in lower case
    // takes the same slot on both databases.
    void mediaIdsSortWithoutRegardToCase()
    {
        TempDatabase db;
        fillRegister(db);
        db.exec("UPDATE Zaposleni_IDMemorija SET IDNo = 'FFFFFFFFFFFFFFFF' WHERE IDNo = 'K1'");
        db.exec("UPDATE Zaposleni_IDMemorija SET IDNo = 'ad00000ab00c0d01' WHERE IDNo = 'K2'");
        QCOMPARE(keysOfController(db), QStringList({"ad00000ab00c0d01", "FFFFFFFFFFFFFFFF"}));
    }
};

QTEST_GUILESS_MAIN(TestIntegrity)
#include "tst_integrity.moc"
