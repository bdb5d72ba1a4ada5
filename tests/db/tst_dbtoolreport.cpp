/*
 * Runs the tool's report command as a child process against a demo SQLite file that initTestCase
 * creates once. For each argument combination it checks the exit status and the text printed.
 * allAsCsv then compares the CSV the tool writes, byte for byte, with what AccessReport::read and
 * CsvFile::contents produce directly from the same file.
 */
#include "base/CsvFile.h"
#include "db/AccessReport.h"
#include "db/ConnectionString.h"
#include "db/schema/DemoData.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// "dorvalen-db report" on the demo register: what it prints, where it fails and how.
class TestDbToolReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

    // The exit code and both output streams, decoded as UTF-8.
    struct Run
    {
        int status;
        QString out;
        QString err;
    };

    Run run(const QStringList &args)
    {
        QProcess tool;
        // The report command is prepended, so args carry only its options.
        tool.start(DORVALEN_DB_TOOL, QStringList{"report"} + args);
        // Waits up to 60 seconds; a tool that hangs aborts the whole run through qFatal.
        if (!tool.waitForFinished(60000))
            qFatal("dorvalen-db report did not finish");
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath("demo.sqlite");
        DemoData::createFile(m_file, DemoOptions{});
    }

    void outcomes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");

        // FILE is a placeholder: outcomes replaces any argument that is exactly FILE with the demo
        // file's path.
        const QString file = QStringLiteral("FILE");
        QTest::newRow("door") << QStringList{"--connection", file, "--door", "TP1"} << 0
                              << "Tačka pristupa: Kapija - ulaz (TP1)\n";
        // tp1 still finds TP1, and the output lists the controller and its contact.
        QTest::newRow("door, any case") << QStringList{"--connection", file, "--door", "tp1"} << 0
                                        << "Kontroleri i kontakti: Kapija (1, TK71 2.1): kontakt 1 (tabela 1)";
        // The file may also be given without --connection.
        QTest::newRow("person") << QStringList{file, "--person", "1001"} << 0 << "Osoba: ";
        QTest::newRow("unknown door") << QStringList{"--connection", file, "--door", "NEMA"} << 2
                                      << "nema tačke pristupa sa ID-jem 'NEMA'.";
        QTest::newRow("unknown person") << QStringList{"--connection", file, "--person", "0"} << 2
                                        << "nema osobe sa ID-jem '0'.";
        // Usage errors exit with 2, unlike the missing file below, which exits with 1.
        QTest::newRow("no scope") << QStringList{"--connection", file} << 2 << "report needs one of";
        QTest::newRow("two scopes") << QStringList{"--connection", file, "--all", "--door", "TP1"} << 2
                                    << "report needs one of";
        QTest::newRow("no connection") << QStringList{"--all"} << 2 << "report needs --connection";
        QTest::newRow("no such file") << QStringList{"--connection", "nema.sqlite", "--all"} << 1
                                      << "nema datoteke nema.sqlite";
    }

    void outcomes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, says);
        args.replaceInStrings(QRegularExpression("^FILE$"), m_file);
        const Run r = run(args);
        QCOMPARE(r.status, status);
        // Success text is looked for on standard output and failure text on standard error; both
        // streams are shown when the check fails.
        QVERIFY2((status == 0 ? r.out : r.err).contains(says), qPrintable(r.out + r.err));
    }

    // Everything as CSV, through a stored connection string: the rows of the report.
    void allAsCsv()
    {
        const QString csv = m_dir.filePath("sve.csv");
        // Passes a stored connection string instead of a plain path.
        const Run r = run({"--connection", ConnectionString::forSqliteFile(m_file), "--all", "--csv", csv});
        QCOMPARE(r.status, 0);
        // A separately named connection reads the same file to build the expected table.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "expected");
        db.setDatabaseName(m_file);
        QVERIFY(db.open());
        const AccessReport::Table table = AccessReport::read(db, AccessReport::Scope::All);
        db.close();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), CsvFile::contents(table.captions, table.rows));
        // Standard output also reports the number of rows written.
        QVERIFY(r.out.contains(QString("Redova: %1").arg(table.rows.size())));
    }
};

QTEST_GUILESS_MAIN(TestDbToolReport)
#include "tst_dbtoolreport.moc"
