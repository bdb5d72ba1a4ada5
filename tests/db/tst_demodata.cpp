/*
 * Checks demo data in two ways. demoContentsAreConsistent fills a TempDatabase through
 * DemoData::fill and verifies with SQL that persons, departments, media IDs, PINs, controllers,
 * contacts and access rules fit together. theToolCreatesRefusesAndPrints drives the tool's create,
 * mssql-script, check and upgrade commands as child processes in a temporary directory, checking
 * their exit codes and output, including on a copy of an older schema file.
 */
#include "db/schema/DemoData.h"
#include "base/iButton.h"
#include "tests/support/TempDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void demoContentsAreConsistent()
    {
        TempDatabase db;
        DemoData::fill(db.db(), DemoOptions{120, true});

        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Zaposleni").toInt(), 120);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Zaposleni WHERE Fotografija IS NULL").toInt(), 0);
        QVERIFY(db.scalar("SELECT Fotografija FROM Zaposleni LIMIT 1").toByteArray().startsWith("\xFF\xD8"));
        // Every person is listed: the department exists.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Zaposleni z JOIN Sektor s ON s.IDSektora = z.IDSektora").toInt(), 120);
        // Every non-empty parent reference names an existing department, and the next check makes
        // sure the hierarchy is not flat.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Sektor c LEFT JOIN Sektor p ON p.IDSektora = c.Nadredjeni "
                           "WHERE c.Nadredjeni <> '' AND p.IDSektora IS NULL").toInt(), 0);
        QVERIFY(db.scalar("SELECT COUNT(*) FROM Sektor WHERE Nadredjeni <> ''").toInt() > 0);

        // Media IDs carry correct check bytes; PIN-bearing forms match their PIN.
        for (const QString &row : db.rows("SELECT m.IDNo, m.IDNoSaPinKodom, z.PinKod FROM Zaposleni_IDMemorija m "
                                          "JOIN Zaposleni z ON z.IDZaposlenog = m.IDZaposlenog")) {
            const QStringList f = row.split('|');
            // Each media ID is 16 characters, and its first two are MediaIDCRC of the ID written
            // as two upper-case hex digits.
            QCOMPARE(f[0].size(), 16);
            QCOMPARE(f[0].left(2), QString::asprintf("%.2X", MediaIDCRC(f[0])));
            // Rows split into IDNo, IDNoSaPinKodom and PinKod. A person without a PIN has no
            // PIN-bearing form; otherwise the PIN is four upper-case hex digits and the form
            // equals PinBearingMediaID of the ID and the PIN.
            if (f[2].isEmpty()) {
                QVERIFY(f[1].isEmpty());
            } else {
                QVERIFY(QRegularExpression("^[0-9A-F]{4}$").match(f[2]).hasMatch());
                QCOMPARE(f[1], PinBearingMediaID(f[0], f[2]));
            }
        }
        QVERIFY(db.scalar("SELECT COUNT(*) FROM Zaposleni WHERE PinKod <> ''").toInt() > 0);
        // At least one media ID has an end in the history view, so replaced IDs are present.
        QVERIFY(db.scalar("SELECT COUNT(*) FROM viewMediaIDHist WHERE VaziDo IS NOT NULL").toInt() > 0);

        // Controllers of every model, with the contacts their model gets.
        QCOMPARE(db.rows("SELECT c.Tip, group_concat(k.RBTouchKontakta || ':' || k.MerodavnaTabela) "
                         "FROM tblDorvKontroleri c LEFT JOIN tblDorvKontakti k ON k.idkontrolera = c.IDKontrolera "
                         "GROUP BY c.IDKontrolera ORDER BY c.IDKontrolera"),
                 QStringList({"TK71 2.1|1:1,2:1", "TK71|1:1,2:1", "TK71D|1:1,2:2", "TK96|"}));
        // No contact is left without an access point.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM tblDorvKontakti k LEFT JOIN tblDorvKontaktiKontrolera_TackePristupa t "
                           "ON t.IDKontakta = k.IDKontakta WHERE t.IDTackePristupa IS NULL").toInt(), 0);
        // Across both access tables, all three values 0, 1 and 2 occur.
        QCOMPARE(db.rows("SELECT DISTINCT UkljucenIPinKod FROM (SELECT UkljucenIPinKod FROM tblDorvOsobe_Zone "
                         "UNION SELECT UkljucenIPinKod FROM tblDorvGrupe_Zone) ORDER BY 1"),
                 QStringList({"0", "1", "2"}));
        // Interval '1' covers the whole day.
        QCOMPARE(db.rows("SELECT Od, Do FROM tblDorvVremenskiIntervali WHERE IDIntervala = '1'"), QStringList({"00:00|23:59"}));
        // The TK71D's second contact fills the second table.
        QVERIFY(db.scalar("SELECT COUNT(*) FROM viewDorvPodaciZaTerminale WHERE idkontrolera = '3' AND status = 2").toInt() > 0);
        QVERIFY(db.scalar("SELECT COUNT(*) FROM viewDorvPodaciZaTerminale WHERE idkontrolera = '1'").toInt() > 0);
    }

    void theToolCreatesRefusesAndPrints()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("demo.sqlite");
        // Returns -1 when the tool does not exit normally, so a crash cannot match an expected
        // code; standard output and standard error are collected together when asked for.
        auto run = [](const QStringList &args, QByteArray *out = nullptr) {
            QProcess p;
            p.start(QStringLiteral(DORVALEN_DB_TOOL), args);
            p.waitForFinished(60000);
            if (out)
                *out = p.readAllStandardOutput() + p.readAllStandardError();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QByteArray out;
        QCOMPARE(run({"create", file, "--demo", "--persons", "30"}), 0);
        // A second create on an existing file without --force is refused with 1.
        QCOMPARE(run({"create", file}, &out), 1);
        QVERIFY2(out.contains("already exists"), out.constData());
        QCOMPARE(run({"create", file, "--force"}), 0);
        // A non-numeric --persons is a usage error.
        QCOMPARE(run({"create", file, "--demo", "--persons", "abc", "--force"}), 2);
        QCOMPARE(run({"mssql-script"}, &out), 0);
        QVERIFY(out.contains("CREATE OR ALTER PROCEDURE dbo.upispodatakautblDorvPodaciZaTerminale"));

        // check: 0 when all is there, 1 with what is missing named, 2 for usage.
        QCOMPARE(run({"check", file}, &out), 0);
        const QString old = dir.filePath("old.sqlite");
        QVERIFY(QFile::copy(QStringLiteral(DORVALEN_TEST_DATA "/release1.sqlite"), old));
        // QFile::copy keeps the source's permissions; making the copy owner-writable lets upgrade
        // change it.
        QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(run({"check", old}, &out), 1);
        QVERIFY2(out.contains("nedostaje tabela tblDorvVerzijaSeme"), out.constData());
        QVERIFY2(out.contains("tblDorvOsobe_Zone.IDZone: redova bez para u tblDorvZone: 1"), out.constData());
        QCOMPARE(run({"check"}), 2);
        QCOMPARE(run({"check", "--connection"}), 2);
        // A missing file is a usage error for check, and check must not create it.
        QCOMPARE(run({"check", dir.filePath("none.sqlite")}), 2);
        QVERIFY(!QFile::exists(dir.filePath("none.sqlite")));
        // upgrade: the old file gains what it lacked; the orphan is still reported, for no
        // key of the schema rejects it.
        QCOMPARE(run({"upgrade", old}, &out), 0);
        QVERIFY2(out.contains("verzija šeme 1 -> 2"), out.constData());
        QCOMPARE(run({"check", old}, &out), 1);
        QVERIFY2(!out.contains("tblDorvVerzijaSeme"), out.constData());
        QCOMPARE(run({"upgrade"}), 2);
        // For upgrade, a missing file exits with 1 rather than 2.
        QCOMPARE(run({"upgrade", dir.filePath("none.sqlite")}), 1);
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
