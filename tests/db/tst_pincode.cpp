/*
 * Exercises SavePinCode and FindPersonByMediaID on a fresh SQLite register for each test function.
 * init fills persons and media IDs and connects a TdmGZ to the same file, and cleanup releases
 * both. The tests expect SavePinCode to return 0 when it stores or only validates, 1 for a PIN it
 * rejects and 2 when a write fails. Its two flags choose between the PIN column and the
 * PIN-bearing column. pinOf and pinBearing read the stored columns back through the test's own
 * connection.
 */
#include "base/iButton.h"
#include "db/ConnectionString.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"
#include "tests/support/TempDatabase.h"

#include <QTest>

#include <memory>

// PINs and the PIN-bearing media IDs they give, on persons with none, one and two
// active media IDs; the look-up of a person by media ID.
class TestPinCode : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for every test function, so no test sees another's changes.
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<TdmGZ> m_gz;

    // The ID is pasted into the SQL as given, so a caller passes apostrophes already doubled, as
    // quotedIdentifiersWork does with O''Brien.
    QString pinOf(const QString &person)
    {
        return m_db->scalar("SELECT PinKod FROM Zaposleni WHERE IDZaposlenog = '" + person + "'").toString();
    }
    // Looks up by IDNo alone; a key held by two persons, such as D400000004B81C02, is read by
    // holder as well instead.
    QString pinBearing(const QString &mediaId)
    {
        return m_db->scalar("SELECT IDNoSaPinKodom FROM Zaposleni_IDMemorija WHERE IDNo = '" + mediaId + "'")
            .toString();
    }

