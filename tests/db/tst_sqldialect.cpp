/*
 * Checks how SqlDialect turns statement text written for the SqlServer dialect into SQLite text,
 * and that the rewritten text runs on a temporary SQLite database. The table-driven cases fix the
 * text rules: '+' beside a quoted literal becomes '||', CONVERT(VARCHAR(5), x, 108) becomes
 * strftime('%H:%M', x), an N or n before a quote is dropped, and the EXEC call becomes a SELECT on
 * a view. Quoted literals, including ones with doubled apostrophes, keep their text in every
 * rewrite. The run helper sends adapted text to a TempDatabase, so the live tests check real
 * results and not just strings.
 */
#include "db/SqlDialect.h"
#include "tests/support/TempDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class TestSqlDialect : public QObject
{
    Q_OBJECT

private:
    // Adapts the text for SQLite, runs it and returns the first column of the first row. A failing
    // statement only logs the adapted text and the error, so the test fails at its own comparison.
    static QVariant run(TempDatabase &tdb, const QString &tsql)
    {
        QSqlQuery q(tdb.db());
        const QString sql = SqlDialect(SqlDialect::Sqlite).adapt(tsql);
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        // No row gives an invalid QVariant. A row whose value is SQL NULL also gives a null
        // QVariant, so isNull() alone cannot tell these two apart.
        return q.next() ? q.value(0) : QVariant();
    }

private slots:
    void sqlServerRunsTheTextUnchanged()
    {
        const QString tsql = QStringLiteral("SELECT Prezime + ' ' + Ime, CONVERT(VARCHAR(5), Od, 108) FROM x");
        // The SqlServer dialect passes the text through unchanged, even with '+' and CONVERT in
        // it.
        QCOMPARE(SqlDialect(SqlDialect::SqlServer).adapt(tsql), tsql);
    }

    void sqliteRewrites_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("concatenation") << "SELECT Prezime + ' ' + Ime Naziv FROM Zaposleni Z"
                                       << "SELECT Prezime || ' ' || Ime Naziv FROM Zaposleni Z";
        // No spaces around '+' and table-qualified names still count as operands beside the ' '
        // literal.
        QTest::newRow("qualified names") << "SELECT Z.IDZaposlenog+' '+Z.Prezime"
                                         << "SELECT Z.IDZaposlenog||' '||Z.Prezime";
        // In every row that is rewritten, a quoted literal stands next to the '+'. Here the '+'
        // sits between a call and a number and between two plain names, so it stays.
        QTest::newRow("arithmetic stays") << "SELECT Max(ID) + 1, a + b FROM t" << "SELECT Max(ID) + 1, a + b FROM t";
        QTest::newRow("plus inside a literal") << "SELECT 'a + b', x FROM t" << "SELECT 'a + b', x FROM t";
        // The doubled apostrophe does not end the literal, so the '+' after it is still seen as
        // standing next to a literal.
        QTest::newRow("doubled apostrophe") << "SELECT 'O''Brien' + Ime" << "SELECT 'O''Brien' || Ime";
        // The space before ')' is allowed. The whole call, style 108 included, is replaced by one
        // strftime call.
        QTest::newRow("time of day") << "SELECT CONVERT(VARCHAR(5), Od, 108 ) 'From'"
                                     << "SELECT strftime('%H:%M', Od) 'From'";
        QTest::newRow("time of day inside a literal")
            << "SELECT IDNo FROM v WHERE idkontrolera IN ('8', 'CONVERT(VARCHAR(5), x, 108)')"
            << "SELECT IDNo FROM v WHERE idkontrolera IN ('8', 'CONVERT(VARCHAR(5), x, 108)')";
        // The scanner has to read '' as an escaped quote. If it did not, the literal would end
        // after O'' and the CONVERT inside it would be taken as code.
        QTest::newRow("literal with a doubled apostrophe, then code")
            << "SELECT 'O''CONVERT(VARCHAR(5), a, 108)', CONVERT(VARCHAR(5), Od, 108) FROM t"
            << "SELECT 'O''CONVERT(VARCHAR(5), a, 108)', strftime('%H:%M', Od) FROM t";
        QTest::newRow("code, then the same text in a literal")
            << "SELECT CONVERT(VARCHAR(5), Od, 108), 'it''s CONVERT(VARCHAR(5), Do, 108)'"
            << "SELECT strftime('%H:%M', Od), 'it''s CONVERT(VARCHAR(5), Do, 108)'";
        // ''' ... ''' is a single literal that starts and ends with an escaped apostrophe. Pairing
        // quotes one by one would expose the CONVERT inside it.
        QTest::newRow("apostrophes only doubled stay one literal")
            << "SELECT ''' CONVERT(VARCHAR(5), a, 108) ''' + b"
            << "SELECT ''' CONVERT(VARCHAR(5), a, 108) ''' || b";
        QTest::newRow("two rewrites around a literal")
            << "SELECT CONVERT(VARCHAR(5), Od, 108) 'CONVERT(VARCHAR(5), Od, 108)', CONVERT(VARCHAR(5), Do, 108) 'To'"
            << "SELECT strftime('%H:%M', Od) 'CONVERT(VARCHAR(5), Od, 108)', strftime('%H:%M', Do) 'To'";
        // The prefix is dropped in either case, also before an empty literal, while the literal
        // 'N' and the name IDN are kept.
        QTest::newRow("wide literals") << "UPDATE t SET a = N'Đak', b = n'x''y' WHERE c = N'' AND IDN = 'N'"
                                       << "UPDATE t SET a = 'Đak', b = 'x''y' WHERE c = '' AND IDN = 'N'";
        // An N with no quote right after it is a name or part of a name, not a prefix.
        QTest::newRow("a name ending in N stays") << "SELECT IDN, MIN(x) FROM t WHERE N = 1" << "SELECT IDN, MIN(x) FROM t WHERE N = 1";
        QTest::newRow("wide literals concatenated") << "SELECT N'a' + Ime" << "SELECT 'a' || Ime";
        // The named parameter is kept as a placeholder, so a prepared query binds it the same way
        // in both dialects.
        QTest::newRow("procedure") << "EXEC upispodatakautblDorvPodaciZaTerminale :idkontrolera"
                                   << "SELECT IDNo, status FROM viewDorvPodaciZaTerminale WHERE idkontrolera = "
                                      ":idkontrolera ORDER BY status, IDNo";
    }

    void sqliteRewrites()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        QCOMPARE(SqlDialect(SqlDialect::Sqlite).adapt(tsql), sqlite);
    }

    void concatenationRunsOnSqlite()
    {
        TempDatabase tdb;
        tdb.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime) VALUES ('P1', 'Perić', 'Ana')");
        tdb.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime) VALUES ('P2', 'Bez', NULL)");
        // 'Perić' checks that non-ASCII text comes through the concatenation unchanged.
        QCOMPARE(run(tdb, "SELECT Prezime + ' ' + Ime FROM Zaposleni WHERE IDZaposlenog = 'P1'").toString(),
                 QString("Perić Ana"));
        // As on SQL Server: a null operand makes the whole text null.
        QVERIFY(run(tdb, "SELECT Prezime + ' ' + Ime FROM Zaposleni WHERE IDZaposlenog = 'P2'").isNull());
        const SqlDialect sqlite(SqlDialect::Sqlite);
        // concat joins the parts with the dialect's operator. The SQLite form must also run, not
        // only look right.
        QCOMPARE(run(tdb, "SELECT " + sqlite.concat({"IDZaposlenog", "' '", "Prezime"})
                              + " FROM Zaposleni WHERE IDZaposlenog = 'P1'")
                     .toString(),
                 QString("P1 Perić"));
        // For the SqlServer dialect the parts are joined with " + ".
        QCOMPARE(SqlDialect(SqlDialect::SqlServer).concat({"IDZaposlenog", "' '", "Prezime"}),
                 QString("IDZaposlenog + ' ' + Prezime"));
    }

    void timeOfDayRunsOnSqlite_data()
    {
        // Each row stores the same time of day in a different text form. SQLite's strftime reads
        // all three, so each must give the same hours and minutes.
        QTest::addColumn<QString>("stored");
        QTest::newRow("hh:mm as written") << "08:30";
        QTest::newRow("date and time") << "1899-12-30 08:30:00";
        QTest::newRow("ISO with T") << "1899-12-30T08:30:00";
    }

    void timeOfDayRunsOnSqlite()
    {
        QFETCH(QString, stored);
        TempDatabase tdb;
        tdb.exec("INSERT INTO tblDorvVremenskiIntervali (IDIntervala, Od, Do, OdOffset, DoOffset) VALUES ('1', '"
                 + stored + "', '17:05', 0, 0)");
        QCOMPARE(run(tdb, "SELECT CONVERT(VARCHAR(5), Od, 108 ) 'From' FROM tblDorvVremenskiIntervali").toString(),
                 QString("08:30"));
    }

    // A literal is compared with the value SQLite returns for it. A doubled apostrophe comes back
    // as one apostrophe, and text that looks like a rewrite target stays as it is.
    void literalsComeBackIntactFromSqlite_data()
    {
        QTest::addColumn<QString>("literal"); // as written in the statement
        QTest::addColumn<QString>("value");
        QTest::newRow("time of day text") << "'CONVERT(VARCHAR(5), x, 108)'" << "CONVERT(VARCHAR(5), x, 108)";
        QTest::newRow("with a doubled apostrophe")
            << "'8''CONVERT(VARCHAR(5), x, 108)'" << "8'CONVERT(VARCHAR(5), x, 108)";
        QTest::newRow("with a plus") << "'a + b'" << "a + b";
    }

    void literalsComeBackIntactFromSqlite()
    {
        QFETCH(QString, literal);
        TempDatabase tdb;
        // QTEST compares the result with the row's "value" column.
        QTEST(run(tdb, "SELECT " + literal).toString(), "value");
    }

    // The inserts below link one person through a zone, an access point and contact 7 to
    // controller '5'. The view behind the procedure can only return that person's media ID if
    // every link is in place.
    void procedureRunsOnSqliteWithItsParameter()
    {
        TempDatabase tdb;
        tdb.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S', 'S')");
        tdb.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES ('P1', 'A', 'B', 'S')");
        tdb.exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja, IDNoSaPinKodom) "
                 "VALUES ('A200000001B81C02', 'P1', '2020-01-01 00:00:00', '')");
        tdb.exec("INSERT INTO tblDorvZone (IDZone, Naziv) VALUES ('Z1', 'Ulaz')");
        tdb.exec("INSERT INTO tblDorvOsobe_Zone VALUES (1, 'P1', 'Z1', 1, 0)");
        tdb.exec("INSERT INTO tblDorvTackePristupa VALUES ('T1', 'Vrata')");
        tdb.exec("INSERT INTO tblDorvZone_TackePristupa VALUES (1, 'Z1', 'T1', 1)");
        tdb.exec("INSERT INTO tblDorvKontakti (IDKontakta, idkontrolera, RBTouchKontakta, MerodavnaTabela) "
                 "VALUES (7, '5', '1', 2)");
        tdb.exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa VALUES (7, 'T1')");
        // Controller '5' returns exactly one row and '6' returns none, which shows the bound
        // parameter really filters.
        for (const QString id : {"5", "6"}) {
            QSqlQuery q(tdb.db());
            // Prepared rather than executed, so the :idkontrolera placeholder that adapt keeps can
            // be bound.
            QVERIFY(q.prepare(SqlDialect(SqlDialect::Sqlite).adapt(SqlDialect::controllerDataCall())));
            q.bindValue(":idkontrolera", id);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QStringList rows;
            while (q.next())
                rows << q.value("IDNo").toString() + "/" + q.value("status").toString();
            // Rows are compared as "IDNo/status" text, so one comparison checks both columns and
            // the row count.
            QCOMPARE(rows, id == "5" ? QStringList{"A200000001B81C02/2"} : QStringList{});
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
