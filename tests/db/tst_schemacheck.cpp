/*
 * Tests the schema check. Expectations are parsed from the program's SQLite script, and complete()
 * builds a SQL Server catalog that matches them. Each data-driven row then applies one Damage
 * lambda to that catalog and checks compare's report message by message. Other slots cover foreign
 * keys taken from REFERENCES clauses, which collation names count as case-sensitive, and check()
 * on an embedded SQLite database, where link rows with no parent are counted too.
 */
#include "db/OrphanLinks.h"
#include "db/Schema.h"
#include "db/SchemaCheck.h"
#include "tests/support/TempDatabase.h"

#include <QTest>

#include <functional>

using SchemaCheck::Catalog;
using SchemaCheck::Expected;

namespace {

// A SQL Server catalog that holds exactly what is expected: nvarchar text of the
// declared width, keys, the procedure, every right, a case-insensitive collation.
Catalog complete(const Expected &e)
{
    // Catalog keys are lowercased while Expected keeps the script's spelling, so every comparison
    // below also exercises compare's case-insensitive matching, and the damage lambdas must
    // address tables and columns in lowercase.
    Catalog c;
    for (auto it = e.tables.cbegin(); it != e.tables.cend(); ++it) {
        auto &columns = c.tables[it.key().toLower()];
        for (const Expected::Column &col : it.value())
            columns.insert(col.name.toLower(), {col.width > 0 ? "nvarchar" : "int", col.width});
    }
    for (auto it = e.views.cbegin(); it != e.views.cend(); ++it)
        for (const QString &col : it.value())
            c.views[it.key().toLower()].insert(col.toLower());
    for (auto it = e.primaryKeys.cbegin(); it != e.primaryKeys.cend(); ++it)
        for (const QString &col : it.value())
            c.primaryKeys[it.key().toLower()].append(col.toLower());
    // A foreign key is stored as one "table>parent" string. For example, B referencing A becomes
    // "b>a".
    for (const auto &[table, parent] : e.foreignKeys)
        c.foreignKeys.insert((table + '>' + parent).toLower());
    for (const QString &p : e.procedures)
        c.procedures.insert(p.toLower());
    // Rights have the form "object:RIGHT". Only the object part is lowercased, so
    // "tblDorvGrupe:DELETE" becomes "tbldorvgrupe:DELETE", which is the spelling the "rights" row
    // removes.
    for (const QString &right : SchemaCheck::neededRights(e))
        c.rights.insert(right.section(':', 0, 0).toLower() + ':' + right.section(':', 1));
    // The collation is case-insensitive and the version is copied from the expectation, so an
    // undamaged catalog produces no collation or version message.
    c.collation = "Serbian_Latin_100_CI_AS";
    c.version = e.version;
    return c;
}

using Damage = std::function<void(Catalog &)>;

} // namespace

// Registering the type lets QTest store the lambdas in a data column and QFETCH read them back.
Q_DECLARE_METATYPE(Damage)

class TestSchemaCheck : public QObject
{
    Q_OBJECT

private slots:
    void expectationsComeFromTheSchema()
    {
        const Expected e = Expected::fromScript(Schema::sqliteScript());
        QVERIFY(e.tables.contains("tblDorvOsobe_Zone"));
        // For a composite primary key, the column order of the script is kept.
        QCOMPARE(e.primaryKeys.value("Zaposleni_IDMemorija"), QStringList({"IDZaposlenog", "IDNo"}));
        QVERIFY(e.views.value("viewMediaIDActive").contains("IDNoSaPinKodom"));
        QCOMPARE(e.procedures, QStringList{"upispodatakautblDorvPodaciZaTerminale"});
        QVERIFY(e.version >= 2);
        const QStringList rights = SchemaCheck::neededRights(e);
        QVERIFY(rights.contains("tblDorvGrupe:DELETE"));
        QVERIFY(rights.contains("tblDorvVerzijaSeme:SELECT"));
        // neededRights asks only for SELECT on the version table, not INSERT.
        QVERIFY(!rights.contains("tblDorvVerzijaSeme:INSERT"));
        QVERIFY(rights.contains("viewDorvPodaciZaTerminale:SELECT"));
        QVERIFY(rights.contains("upispodatakautblDorvPodaciZaTerminale:EXECUTE"));
        // The rights query asks about every object.
        const QString rightsQuery = SchemaCheck::catalogStatements(e).at(4);
        for (const QString &right : rights)
            QVERIFY2(rightsQuery.contains("(N'" + right.section(':', 0, 0) + "')"), qPrintable(right));
    }

