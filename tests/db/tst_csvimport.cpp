/*
 * Tests for reading CSV files and for importing persons and their media IDs into the database.
 * CsvRead::parse detects the encoding and delimiter and keeps the source line of each row.
 * CsvImport::kindOf matches a header to a kind, and CsvImport::plan judges each row against the
 * database as unchanged, new, changed or an error, with a note. CsvImport::commit then writes a
 * plan that has no errors and adds one change-log record for each row it writes. init seeds two
 * departments and two persons and connects a TdmGZ to a temporary SQLite file; the plan helper
 * parses bytes and plans them on that connection.
 */
#include "base/CsvRead.h"
#include "base/iButton.h"
#include "db/CsvImport.h"
#include "db/DbError.h"
#include "db/uDMGZ.h"
#include "tests/support/TempDatabase.h"

#include <QTest>

#include <memory>

using CsvImport::Verdict;

namespace {

// A media ID of 16 digits whose check byte is right.
QString withCheckByte(const QString &fourteen)
{
    // This prefixes the check byte as two upper-case hex digits. For example, a MediaIDCRC of 0x0A
    // gives "0A" followed by the 14 digits.
    return QStringLiteral("%1").arg(MediaIDCRC(fourteen), 2, 16, QLatin1Char('0')).toUpper() + fourteen;
}

// Each row becomes "line verdict" plus ": note" when there is a note. The rows are joined by
// newlines, so a whole plan can be compared as one string.
QString verdicts(const CsvImport::Plan &plan)
{
    QStringList out;
    for (const CsvImport::Row &row : plan.rows)
        out.append(QStringLiteral("%1 %2%3").arg(row.line).arg(CsvImport::verdictText(row.verdict),
                                                              row.note.isEmpty() ? QString() : ": " + row.note));
    return out.join(QLatin1Char('\n'));
}

// A file of n persons P0001.. in department S1, PIN 12AB; bad rows replace some lines.
QByteArray personsFile(int n, const QHash<int, QString> &bad = {})
{
    // The header uses the database column names, and lines end in CRLF.
    QByteArray out = "IDZaposlenog;Prezime;Ime;IDSektora;PinKod\r\n";
    for (int i = 1; i <= n; ++i) {
        const QString row = bad.contains(i) ? bad.value(i)
                                            : QStringLiteral("P%1;Prezime%1;Ime%1;S1;12AB").arg(i, 4, 10, QLatin1Char('0'));
        out += row.toUtf8() + "\r\n";
    }
    return out;
}

} // namespace

class TestCsvImport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempDatabase> m_db;
    // This is the data module whose main connection is planned on and committed through.
    std::unique_ptr<TdmGZ> m_gz;

    CsvImport::Plan plan(CsvImport::Kind kind, const QByteArray &file)
    {
        return CsvImport::plan(m_gz->connMain->database(), kind, CsvRead::parse(file));
    }
    // Counts the change-log records, one for each row a commit wrote.
    int records() { return m_db->scalar("SELECT COUNT(*) FROM tblDorvDnevnikIzmena").toInt(); }

