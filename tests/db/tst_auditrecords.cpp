// What a record of the audit trail says: a PIN never, a photo by its size, dates in one
// form; a change by what changed only; a write into the controllers by what was written.
#include "db/AuditTrail.h"
#include "db/DbConnection.h"
#include "db/ConnectionString.h"
#include "tests/support/TempDatabase.h"

#include <QTest>

using AuditTrail::Action;
using AuditTrail::Fields;

// Checks how audit entries present values and changes, and how a write into the controllers is
// stored in tblDorvDnevnikIzmena.
class TestAuditRecords : public QObject
{
    Q_OBJECT

private slots:
    void describeHidesPinsAndPhotos_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("PIN") << "PinKod" << QVariant("12AB") << "PinKod=****";
        // Column names match regardless of case, and an empty PIN is shown empty rather than
        // masked.
        QTest::newRow("no PIN") << "pinkod" << QVariant("") << "pinkod=";
        QTest::newRow("PIN-bearing media ID") << "IDNoSaPinKodom" << QVariant("A212AB0001B81C02") << "IDNoSaPinKodom=****";
        QTest::newRow("photo") << "Fotografija" << QVariant(QByteArray(2048, 'x')) << "Fotografija=[2048 bajtova]";
        QTest::newRow("no photo") << "Fotografija" << QVariant(QByteArray()) << "Fotografija=";
        QTest::newRow("date-time") << "DatumDodeljivanja" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(7, 30)))
                                   << "DatumDodeljivanja=2024-03-01 07:30:00";
        // A string in the form with 'T' and milliseconds is shown the same way as the QDateTime
        // value above.
        QTest::newRow("date as the driver writes it") << "DatumDodeljivanja" << QVariant("2024-03-01T07:30:00.000")
                                                      << "DatumDodeljivanja=2024-03-01 07:30:00";
        QTest::newRow("null") << "Nadredjeni" << QVariant() << "Nadredjeni=";
    }

    void describeHidesPinsAndPhotos()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(AuditTrail::describe({{column, value}}), shown);
    }

    void aChangeHoldsWhatChanged_data()
    {
        QTest::addColumn<QString>("before"); // "column=value,..."
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("record"); // "action|before|after", empty: none
        QTest::newRow("one of two") << "Prezime=Jović,Ime=Ana" << "Prezime=Jovanović,Ime=Ana"
                                    << "Izmena|Prezime=Jović|Prezime=Jovanović";
        QTest::newRow("the PIN alone") << "Prezime=Jović,PinKod=" << "Prezime=Jović,PinKod=1234"
                                       << "Promena PIN koda|PinKod=|PinKod=****";
        QTest::newRow("the PIN and more") << "Ime=A,PinKod=1111" << "Ime=B,PinKod=2222"
                                          << "Izmena|Ime=A; PinKod=****|Ime=B; PinKod=****";
        QTest::newRow("nothing") << "Ime=A,Nadredjeni=" << "Ime=A,Nadredjeni=" << "";
        QTest::newRow("case is a change") << "Naziv=hala" << "Naziv=Hala" << "Izmena|Naziv=hala|Naziv=Hala";
    }

    void aChangeHoldsWhatChanged()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, record);
        // Turns "Prezime=Jović,Ime=Ana" into pairs; section('=', 1) keeps everything after the
        // first '='.
        const auto fields = [](const QString &text) {
            Fields out;
            for (const QString &pair : text.split(','))
                out.append({pair.section('=', 0, 0), pair.section('=', 1)});
            return out;
        };
        const AuditTrail::Entry e = AuditTrail::changeOf("Zaposleni", {{"IDZaposlenog", "P1"}}, fields(before), fields(after));
        // An entry with an empty table means no change was recorded, which is written as an empty
        // record.
        QCOMPARE(e.table.isEmpty() ? QString() : AuditTrail::actionText(e.action) + "|" + e.before + "|" + e.after, record);
        if (!record.isEmpty())
            QCOMPARE(e.key, QStringLiteral("P1"));
    }

    // Records two controller writes: a short list of controller IDs, and 100 IDs, whose key is
    // shortened to a count.
    void aWriteIntoTheControllersIsRecordedOnItsOwn()
    {
        TempDatabase db;
        DbConnection connection;
        connection.setConnectionString(ConnectionString::forSqliteFile(db.fileName()));
        connection.open();
        AuditTrail::recordControllerWrite(connection, {"1", "7"}, 40, "upisano");
        QStringList many;
        for (int i = 1; i <= 100; ++i)
            many.append(QString::number(i));
        AuditTrail::recordControllerWrite(connection, many, 4000, "prekid komunikacije kod kontrolera 100");
        const QStringList rows = db.rows("SELECT Tabela, Kljuc, Akcija, Posle FROM tblDorvDnevnikIzmena ORDER BY ID");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first(), "tblDorvKontroleri|1, 7|Upis u kontrolere|Kontroleri=1, 7; Slotova=40; Ishod=upisano");
        // The key reads "100 kontrolera", while the after text still begins the full list of
        // controller IDs.
        QVERIFY(rows.last().startsWith("tblDorvKontroleri|100 kontrolera|Upis u kontrolere|Kontroleri=1, 2, 3"));
        QVERIFY(rows.last().endsWith("Slotova=4000; Ishod=prekid komunikacije kod kontrolera 100"));
        // Recording the writes leaves no transaction open on the connection.
        QVERIFY(!connection.inTransaction());
    }
};

QTEST_MAIN(TestAuditRecords)
#include "tst_auditrecords.moc"
