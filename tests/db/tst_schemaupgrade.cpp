/*
 * Tests the SQLite schema upgrade. Copies of a previous release's file, and of a file that already
 * has the audit table but lacks the link keys, are upgraded and then compared object by object
 * with a freshly created database through structure(). The small kOld/kNew schemas check that
 * changed tables are rebuilt with their data, that orphans are removed, that a failing step rolls
 * everything back, the list of differences, and that a missing file is refused. FileDb gives each
 * file its own named connection, closed in the destructor, so an upgraded file and a fresh one can
 * be open at the same time.
 */
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/SchemaUpgrade.h"
#include "tests/support/TempDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An SQLite file on a connection of its own for the length of a test.
class FileDb
{
public:
    // The counter makes every connection name unique, so several FileDb objects can coexist in one
    // test.
    explicit FileDb(const QString &file) : m_name(QStringLiteral("upgrade-test-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    }
    ~FileDb()
    {
        // Passing false fetches the connection without reopening it. It is closed before being
        // removed from the registry.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Each row comes back as its fields joined by '|', and a NULL field becomes an empty string.
    QStringList rows(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        QStringList out;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields.append(q.value(i).toString());
            out.append(fields.join(QLatin1Char('|')));
        }
        return out;
    }
    void exec(const QString &sql) const
    {
        QSqlQuery q(db());
        QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// Every object with its definition, and every column of every table: what "equal object
// for object" means. A renamed table keeps its text but gets its name quoted, which
// does not count.
QStringList structure(const FileDb &db)
{
    QStringList out;
    // Ordering by type and name makes the comparison independent of the order in which objects
    // were created. SQLite's own internal objects are left out.
    for (const QString &row : db.rows("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                      "WHERE name NOT LIKE 'sqlite%' ORDER BY type, name")) {
        QStringList f = row.split('|');
        // The SQL text may itself contain '|', so everything from the fourth field on is joined
        // back together.
        QString sql = f.mid(3).join('|');
        if (f[0] == "table")
            sql = sql.mid(sql.indexOf('('));
        out.append(f[0] + ' ' + f[1] + " on " + f[2] + ": " + sql.simplified());
        if (f[0] == "table")
            for (const QString &column : db.rows("PRAGMA table_info(\"" + f[1] + "\")"))
                out.append("  " + f[1] + " column " + column);
    }
    return out;
}

QString copyOf(const QString &resource, const QTemporaryDir &dir, const QString &name)
{
    const QString file = dir.filePath(name);
    // QFile::copy does not overwrite, so any earlier copy is removed first.
    QFile::remove(file);
    if (!QFile::copy(resource, file))
        qFatal("cannot copy %s", qPrintable(resource));
    // The source may be read-only, and the upgrade needs to write to the copy.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

const QString kReleaseFile = QStringLiteral(DORVALEN_TEST_DATA "/release1.sqlite");
// Made with the schema that already had the audit trail but neither the links' keys nor
// the version table: a person, a link into a zone, a link to a zone that is gone and one
// audit record.
const QString kAuditFile = QStringLiteral(DORVALEN_TEST_DATA "/audit-trail-without-keys.sqlite");

// Two versions of a small schema: the second adds a column, a key to the parent, a
// table and an index, and changes the view.
const char kOld[] = "CREATE TABLE Roditelj (ID INT NOT NULL PRIMARY KEY, Naziv VARCHAR(20));\n"
                    "CREATE TABLE Dete (ID INT NOT NULL PRIMARY KEY, IDRoditelja INT, Tekst VARCHAR(20));\n"
                    "CREATE INDEX ixDete ON Dete (IDRoditelja);\n"
                    "CREATE VIEW viewDete AS SELECT ID FROM Dete;\n";
// The version table with its single row 7 is what makes upgradeSqlite report toVersion 7.
const char kNew[] = "CREATE TABLE Roditelj (ID INT NOT NULL PRIMARY KEY, Naziv VARCHAR(20), Napomena VARCHAR(20) DEFAULT 'nova');\n"
                    "CREATE TABLE Dete (ID INT NOT NULL PRIMARY KEY, IDRoditelja INT REFERENCES Roditelj (ID), Tekst VARCHAR(20));\n"
                    "CREATE INDEX ixDete ON Dete (IDRoditelja);\n"
                    "CREATE INDEX ixDeteTekst ON Dete (Tekst);\n"
                    "CREATE TABLE Unuk (ID INT NOT NULL PRIMARY KEY, IDDeteta INT REFERENCES Dete (ID));\n"
                    "CREATE VIEW viewDete AS SELECT ID, Tekst FROM Dete;\n"
                    "CREATE TABLE tblDorvVerzijaSeme (Verzija INT NOT NULL PRIMARY KEY, Primenjena DATETIME);\n"
                    "INSERT INTO tblDorvVerzijaSeme (Verzija) VALUES (7);\n";

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void fileOfThePreviousReleaseBecomesEqualToAFreshOne()
    {
        QTemporaryDir dir;
        const QString file = copyOf(kReleaseFile, dir, "old.sqlite");
        QStringList peopleBefore;
        {
            FileDb old(file);
            // A file with no version table counts as version 1.
            QCOMPARE(SchemaUpgrade::version(old.db()), 1);
            const QStringList missing = SchemaUpgrade::sqliteDifferences(old.db(), Schema::sqliteScript());
            QVERIFY2(missing.contains("nedostaje tabela tblDorvVerzijaSeme"), qPrintable(missing.join('\n')));
            QVERIFY2(missing.contains(QString("verzija šeme je 1, program koristi %1").arg(SchemaUpgrade::currentVersion())),
                     qPrintable(missing.join('\n')));
            peopleBefore = old.rows("SELECT IDZaposlenog, Prezime, Ime, IDSektora FROM Zaposleni ORDER BY 1");
        }

        const SchemaUpgrade::Result result = SchemaUpgrade::upgradeSqliteFile(file);
        QCOMPARE(result.fromVersion, 1);
        QCOMPARE(result.toVersion, SchemaUpgrade::currentVersion());
        QVERIFY(result.changes.contains("tabela tblDorvVerzijaSeme napravljena"));
        // The upgrade leaves a backup next to the file.
        QVERIFY(QFile::exists(file + ".pre-upgrade"));

        TempDatabase fresh;
        // The fresh database is reopened by file name so that structure() can read it through a
        // FileDb.
        FileDb freshDb(fresh.fileName());
        FileDb upgraded(file);
        QCOMPARE(structure(upgraded), structure(freshDb));
        QVERIFY(SchemaUpgrade::sqliteDifferences(upgraded.db(), Schema::sqliteScript()).isEmpty());
        QCOMPARE(SchemaUpgrade::version(upgraded.db()), SchemaUpgrade::currentVersion());
        // The contents stay, wide letters and all.
        QCOMPARE(upgraded.rows("SELECT IDZaposlenog, Prezime, Ime, IDSektora FROM Zaposleni ORDER BY 1"), peopleBefore);
        // Non-ASCII text survives the rebuild.
        QCOMPARE(upgraded.rows("SELECT Naziv FROM tblDorvZone WHERE IDZone = 'ŠZ'"), QStringList{"Čačak đak"});
        QCOMPARE(upgraded.rows("SELECT count(*) FROM tblDorvKontakti"), QStringList{"2"});
    }

    // The audit table is there already: it is left as it is, with its records, and the
    // rest is brought up to date.
    void fileWithTheAuditTrailButNoKeysBecomesEqualToAFreshOne()
    {
        QTemporaryDir dir;
        const QString file = copyOf(kAuditFile, dir, "audit.sqlite");
        const SchemaUpgrade::Result result = SchemaUpgrade::upgradeSqliteFile(file);
        QCOMPARE(result.fromVersion, 1);
        QCOMPARE(result.toVersion, SchemaUpgrade::currentVersion());
        QVERIFY(result.changes.contains("tabela tblDorvPotvrdjenaSlika napravljena"));
        // No change message mentions the audit table, so it was left as it was.
        QVERIFY2(result.changes.filter("tblDorvDnevnikIzmena").isEmpty(), qPrintable(result.changes.join('\n')));

        TempDatabase fresh;
        FileDb freshDb(fresh.fileName());
        FileDb upgraded(file);
        QCOMPARE(structure(upgraded), structure(freshDb));
        QVERIFY(SchemaUpgrade::sqliteDifferences(upgraded.db(), Schema::sqliteScript()).isEmpty());
        QCOMPARE(upgraded.rows("SELECT Korisnik, Kljuc, Posle FROM tblDorvDnevnikIzmena"),
                 QStringList{"operater|P1|Prezime=Đurić"});
        // Only the link to an existing zone remains. The link to the missing zone is gone.
        QCOMPARE(upgraded.rows("SELECT IDZaposlenog, IDZone FROM tblDorvOsobe_Zone"), QStringList{"P1|Z1"});
        QCOMPARE(upgraded.rows("SELECT Prezime FROM Zaposleni ORDER BY IDZaposlenog"), (QStringList{"Đurić", "Ilić"}));
    }

    void upgradingAgainChangesNothing()
    {
        QTemporaryDir dir;
        const QString file = copyOf(kReleaseFile, dir, "twice.sqlite");
        SchemaUpgrade::upgradeSqliteFile(file);
        // The second run starts at the current version and must report no changes at all.
        const SchemaUpgrade::Result again = SchemaUpgrade::upgradeSqliteFile(file);
        QVERIFY2(again.changes.isEmpty(), qPrintable(again.changes.join('\n')));
        QCOMPARE(again.fromVersion, again.toVersion);
        FileDb db(file);
        // Exactly one version row remains, with no duplicate added by the second run.
        QCOMPARE(db.rows("SELECT Verzija FROM tblDorvVerzijaSeme"), QStringList{QString::number(SchemaUpgrade::currentVersion())});
    }

    void changedTablesAreRebuiltWithTheirDataAndOrphansGo()
    {
        QTemporaryDir dir;
        FileDb db(dir.filePath("small.sqlite"));
        Schema::createSqlite(db.db(), kOld);
        db.exec("INSERT INTO Roditelj (ID, Naziv) VALUES (1, 'Prvi'), (2, 'Drugi')");
        // Child 12 points at a parent that is not there; the new key rejects it.
        db.exec("INSERT INTO Dete (ID, IDRoditelja, Tekst) VALUES (10, 1, 'a'), (11, 2, 'b'), (12, 9, 'siroce')");
        // The site's own objects are none of the upgrade's business.
        db.exec("CREATE TABLE Lokalna (x INT)");
        db.exec("CREATE INDEX ixLokalni ON Dete (Tekst, ID)");
        db.exec("CREATE VIEW viewLokalni AS SELECT Tekst FROM Dete");
        // Foreign keys are switched on before the upgrade. Later lines check that they are on
        // again afterwards.
        db.exec("PRAGMA foreign_keys = ON");

        const SchemaUpgrade::Result result = SchemaUpgrade::upgradeSqlite(db.db(), kNew);
        QCOMPARE(result.fromVersion, 1);
        QCOMPARE(result.toVersion, 7);
        // A removed orphan is reported with all of its columns and the parent table it lacks.
        QCOMPARE(result.removedOrphans, QStringList{"Dete (ID=12, IDRoditelja=9, Tekst=siroce): nema mu para u Roditelj"});
        for (const char *change : {"tabela Roditelj prepravljena, podaci preneti", "tabela Dete prepravljena, podaci preneti",
                                   "tabela Unuk napravljena", "indeks ixDeteTekst napravljen"})
            QVERIFY2(result.changes.contains(change), change);

        // The rebuild fills the new column of the moved rows with its default.
        QCOMPARE(db.rows("SELECT ID, Naziv, Napomena FROM Roditelj ORDER BY ID"), QStringList({"1|Prvi|nova", "2|Drugi|nova"}));
        QCOMPARE(db.rows("SELECT ID, Tekst FROM viewDete ORDER BY ID"), QStringList({"10|a", "11|b"}));
        // The site's own view, index and table survive the rebuild of Dete and Roditelj.
        QCOMPARE(db.rows("SELECT Tekst FROM viewLokalni ORDER BY 1"), QStringList({"a", "b"}));
        QCOMPARE(db.rows("SELECT name FROM sqlite_master WHERE name IN ('Lokalna', 'ixLokalni', 'ixDete') ORDER BY 1"),
                 QStringList({"Lokalna", "ixDete", "ixLokalni"}));
        QCOMPARE(db.rows("PRAGMA foreign_key_check"), QStringList());
        // The keys are on again and hold.
        QCOMPARE(db.rows("PRAGMA foreign_keys"), QStringList{"1"});
        QSqlQuery q(db.db());
        // Inserting a row that points to the missing parent 99 fails, which shows the new key is
        // enforced.
        QVERIFY(!q.exec("INSERT INTO Dete (ID, IDRoditelja) VALUES (13, 99)"));
        QCOMPARE(SchemaUpgrade::version(db.db()), 7);
        QVERIFY(SchemaUpgrade::sqliteDifferences(db.db(), kNew).isEmpty());
    }

    void aFailedStepLeavesTheFileAsItWas()
    {
        QTemporaryDir dir;
        FileDb db(dir.filePath("fail.sqlite"));
        Schema::createSqlite(db.db(), kOld);
        db.exec("INSERT INTO Roditelj (ID, Naziv) VALUES (1, 'Prvi')");
        const QStringList before = structure(db);
        // A new column that may not be empty and has no default: the rows cannot move.
        const QString broken = QString(kNew).replace("Napomena VARCHAR(20) DEFAULT 'nova'", "Napomena VARCHAR(20) NOT NULL");
        QVERIFY_THROWS_EXCEPTION(DbError, SchemaUpgrade::upgradeSqlite(db.db(), broken));
        // After the exception, the objects, the data and the version are exactly as they were
        // before.
        QCOMPARE(structure(db), before);
        QCOMPARE(db.rows("SELECT ID, Naziv FROM Roditelj"), QStringList{"1|Prvi"});
        QCOMPARE(SchemaUpgrade::version(db.db()), 1);
    }

    void differencesNameWhatIsMissingOrOtherwise()
    {
        QTemporaryDir dir;
        FileDb db(dir.filePath("diff.sqlite"));
        Schema::createSqlite(db.db(), kOld);
        const QStringList diff = SchemaUpgrade::sqliteDifferences(db.db(), kNew);
        // Differences come in the order of the new script. Dete's added REFERENCES shows up as a
        // change of keys or constraints, not as a column difference.
        QCOMPARE(diff, QStringList({"tabela Roditelj: nedostaje kolona Napomena",
                                    "tabela Dete: drugačiji ključevi ili ograničenja",
                                    "nedostaje indeks ixDeteTekst",
                                    "nedostaje tabela Unuk",
                                    "pogled viewDete je drugačiji nego u programu",
                                    "nedostaje tabela tblDorvVerzijaSeme",
                                    "verzija šeme je 1, program koristi 7"}));
    }

    void aFileThatIsNotThereIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(DbError, SchemaUpgrade::upgradeSqliteFile(dir.filePath("none.sqlite")));
        // The refused path is not created as an empty database file.
        QVERIFY(!QFile::exists(dir.filePath("none.sqlite")));
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