private slots:
    // Rows are inserted by column position: the last Zaposleni value is the PIN (OLDn) and the
    // last Zaposleni_IDMemorija value the PIN-bearing form (OLDPBn), so an untouched value is easy
    // to recognise.
    void init()
    {
        m_db = std::make_unique<TempDatabase>();
        for (const char *sql : {
                 "INSERT INTO Sektor VALUES ('S1', 'Uprava', '', 'MB1', 1)",
                 "INSERT INTO Zaposleni VALUES ('P1', 'Perić', 'Ana', 'S1', NULL, 'OLD1'),"
                 " ('P2', 'Jović', 'Marko', 'S1', NULL, 'OLD2'), ('P3', 'Bez', 'Kljuca', 'S1', NULL, 'OLD3'),"
                 " ('O''Brien', 'O''Brien', 'Pat', 'S1', NULL, 'OLD4'), ('P5', 'Kratki', 'Kljuc', 'S1', NULL, 'OLD5')",
                 // P1 holds one active key; the key it had before went to P3 and is no
                 // longer P1's. P2 holds two.
                 "INSERT INTO Zaposleni_IDMemorija VALUES"
                 " ('A200000001B81C02', 'P1', '2020-01-01 08:00:00', 'OLDPB1'),"
                 " ('D400000004B81C02', 'P1', '2019-01-01 08:00:00', 'OLDPB4'),"
                 " ('D400000004B81C02', 'P3', '2020-06-01 08:00:00', 'OLDPB5'),"
                 " ('B100000002B81C02', 'P2', '2021-01-01 08:00:00', 'OLDPB2'),"
                 " ('C300000003B81C02', 'P2', '2021-01-01 08:00:00', 'OLDPB3'),"
                 " ('A2000001', 'P5', '2021-01-01 08:00:00', 'OLDPB6')",
             })
            m_db->exec(sql);
        // TdmGZ opens its own connection to the file, and the tests check that connection's state
        // through connMain.
        m_gz = std::make_unique<TdmGZ>();
        m_gz->connectTo(ConnectionString::forSqliteFile(m_db->fileName()));
    }

    // The program's connection is released before the temporary database it points at.
    void cleanup()
    {
        m_gz.reset();
        m_db.reset();
    }

    // Only an empty string or exactly four hexadecimal digits, in either case, pass; a sign, a
    // space, a quote or a wrong length gives 1.
    void pinIsEmptyOrFourHexadecimalCharacters_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("result");
        QTest::newRow("upper case") << "12AF" << 0;
        QTest::newRow("lower case") << "12af" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not hexadecimal") << "12G5" << 1;
        QTest::newRow("three") << "123" << 1;
        QTest::newRow("five") << "12345" << 1;
        QTest::newRow("sign") << "-123" << 1;
        QTest::newRow("space") << " 123" << 1;
        QTest::newRow("quote") << "12'3" << 1;
    }

    void pinIsEmptyOrFourHexadecimalCharacters()
    {
        QFETCH(QString, pin);
        QFETCH(int, result);
        // Validation alone touches nothing either way.
        QCOMPARE(SavePinCode(*m_gz, "P1", pin, false, false), result);
        QCOMPARE(pinOf("P1"), QString("OLD1"));
        // With both flags set, an accepted PIN is stored exactly as typed, lower case included,
        // and a rejected one leaves OLD1.
        QCOMPARE(SavePinCode(*m_gz, "P1", pin, true, true), result);
        QCOMPARE(pinOf("P1"), result == 0 ? pin : QString("OLD1"));
        // Neither outcome may leave the connection closed or inside a transaction.
        QVERIFY(m_gz->connMain->isOpen());
        QVERIFY(!m_gz->connMain->inTransaction());
    }

    // savePin decides whether Zaposleni.PinKod changes, and rebuild whether P1's one active media
    // ID gets its PIN-bearing form; the two act independently.
    void flagsChooseWhatIsStored_data()
    {
        QTest::addColumn<bool>("savePin");
        QTest::addColumn<bool>("rebuild");
        QTest::addColumn<QString>("pinKod");
        QTest::addColumn<QString>("pinBearing");
        QTest::newRow("neither") << false << false << "OLD1" << "OLDPB1";
        QTest::newRow("PIN only") << true << false << "ab12" << "OLDPB1";
        // From A200000001B81C02 and PIN ab12, characters three to six become ab12, the first two
        // become 50 and the last ten stay, giving 50ab120001B81C02.
        QTest::newRow("both") << true << true << "ab12" << "50ab120001B81C02";
        QTest::newRow("media ID only") << false << true << "OLD1" << "50ab120001B81C02";
    }

    void flagsChooseWhatIsStored()
    {
        QFETCH(bool, savePin);
        QFETCH(bool, rebuild);
        QFETCH(QString, pinKod);
        QFETCH(QString, pinBearing);
        QCOMPARE(SavePinCode(*m_gz, "P1", "ab12", savePin, rebuild), 0);
        QCOMPARE(pinOf("P1"), pinKod);
        // Check byte in upper case, the PIN's letters as entered.
        QCOMPARE(this->pinBearing("A200000001B81C02"), pinBearing);
        // The key P1 held before is P3's now and keeps its value.
        QCOMPARE(m_db->scalar("SELECT IDNoSaPinKodom FROM Zaposleni_IDMemorija WHERE IDZaposlenog = 'P1'"
                              " AND IDNo = 'D400000004B81C02'").toString(), QString("OLDPB4"));
    }

    // An empty PIN is stored as an empty string, not NULL, and it empties the PIN-bearing column
    // of P1's active key.
    void emptyPinClearsPinAndTheOnePinBearingMediaID()
    {
        QCOMPARE(SavePinCode(*m_gz, "P1", "", true, true), 0);
        QCOMPARE(m_db->scalar("SELECT PinKod IS NOT NULL AND PinKod = '' FROM Zaposleni WHERE IDZaposlenog = 'P1'")
                     .toInt(), 1);
        QCOMPARE(pinBearing("A200000001B81C02"), QString(""));
    }

    // P2 holds two active keys: the PIN is saved and both keys keep their old forms. An unknown
    // person with no keys also gives 0, not an error.
    void noneOrTwoActiveMediaIDsKeepTheirValues()
    {
        QCOMPARE(SavePinCode(*m_gz, "P2", "1234", true, true), 0);
        QCOMPARE(pinOf("P2"), QString("1234"));
        QCOMPARE(pinBearing("B100000002B81C02"), QString("OLDPB2"));
        QCOMPARE(pinBearing("C300000003B81C02"), QString("OLDPB3"));
        QCOMPARE(SavePinCode(*m_gz, "Nobody", "1234", false, true), 0);
    }

    void quotedIdentifiersWork()
    {
        // The apostrophe is passed raw, so SavePinCode must quote it itself; P1's unchanged PIN
        // shows that only one person was updated.
        QCOMPARE(SavePinCode(*m_gz, "O'Brien", "12AF", true, false), 0);
        QCOMPARE(pinOf("O''Brien"), QString("12AF"));
        QCOMPARE(pinOf("P1"), QString("OLD1"));
    }

    void failureRollsBackTheWholeChange_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("sabotage");
        // The PIN is stored first, then the PIN-bearing form fails.
        QTest::newRow("media ID too short") << "P5" << "";
        // The trigger aborts every update of Zaposleni_IDMemorija, so the rebuild step fails after
        // the PIN update has already run.
        QTest::newRow("database refuses") << "P1"
                                          << "CREATE TRIGGER refuse BEFORE UPDATE ON Zaposleni_IDMemorija"
                                             " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    }

    void failureRollsBackTheWholeChange()
    {
        QFETCH(QString, person);
        QFETCH(QString, sabotage);
        if (!sabotage.isEmpty())
            m_db->exec(sabotage);
        const QString before = pinOf(person);
        // Result 2 together with the earlier PIN back in place shows that the PIN update was
        // rolled back with the failed step.
        QCOMPARE(SavePinCode(*m_gz, person, "1234", true, true), 2);
        QCOMPARE(pinOf(person), before);
        QVERIFY(!m_gz->connMain->inTransaction());
        // The connection is usable again.
        QCOMPARE(SavePinCode(*m_gz, "P2", "4321", true, false), 0);
        QCOMPARE(pinOf("P2"), QString("4321"));
    }

    void personByActiveMediaID_data()
    {
        QTest::addColumn<QString>("mediaId");
        QTest::addColumn<QString>("person");
        // The result is ID, surname and given name joined by spaces; the search ignores case, and
        // a key that was passed on names its newest holder.
        QTest::newRow("active") << "A200000001B81C02" << "P1 Perić Ana";
        QTest::newRow("other case") << "a200000001b81c02" << "P1 Perić Ana";
        QTest::newRow("passed on to another") << "D400000004B81C02" << "P3 Bez Kljuca";
        QTest::newRow("unknown") << "FFFFFFFFFFFFFFFF" << "";
    }

    void personByActiveMediaID()
    {
        QFETCH(QString, mediaId);
        QFETCH(QString, person);
        QCOMPARE(FindPersonByMediaID(*m_gz, mediaId), person);
    }

    // The form a controller holds for a link with a PIN names the holder too; an empty
    // PIN-bearing column names nobody.
    void personByPinBearingMediaID()
    {
        // The form built for key B100000002B81C02 and PIN 12AF is written into P2's row.
        const QString pinBearing = PinBearingMediaID("B100000002B81C02", "12AF");
        m_db->exec("UPDATE Zaposleni_IDMemorija SET IDNoSaPinKodom = '" + pinBearing + "' WHERE IDNo = 'B100000002B81C02'");
        // P1's emptied column makes sure that an empty search string matches no row, even where
        // the column itself is empty.
        m_db->exec("UPDATE Zaposleni_IDMemorija SET IDNoSaPinKodom = '' WHERE IDZaposlenog = 'P1'");
        QCOMPARE(FindPersonByMediaID(*m_gz, pinBearing), QString("P2 Jović Marko"));
        QCOMPARE(FindPersonByMediaID(*m_gz, pinBearing.toLower()), QString("P2 Jović Marko"));
        QCOMPARE(FindPersonByMediaID(*m_gz, ""), QString());
    }

    void personLookUpErrorGivesEmptyText()
    {
        // With both views gone the look-up query fails, and the function gives an empty string
        // instead of throwing.
        m_db->exec("DROP VIEW viewDorvPodaciZaTerminale");
        m_db->exec("DROP VIEW viewMediaIDActive");
        QCOMPARE(FindPersonByMediaID(*m_gz, "A200000001B81C02"), QString());
    }
};

QTEST_GUILESS_MAIN(TestPinCode)
#include "tst_pincode.moc"