private slots:
    void init()
    {
        m_db = std::make_unique<TempDatabase>();
        // Rows below are judged against these: P1 in S1 with PIN 12AB, and P2 in S2 with no PIN.
        m_db->exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Uprava'), ('S2', 'Prodaja')");
        m_db->exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora, PinKod) VALUES "
                   "('P1', 'Perić', 'Ana', 'S1', '12AB'), ('P2', 'Jović', 'Marko', 'S2', '')");
        m_gz = std::make_unique<TdmGZ>();
        m_gz->connectTo(QStringLiteral("Provider=SQLite;Data Source=") + m_db->fileName());
    }

    void cleanup()
    {
        // The module goes first so its connection closes before the temporary database is removed.
        m_gz.reset();
        m_db.reset();
    }

    void readsEncodingsDelimitersAndQuotes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("rows"); // "line: field|field"
        // The byte-order mark is read as UTF-8 and is not kept in the first header name.
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xEF\xBB\xBF" "ID;Ime\r\nP1;\xC4\x8C" "edomir\r\n") << "UTF-8" << ";"
            << QStringList{"1: ID|Ime", "2: P1|Čedomir"};
        QTest::newRow("UTF-8, commas") << QByteArray("ID,Ime\nP1,\xC5\xBD" "arko\n") << "UTF-8" << ","
                                       << QStringList{"1: ID|Ime", "2: P1|Žarko"};
        // This file is not valid UTF-8, and it must be read as Windows-1250.
        QTest::newRow("Windows-1250") << QByteArray("ID;Ime\r\nP1;\x8A\x9A\xC8\xE8\xC6\xE6\xD0\xF0\x8E\x9E\r\n")
                                      << "1250" << ";" << QStringList{"1: ID|Ime", "2: P1|ŠšČčĆćĐđŽž"};
        QTest::newRow("quotes, separators and line breaks inside them")
            << QByteArray("ID;Ime\n\"P;1\";\"Ana \"\"Mala\"\"\"\n\"P2\";\"dva\nreda\"\n\nP3;x\n") << "UTF-8" << ";"
            << QStringList{"1: ID|Ime", "2: P;1|Ana \"Mala\"", "3: P2|dva\nreda", "6: P3|x"};
        // The delimiter is ";" even though a field holds a comma.
        QTest::newRow("a comma inside a field of a semicolon file")
            << QByteArray("ID;Ime;Prezime\nP1;Ana, Mara;Ilić\n") << "UTF-8" << ";"
            << QStringList{"1: ID|Ime|Prezime", "2: P1|Ana, Mara|Ilić"};
    }

    void readsEncodingsDelimitersAndQuotes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, encoding);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, rows);
        const CsvRead::Table table = CsvRead::parse(file);
        QCOMPARE(table.encoding == CsvRead::Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("1250"), encoding);
        QCOMPARE(QString(table.delimiter), delimiter);
        QStringList read = {"1: " + table.header.join(QLatin1Char('|'))};
        for (const CsvRead::Row &row : table.rows)
            read.append(QStringLiteral("%1: %2").arg(row.line).arg(row.fields.join(QLatin1Char('|'))));
        QCOMPARE(read, rows);
    }

    void headerNamesTheColumnsInAnyOrder_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("persons, database names")
            << "IDZaposlenog;Prezime;Ime;IDSektora;PinKod" << "Osobe" << "";
        // Captions are matched whatever their case and order, and the PIN column may be left out.
        QTest::newRow("persons, captions, shuffled") << "PIN kod;Sektor;ime;PREZIME;ID" << "Osobe" << "";
        QTest::newRow("persons without PIN") << "ID;Prezime;Ime;Sektor" << "Osobe" << "";
        QTest::newRow("media, database names") << "IDZaposlenog;IDNo;DatumDodeljivanja" << "Media ID" << "";
        QTest::newRow("media, captions") << "Vazi od;Media ID;ID" << "Media ID" << "";
        QTest::newRow("persons lacking a name") << "ID;Prezime;Sektor" << ""
                                                << "Zaglavlje fajla ne imenuje kolone: Ime.";
    }

    void headerNamesTheColumnsInAnyOrder()
    {
        QFETCH(QString, header);
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        const QStringList names = header.split(QLatin1Char(';'));
        const std::optional<CsvImport::Kind> found = CsvImport::kindOf(names);
        QCOMPARE(found ? CsvImport::kindText(*found) : QString(), kind);
        // kindOf finds no kind for this header, so the problem is checked by planning with Persons
        // given explicitly.
        if (!problem.isEmpty())
            QCOMPARE(plan(CsvImport::Kind::Persons, header.toUtf8() + "\nP7;X;S1\n").problem, problem);
    }

    void personRowsAreJudgedOneByOne()
    {
        const QByteArray file = "Sektor;ID;Prezime;Ime;PIN kod\n"
                                "S1;P1;Perić;Ana;12AB\n"       // as stored
                                "Prodaja;P2;Jović;Marko;\n"    // department by its name, as stored
                                "S2;P1;Perić;Ana;12AB\n"       // again in the file
                                "S1;p3;Novak;Eva;0a0B\n"       // new
                                "S2;P4;Nikolić;Iva;12G5\n"     // PIN not hexadecimal
                                "S9;P5;Ilić;Jan;\n"            // no such department
                                "S1;P6;;Bez;\n"                // no surname
                                "S2;P2;Jović;Marko;9999\n";    // ID again, also a change
        const CsvImport::Plan p = plan(CsvImport::Kind::Persons, file);
        QVERIFY(p.problem.isEmpty());
        QCOMPARE(verdicts(p), QStringLiteral("2 bez izmene\n"
                                             "3 bez izmene\n"
                                             "4 greška: ID se ponavlja u fajlu (red 2)\n"
                                             "5 novo\n"
                                             "6 greška: PIN kod mora imati tačno 4 heksadecimalne cifre\n"
                                             "7 greška: nepoznat sektor S9\n"
                                             "8 greška: ID, prezime, ime i sektor moraju biti popunjeni\n"
                                             "9 greška: ID se ponavlja u fajlu (red 3)"));
        // A single error row makes the whole plan unwritable.
        QVERIFY(!p.writable());
        QCOMPARE(p.rows.at(1).values.at(3), QStringLiteral("S2"));
        const CsvImport::Plan change =
            plan(CsvImport::Kind::Persons, "ID;Prezime;Ime;Sektor;PinKod\nP2;Jovanović;Marko;S1;BEEF\n");
        // A change note lists each changed field as old → new, but names the PIN without showing
        // its values.
        QCOMPARE(verdicts(change), QStringLiteral("2 izmena: prezime: Jović → Jovanović; sektor: S2 → S1; PIN kod"));
    }

    // The scheduled import's case: a thousand persons of which three are refused.
    void thousandPersonsWithThreeBadRows()
    {
        const QHash<int, QString> bad = {{100, "P0050;Dupli;Red;S1;12AB"},
                                         {500, "P0500;Bez;Sektora;S7;12AB"},
                                         {900, "P0900;Los;Pin;S1;12345"}};
        const CsvImport::Plan refused = plan(CsvImport::Kind::Persons, personsFile(1000, bad));
        QStringList errors;
        for (const CsvImport::Row &row : refused.rows) {
            if (row.verdict == Verdict::Error)
                errors.append(QStringLiteral("%1 %2").arg(row.line).arg(row.note));
        }
        QCOMPARE(errors, QStringList({"101 ID se ponavlja u fajlu (red 51)", "501 nepoznat sektor S7",
                                      "901 PIN kod mora imati tačno 4 heksadecimalne cifre"}));
        // 997 = 1000 − 3, so every row that is not refused counts as new.
        QCOMPARE(refused.count(Verdict::New), 997);
        // Committing a plan with errors throws and writes nothing, neither persons nor change-log
        // records.
        QVERIFY_THROWS_EXCEPTION(DbError, CsvImport::commit(*m_gz, refused));
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM Zaposleni").toInt(), 2);
        QCOMPARE(records(), 0);

        const CsvImport::Plan corrected = plan(CsvImport::Kind::Persons, personsFile(1000));
        QVERIFY(corrected.writable());
        QCOMPARE(CsvImport::commit(*m_gz, corrected), 1000);
        // 1001 = the 1000 new persons plus the seeded P1, which also has PIN 12AB.
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM Zaposleni WHERE PinKod = '12AB'").toInt(), 1001);
        QCOMPARE(records(), 1000);
        // The change log masks the PIN as ****.
        QCOMPARE(m_db->rows("SELECT Kljuc, Akcija, Posle FROM tblDorvDnevnikIzmena WHERE Kljuc = 'P0777'"),
                 QStringList{"P0777|Novo|IDZaposlenog=P0777; Prezime=Prezime0777; Ime=Ime0777; IDSektora=S1; "
                             "PinKod=****"});

        // The same file a second time is all unchanged, so commit writes nothing and adds no
        // records.
        const CsvImport::Plan again = plan(CsvImport::Kind::Persons, personsFile(1000));
        QCOMPARE(again.count(Verdict::Unchanged), 1000);
        QCOMPARE(CsvImport::commit(*m_gz, again), 0);
        QCOMPARE(records(), 1000);
    }

    void aPinBroughtInReachesThePinBearingMediaId()
    {
        const QString key = withCheckByte("00000001B81C02");
        // The seeded media ID of P2 has an empty PIN-bearing ID.
        m_db->exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja, IDNoSaPinKodom) VALUES ('"
                   + key + "', 'P2', '2020-01-01 08:00:00', '')");
        const CsvImport::Plan p = plan(CsvImport::Kind::Persons, "ID;Prezime;Ime;Sektor;PinKod\nP2;Jović;Marko;S2;1a2B\n");
        // Changing P2's PIN also recomputes the PIN-bearing media ID from the key and the new PIN.
        // The single log record shows the empty old PIN and the new one masked.
        QCOMPARE(CsvImport::commit(*m_gz, p), 1);
        QCOMPARE(m_db->scalar("SELECT IDNoSaPinKodom FROM Zaposleni_IDMemorija").toString(),
                 PinBearingMediaID(key, "1a2B"));
        QCOMPARE(m_db->rows("SELECT Akcija, Pre, Posle FROM tblDorvDnevnikIzmena"),
                 QStringList{"Promena PIN koda|PinKod=|PinKod=****"});
    }

    void mediaRowsAreJudgedOneByOne()
    {
        const QString k1 = withCheckByte("00000001B81C02");
        const QString k2 = withCheckByte("00000002B81C02");
        const QString k3 = withCheckByte("00000003B81C02");
        const QString k4 = withCheckByte("00000004B81C02");
        const QString k5 = withCheckByte("00000005B81C02");
        // The check byte is replaced with "00". The expected note then gives the right byte, which
        // is k3.left(2).
        const QString wrongCheck = "00" + k3.mid(2);
        m_db->exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) VALUES "
                   "('" + k1 + "', 'P1', '2020-01-01 08:00:00'), ('" + k2 + "', 'P2', '2020-01-01 08:00:00')");
        const QString file = "IDZaposlenog;IDNo;DatumDodeljivanja\n"
                             "P1;" + k1 + ";2020-01-01 08:00\n"      // as stored
                             "p1;" + k1.toLower() + ";1.2.2020\n"    // again in the file
                             "P2;" + k2 + ";01.03.2021 07:30\n"      // a new date
                             "P2;" + k3 + ";2024-05-06\n"            // new
                             "P9;" + k4 + ";2024-05-06\n"            // no such person
                             "P2;" + k4.left(15) + ";2024-05-06\n"   // too short
                             "P2;" + wrongCheck + ";2024-05-06\n"    // wrong check byte
                             "P1;" + k2.toLower() + ";2024-05-06\n"  // P2's, active
                             "P1;" + k5 + ";sutra\n";                // no date
        const CsvImport::Plan p = plan(CsvImport::Kind::Media, file.toUtf8());
        QCOMPARE(verdicts(p),
                 QStringLiteral("2 bez izmene\n"
                                "3 greška: Media ID se ponavlja u fajlu (red 2)\n"
                                "4 izmena: datum: 2020-01-01 08:00:00 → 2021-03-01 07:30:00\n"
                                "5 novo\n"
                                "6 greška: nepoznata osoba P9\n"
                                "7 greška: Media ID mora imati tačno 16 heksadecimalnih cifara\n"
                                "8 greška: pogrešan kontrolni bajt Media ID-a (treba %1)\n"
                                "9 greška: Media ID se ponavlja u fajlu (red 4); Media ID je aktivan kod osobe P2\n"
                                "10 greška: neispravan datum \"sutra\"")
                     .arg(k3.left(2)));
    }

    void mediaAssignmentsGoInOnceWithTheirRecords()
    {
        const QString k1 = withCheckByte("00000001B81C02");
        const QByteArray file = ("ID;Media ID;Važi od\nP1;" + k1 + ";2024-03-01 07:30\n").toUtf8();
        // A media row is committed once. Its PIN-bearing ID is computed from P1's stored PIN 12AB,
        // and its log key joins the person and the media ID.
        QCOMPARE(CsvImport::commit(*m_gz, plan(CsvImport::Kind::Media, file)), 1);
        QCOMPARE(m_db->rows("SELECT IDZaposlenog, IDNo, IDNoSaPinKodom FROM Zaposleni_IDMemorija"),
                 QStringList{"P1|" + k1 + "|" + PinBearingMediaID(k1, "12AB")});
        QCOMPARE(m_db->rows("SELECT Tabela, Kljuc, Akcija, Posle FROM tblDorvDnevnikIzmena"),
                 QStringList{"Zaposleni_IDMemorija|P1 / " + k1 + "|Dodela|IDZaposlenog=P1; IDNo=" + k1
                             + "; DatumDodeljivanja=2024-03-01 07:30:00"});
        // Planning the same file again finds the row unchanged, so commit returns 0 and the record
        // count stays at 1.
        const CsvImport::Plan again = plan(CsvImport::Kind::Media, file);
        QCOMPARE(verdicts(again), QStringLiteral("2 bez izmene"));
        QCOMPARE(CsvImport::commit(*m_gz, again), 0);
        QCOMPARE(records(), 1);
    }
};

QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
