// dorvalen-db import, run as a scheduled job runs it: the report, the exit status, and
// nothing written while a row is refused or with --dry-run.
#include "tests/support/TempDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file of n persons P0001.. in department S1; bad rows replace some of them.
QByteArray personsFile(int n, const QHash<int, QString> &bad = {})
{
    // Semicolon-separated, with a header row. A good row is, for example, "P0007;Prezime;Ime;S1;"
    // for i=7, with an empty PIN. Row i of the data is line i+1 of the file.
    QByteArray out = "ID;Prezime;Ime;Sektor;PIN kod\n";
    for (int i = 1; i <= n; ++i)
        out += (bad.contains(i) ? bad.value(i) : QStringLiteral("P%1;Prezime;Ime;S1;").arg(i, 4, 10, QLatin1Char('0')))
                   .toUtf8()
               + "\n";
    return out;
}

// exitCode is -1 when the tool timed out or did not exit normally; out joins standard output and
// standard error.
struct Run
{
    int exitCode;
    QString out;
};

} // namespace

class TestDbImport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempDatabase> m_db;
    QTemporaryDir m_dir;

    QString file(const QString &name, const QByteArray &contents)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // A failed open or a short write fails the current test.
        if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
            QTest::qFail("cannot write the file", __FILE__, __LINE__);
        return path;
    }
    Run run(const QStringList &args)
    {
        QProcess p;
        // DORVALEN_DB_TOOL holds the tool's path, fixed when the test is built.
        p.start(QStringLiteral(DORVALEN_DB_TOOL), args);
        if (!p.waitForFinished(120000))
            return {-1, QStringLiteral("did not finish")};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    int persons() { return m_db->scalar("SELECT COUNT(*) FROM Zaposleni").toInt(); }
    int records() { return m_db->scalar("SELECT COUNT(*) FROM tblDorvDnevnikIzmena").toInt(); }

private slots:
    // Each test gets a new database with only department S1, so S5 is unknown and no person exists
    // before the import.
    void init()
    {
        m_db = std::make_unique<TempDatabase>();
        m_db->exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Uprava')");
    }

    void thousandPersonsRefusedThenImportedOnce()
    {
        // Row 10 repeats P0009 from row 9, row 20 names S5, and row 30's PIN ABCG has a non-hex
        // digit. Each is reported one line later, after the header: "red 11".
        const QString bad = file("bad.csv", personsFile(1000, {{10, "P0009;Dva;Puta;S1;"},
                                                               {20, "P0020;Nema;Sektora;S5;"},
                                                               {30, "P0030;Los;Pin;S1;ABCG"}}));
        const QString good = file("good.csv", personsFile(1000));
        // The refused file is run both with and without --dry-run; either way it exits with 1 and
        // writes nothing, even though 997 rows are fine.
        for (const QStringList &extra : {QStringList{}, QStringList{"--dry-run"}}) {
            const Run refused = run(QStringList{"import", "persons", bad, "--connection", m_db->fileName()} + extra);
            QCOMPARE(refused.exitCode, 1);
            QCOMPARE(refused.out.split('\n').filter(QStringLiteral("greška P")),
                     QStringList({"red 11: greška P0009 (ID se ponavlja u fajlu (red 10))",
                                  "red 21: greška P0020 (nepoznat sektor S5)",
                                  "red 31: greška P0030 (PIN kod mora imati tačno 4 heksadecimalne cifre)"}));
            QVERIFY2(refused.out.contains("novo 997, izmena 0, bez izmene 0, greška 3"), qPrintable(refused.out));
            QCOMPARE(persons(), 0);
        }
        const Run dry = run({"import", "persons", good, "--connection", m_db->fileName(), "--dry-run"});
        QCOMPARE(dry.exitCode, 0);
        QCOMPARE(persons(), 0);
        // A dry run of the good file succeeds and writes neither persons nor change records.
        QCOMPARE(records(), 0);

        const Run done = run({"import", "persons", good, "--connection",
                              "Provider=SQLite;Data Source=" + m_db->fileName()});
        QCOMPARE(done.exitCode, 0);
        QVERIFY2(done.out.contains("Upisano redova: 1000."), qPrintable(done.out));
        QCOMPARE(persons(), 1000);
        QCOMPARE(records(), 1000);

        const Run again = run({"import", "persons", good, "--connection", m_db->fileName()});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.contains("novo 0, izmena 0, bez izmene 1000, greška 0"), qPrintable(again.out));
        // Importing the same file again finds every row unchanged and adds no change record.
        QCOMPARE(records(), 1000);
    }

    void usageAndFileErrorsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        // These files are written in the data function. The database path is not used here; rows
        // that need it carry "DB" instead, replaced in the test itself.
        const QString header = file("header.csv", "ID;Prezime\nP1;X\n");
        const QString fine = file("fine.csv", personsFile(2));
        QTest::newRow("no kind") << QStringList{"import"} << "persons or media";
        QTest::newRow("unknown kind") << QStringList{"import", "groups", fine, "--connection", "x"} << "persons or media";
        QTest::newRow("no connection") << QStringList{"import", "persons", fine} << "--connection";
        QTest::newRow("no file") << QStringList{"import", "media", m_dir.filePath("none.csv"), "--connection", "x"}
                                 << "cannot read";
        QTest::newRow("header lacks columns") << QStringList{"import", "persons", header, "--connection", "DB"}
                                              << "ne imenuje kolone: Ime, IDSektora";
        QTest::newRow("no database") << QStringList{"import", "persons", fine, "--connection", m_dir.filePath("no.db")}
                                     << "unable to open database file";
    }

    void usageAndFileErrorsExitWithTwo()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        // Only an argument that is exactly "DB" is replaced, by this test's database path.
        args.replaceInStrings(QRegularExpression("^DB$"), m_db->fileName());
        const Run r = run(args);
        // Usage and file errors exit with 2, unlike refused rows, which exit with 1, and none of
        // them writes a person.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.out.contains(says), qPrintable(r.out));
        QCOMPARE(persons(), 0);
    }
};

QTEST_MAIN(TestDbImport)
#include "tst_dbimport.moc"