    void whatIsMissingIsNamed_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QStringList>("report");
        QTest::newRow("all there") << Damage([](Catalog &) {}) << QStringList();
        QTest::newRow("names differ only in case") << Damage([](Catalog &c) {
            // The table is taken and put back under the same lowercase key, so the catalog differs
            // from the expectation only in the case of its names, and the report must stay empty.
            c.tables.insert("tbldorvgrupe", c.tables.take("tbldorvgrupe"));
        }) << QStringList();
        QTest::newRow("table") << Damage([](Catalog &c) { c.tables.remove("tbldorvzone"); })
                               << QStringList{"nedostaje tabela tblDorvZone"};
        QTest::newRow("column") << Damage([](Catalog &c) { c.tables["zaposleni"].remove("pinkod"); })
                                << QStringList{"tabela Zaposleni: nedostaje kolona PinKod"};
        // The report names both widths, the catalog's 30 and the 50 the expectation declares.
        QTest::newRow("narrow column") << Damage([](Catalog &c) { c.tables["sektor"]["nazivsektora"].width = 30; })
                                       << QStringList{"tabela Sektor: kolona NazivSektora prima 30 znakova, program upisuje do 50"};
        QTest::newRow("single-byte name of the program's own") << Damage([](Catalog &c) {
            // Both columns become varchar, yet only tblDorvZone.Naziv is reported, so compare
            // insists on nvarchar only for some columns.
            c.tables["tbldorvzone"]["naziv"].type = "varchar";
            c.tables["sektor"]["nazivsektora"].type = "varchar"; // the attendance system's choice
        }) << QStringList{"tabela tblDorvZone: kolona Naziv je varchar, a treba nvarchar (slova č, ć, đ, š, ž)"};
        QTest::newRow("primary key") << Damage([](Catalog &c) { c.primaryKeys.remove("tbldorvosobe_zone"); })
                                     << QStringList{"tabela tblDorvOsobe_Zone: primarni ključ nije (ID)"};
        QTest::newRow("view and its column") << Damage([](Catalog &c) {
            c.views.remove("viewdorvzonekontrolera");
            c.views["viewmediaidactive"].remove("idnosapinkodom");
        }) << QStringList{"nedostaje pogled viewDorvZoneKontrolera", "pogled viewMediaIDActive: nedostaje kolona IDNoSaPinKodom"};
        QTest::newRow("procedure") << Damage([](Catalog &c) { c.procedures.clear(); })
                                   << QStringList{"nedostaje procedura upispodatakautblDorvPodaciZaTerminale"};
        QTest::newRow("rights") << Damage([](Catalog &c) {
            // Missing rights on one object are grouped into a single message, listed in the order
            // INSERT, DELETE.
            c.rights.remove("tbldorvgrupe:INSERT");
            c.rights.remove("tbldorvgrupe:DELETE");
            c.rights.remove("upispodatakautbldorvpodacizaterminale:EXECUTE");
        }) << QStringList{"korisnik nema pravo INSERT, DELETE nad tblDorvGrupe",
                          "korisnik nema pravo EXECUTE nad upispodatakautblDorvPodaciZaTerminale"};
        QTest::newRow("case-sensitive collation") << Damage([](Catalog &c) { c.collation = "Latin1_General_CS_AS"; })
                                                  << QStringList{"baza razlikuje velika i mala slova (collation Latin1_General_CS_AS)"};
        // Both an older and a newer version are reported, each against the script's version 2.
        QTest::newRow("older version") << Damage([](Catalog &c) { c.version = 1; })
                                       << QStringList{"verzija šeme je 1, program koristi 2"};
        QTest::newRow("newer version") << Damage([](Catalog &c) { c.version = 9; })
                                       << QStringList{"baza je novije verzije šeme (9) od programa (2)"};
    }

    void whatIsMissingIsNamed()
    {
        QFETCH(Damage, damage);
        QFETCH(QStringList, report);
        const Expected e = Expected::fromScript(Schema::sqliteScript());
        // Each row starts from a fresh complete catalog, so damage never carries over between
        // rows.
        Catalog c = complete(e);
        damage(c);
        QCOMPARE(SchemaCheck::compare(e, c), report);
    }

    void foreignKeysOfTheSchemaAreExpected()
    {
        // One REFERENCES clause yields exactly one expected foreign key, and losing it gives one
        // message naming both the child and the parent.
        const Expected e = Expected::fromScript("CREATE TABLE A (ID INT PRIMARY KEY);\n"
                                                "CREATE TABLE B (ID INT PRIMARY KEY, IDA INT REFERENCES A (ID));\n");
        Catalog c = complete(e);
        QCOMPARE(SchemaCheck::compare(e, c), QStringList());
        c.foreignKeys.clear();
        QCOMPARE(SchemaCheck::compare(e, c), QStringList{"tabela B: nedostaje strani ključ prema A"});
    }

    void caseSensitiveCollations_data()
    {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<bool>("sensitive");
        QTest::newRow("default") << "SQL_Latin1_General_CP1_CI_AS" << false;
        QTest::newRow("serbian") << "Serbian_Latin_100_CI_AI" << false;
        QTest::newRow("cs") << "SQL_Latin1_General_CP1_CS_AS" << true;
        QTest::newRow("cs utf8") << "Latin1_General_100_CS_AS_SC_UTF8" << true;
        QTest::newRow("binary") << "Latin1_General_BIN2" << true;
        // An empty collation name is not treated as case-sensitive.
        QTest::newRow("unknown") << "" << false;
    }

    void caseSensitiveCollations()
    {
        QFETCH(QString, collation);
        QFETCH(bool, sensitive);
        QCOMPARE(SchemaCheck::isCaseSensitive(collation), sensitive);
    }

    void checkOfAnEmbeddedDatabase()
    {
        // A fresh embedded database built from the schema passes the check and gives no collation
        // warning.
        TempDatabase db;
        QCOMPARE(SchemaCheck::check(db.db()), QStringList());
        QCOMPARE(SchemaCheck::collationWarning(db.db()), QString());
        db.exec("INSERT INTO tblDorvZone (IDZone, Naziv) VALUES ('Z1', 'Hala')");
        // Only one IDZone link is reported: 'z1' finds its parent 'Z1', so the parent lookup
        // ignores case, while 'Z9' has no parent. Both 'nema' rows count against Zaposleni.
        db.exec("INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone) VALUES (1, 'nema', 'z1'), (2, 'nema', 'Z9')");
        // The NULL IDTackePristupa is not counted, but IDKontakta 5 has no row in tblDorvKontakti.
        db.exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa (IDKontakta, IDTackePristupa) VALUES (5, NULL)");
        db.exec("DROP VIEW viewDorvZoneKontrolera");
        // Schema differences come first, then the orphan counts, in link order.
        QCOMPARE(SchemaCheck::check(db.db()),
                 QStringList({"nedostaje pogled viewDorvZoneKontrolera",
                              "tblDorvOsobe_Zone.IDZaposlenog: redova bez para u Zaposleni: 2",
                              "tblDorvOsobe_Zone.IDZone: redova bez para u tblDorvZone: 1",
                              "tblDorvKontaktiKontrolera_TackePristupa.IDKontakta: redova bez para u tblDorvKontakti: 1"}));
    }
};

QTEST_GUILESS_MAIN(TestSchemaCheck)
#include "tst_schemacheck.moc"
