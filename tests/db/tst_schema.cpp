/*
 * Checks the schema on both databases. A fresh TempDatabase must hold every object in
 * requiredObjects with its columns, accept rows, reject duplicate keys and compare text without
 * regard to case, and its views must give the expected rows on small fixtures. parseScript reduces
 * the SQLite statements and the SQL Server batches to object names, kinds and column lists, so
 * that bothScriptsDefineTheSameObjects can compare them. serverScriptMayRunAgain checks the SQL
 * Server script's guards, stops, grants and version record. LinkNumbering, SqlText and the two
 * statement splitters are checked on their own.
 */
#include "db/LinkNumbering.h"
#include "db/Schema.h"
#include "db/SchemaUpgrade.h"
#include "db/SqlDialect.h"
#include "db/SqlText.h"
#include "tests/support/TempDatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The objects the program reads and writes, with the columns it relies on.
const QMap<QString, QStringList> &requiredObjects()
{
    // Built once on first call. QMap keeps the names sorted, so every loop over it visits them in
    // the same order. Tables and views are both listed, and tests that insert rows skip the views.
    static const QMap<QString, QStringList> objects = {
        {"Zaposleni", {"IDZaposlenog", "Prezime", "Ime", "IDSektora", "Fotografija", "PinKod"}},
        {"Sektor", {"IDSektora", "NazivSektora", "Nadredjeni", "MaticniBrojFirme", "SekIzabran"}},
        {"Zaposleni_IDMemorija", {"IDNo", "IDZaposlenog", "DatumDodeljivanja", "IDNoSaPinKodom"}},
        {"tblDorvGrupe", {"IDGrupe", "Naziv"}},
        {"tblDorvZone", {"IDZone", "Naziv"}},
        {"tblDorvOsobe_Grupe", {"ID", "IDZaposlenog", "IDGrupe", "Status"}},
        {"tblDorvOsobe_Zone", {"ID", "IDZaposlenog", "IDZone", "IDVremenskogintervala", "UkljucenIPinKod"}},
        {"tblDorvGrupe_Zone", {"ID", "IDGrupe", "IDZone", "IDVremenskogintervala", "UkljucenIPinKod"}},
        {"tblDorvTackePristupa", {"IDTackePristupa", "Naziv"}},
        {"tblDorvZone_TackePristupa", {"id", "IDZone", "IDTackePristupa", "Status"}},
        {"tblDorvVremenskiIntervali", {"IDIntervala", "Od", "Do", "OdOffset", "DoOffset"}},
        {"tblDorvKontroleri", {"IDKontrolera", "Naziv", "Tip", "TipKonekcije", "Kompjuter", "ComPort"}},
        {"tblDorvKontakti", {"IDKontakta", "idkontrolera", "RBTouchKontakta", "MerodavnaTabela"}},
        {"tblDorvKontaktiKontrolera_TackePristupa", {"IDKontakta", "IDTackePristupa"}},
        {"viewMediaIDHist", {"IDZaposlenog", "Prezime", "Ime", "IDSektora", "NazivSektora", "IDNo", "VaziOd", "VaziDo"}},
        {"viewMediaIDActive", {"IDNo", "IDZaposlenog", "Prezime", "Ime"}},
        {"viewDorvKontroleri_tackePristupa",
         {"IDKontakta", "idkontrolera", "RBTouchKontakta", "IDTackePristupa", "Naziv", "Status", "Expr1", "Expr2", "Expr3"}},
        {"viewDorvPodaciZaTerminale", {"idkontrolera", "IDNo", "status"}},
    };
    return objects;
}

// kind is table, view, procedure or "index on <table>"; columns keep the order written in the
// script and stay empty for procedures.
struct ScriptObject
{
    QString kind;
    QStringList columns;
};

// Tables, views, indexes and procedures a script defines, with their columns as written.
// The SQL Server script guards each object and qualifies names with dbo.; each CREATE in
// a statement is read up to its first semicolon.
QMap<QString, ScriptObject> parseScript(const QStringList &statements)
{
    // DotMatchesEverything lets the body span lines, and the greedy group runs to the last closing
    // parenthesis, so column types with their own parentheses stay inside it.
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // A view is recognised only when its column list is written before AS.
    static const QRegularExpression view(QStringLiteral("^CREATE VIEW (\\w+) \\(([^)]*)\\) AS"));
    static const QRegularExpression index(QStringLiteral("^CREATE (?:UNIQUE )?INDEX (\\w+) ON (\\w+) \\(([^)]*)\\)"));
    static const QRegularExpression procedure(QStringLiteral("^CREATE PROCEDURE (\\w+)"));
    // Matched anywhere in a statement, so a CREATE inside an IF ... BEGIN guard is found too. OR
    // ALTER is dropped, so CREATE OR ALTER VIEW reads like CREATE VIEW.
    static const QRegularExpression create(QStringLiteral("\\bCREATE (?:OR ALTER )?"));
    QMap<QString, ScriptObject> objects;
    // Taken by value, so the comment and dbo. edits below work on a copy.
    for (QString statement : statements) {
        // Comments are stripped first, so a CREATE mentioned in a comment is not parsed and a
        // comment line inside a table body does not become a column.
        statement.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        // Without the dbo. qualifier, names from both scripts compare equal.
        statement.replace(QLatin1String("dbo."), QString());
        QRegularExpressionMatchIterator found = create.globalMatch(statement);
        while (found.hasNext()) {
            const QRegularExpressionMatch at = found.next();
            QString s = QStringLiteral("CREATE ") + statement.mid(at.capturedEnd());
            // Each object ends at the first semicolon after its CREATE; when there is none,
            // left(-1) keeps the whole remainder.
            s = s.left(s.indexOf(QLatin1Char(';'))).trimmed();
            QRegularExpressionMatch m;
            if ((m = table.match(s)).hasMatch()) {
                QStringList columns;
                // One column per line: the first word of each line is taken, except constraint
                // lines starting with PRIMARY or FOREIGN. For example, "  IDZone NVARCHAR(20) NOT
                // NULL," gives IDZone.
                for (const QString &line : m.captured(2).split(QLatin1Char('\n'))) {
                    const QString word = line.trimmed().section(QLatin1Char(' '), 0, 0);
                    if (!word.isEmpty() && word != QLatin1String("PRIMARY") && word != QLatin1String("FOREIGN"))
                        columns.append(word);
                }
                objects.insert(m.captured(1), {QStringLiteral("table"), columns});
            } else if ((m = view.match(s)).hasMatch()) {
                // Spaces are removed before the split, so "(IDNo, status)" gives IDNo and status.
                objects.insert(m.captured(1), {QStringLiteral("view"),
                                               m.captured(2).remove(QLatin1Char(' ')).split(QLatin1Char(','))});
            } else if ((m = index.match(s)).hasMatch()) {
                objects.insert(m.captured(1), {QStringLiteral("index on ") + m.captured(2),
                                               m.captured(3).remove(QLatin1Char(' ')).split(QLatin1Char(','))});
            } else if ((m = procedure.match(s)).hasMatch()) {
                objects.insert(m.captured(1), {QStringLiteral("procedure"), {}});
            } else if (!s.startsWith(QLatin1String("CREATE ROLE"))) {
                QTest::qFail(qPrintable(QStringLiteral("unrecognised statement: ") + s.left(60)), __FILE__, __LINE__);
            }
        }
    }
    return objects;
}

// Fixture for the access-list view: controller 7 is a TK71D whose contact 1 reads table 1
// and contact 2 table 2; contact 1 opens zone Z1, contact 2 zone Z2.
void fillAccessFixture(TempDatabase &db)
{
    db.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Proizvodnja')");
    db.exec("INSERT INTO tblDorvKontroleri (IDKontrolera, Naziv, Tip) VALUES ('7', 'Magacin', 'TK71D')");
    // IDKontakta is left to the database, which numbers the two contacts 1 and 2; the access-point
    // links below rely on those numbers.
    db.exec("INSERT INTO tblDorvKontakti (idkontrolera, RBTouchKontakta, MerodavnaTabela) VALUES ('7', '1', 1)");
    db.exec("INSERT INTO tblDorvKontakti (idkontrolera, RBTouchKontakta, MerodavnaTabela) VALUES ('7', '2', 2)");
    db.exec("INSERT INTO tblDorvTackePristupa (IDTackePristupa, Naziv) VALUES ('A1', 'Ulaz'), ('A2', 'Rampa')");
    db.exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa (IDKontakta, IDTackePristupa) VALUES ('1', 'A1'), ('2', 'A2')");
    db.exec("INSERT INTO tblDorvZone (IDZone, Naziv) VALUES ('Z1', 'Hala'), ('Z2', 'Magacin'), ('Z3', 'Krov')");
    db.exec("INSERT INTO tblDorvZone_TackePristupa (id, IDZone, IDTackePristupa, Status) VALUES (1, 'Z1', 'A1', 1), (2, 'Z2', 'A2', 1)");
    db.exec("INSERT INTO tblDorvGrupe (IDGrupe, Naziv) VALUES ('G', 'Magacioneri')");

    // P1: mode 0 to Z1 directly and again through group G (one row only), mode 1 to Z2 through G.
    // P2: mode 1 to Z1 but without a PIN-bearing form: nothing. P3: mode 2 to Z2.
    // P4: linked to Z1 but holds no active media ID. P5: only a zone no access point opens.
    db.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES "
            "('P1', 'Ilić', 'Ana', 'S1'), ('P2', 'Lazić', 'Bora', 'S1'), ('P3', 'Simić', 'Ceca', 'S1'), "
            "('P4', 'Tomić', 'Dejan', 'S1'), ('P5', 'Vasić', 'Eva', 'S1'), ('P6', 'Rot', 'Fred', 'S1')");
    // P4 and P6 share key 4400000000000401. P6's later assignment makes the key P6's, so P4 holds
    // no active key, and P6 has no zone link. P2's PIN-bearing column is empty.
    db.exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja, IDNoSaPinKodom) VALUES "
            "('1100000000000101', 'P1', '2020-01-01 08:00:00', 'AA12340000000101'), "
            "('2200000000000201', 'P2', '2020-01-01 08:00:00', ''), "
            "('3300000000000301', 'P3', '2020-01-01 08:00:00', 'CCABCD0000000301'), "
            "('4400000000000401', 'P4', '2020-01-01 08:00:00', ''), "
            "('4400000000000401', 'P6', '2021-01-01 08:00:00', ''), "
            "('5500000000000501', 'P5', '2020-01-01 08:00:00', '')");
    // The last value is UkljucenIPinKod. By the expected rows, 0 lists the plain key, 1 only the
    // PIN-bearing form and 2 both.
    db.exec("INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone, IDVremenskogintervala, UkljucenIPinKod) VALUES "
            "(1, 'P1', 'Z1', 1, 0), (2, 'P2', 'Z1', 1, 1), (3, 'P3', 'Z2', 1, 2), (4, 'P4', 'Z1', 1, 0), (5, 'P5', 'Z3', 1, 0)");
    db.exec("INSERT INTO tblDorvOsobe_Grupe (ID, IDZaposlenog, IDGrupe, Status) VALUES (1, 'P1', 'G', 1)");
    // Group G repeats P1's direct mode-0 link to Z1, which must still yield a single row, and adds
    // a mode-1 link to Z2.
    db.exec("INSERT INTO tblDorvGrupe_Zone (ID, IDGrupe, IDZone, IDVremenskogintervala, UkljucenIPinKod) VALUES "
            "(1, 'G', 'Z1', 1, 0), (2, 'G', 'Z2', 1, 1)");
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void everyObjectHasItsColumns()
    {
        TempDatabase db;
        // AllTables includes views, and record() gives a view's columns just as it gives a
        // table's.
        const QStringList tables = db.db().tables(QSql::AllTables);
        for (auto it = requiredObjects().cbegin(); it != requiredObjects().cend(); ++it) {
            QVERIFY2(tables.contains(it.key()), qPrintable(it.key()));
            const QSqlRecord record = db.db().record(it.key());
            for (const QString &column : it.value())
                QVERIFY2(record.contains(column), qPrintable(it.key() + "." + column));
        }
    }

    // Each table in requiredObjects gets one row with '1' in every listed column, so the insert
    // fails if a table requires a column outside the list.
    void rowsInsertWithOnlyTheDescribedColumns()
    {
        TempDatabase db;
        for (auto it = requiredObjects().cbegin(); it != requiredObjects().cend(); ++it) {
            // Skips the views, which take no rows.
            if (!it.key().startsWith("tbl") && it.key() != "Zaposleni" && it.key() != "Sektor"
                && it.key() != "Zaposleni_IDMemorija")
                continue;
            QStringList columns = it.value();
            if (it.key() == "tblDorvKontakti")
                columns.removeAll("IDKontakta"); // assigned by the database
            QStringList values;
            for (int i = 0; i < columns.size(); ++i)
                values.append(QStringLiteral("'1'"));
            db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(it.key(), columns.join(", "), values.join(", ")));
        }
        // The identity key comes from the database, one after another.
        db.exec("INSERT INTO tblDorvKontakti (idkontrolera, RBTouchKontakta, MerodavnaTabela) VALUES ('1', '2', 1)");
        // The row from the loop got 1 and the explicit insert got 2.
        QCOMPARE(db.rows("SELECT IDKontakta FROM tblDorvKontakti ORDER BY IDKontakta"), QStringList({"1", "2"}));
    }

    void duplicateKeysAreRejected_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::newRow("person") << "INSERT INTO Zaposleni (IDZaposlenog) VALUES ('%1')";
        QTest::newRow("group") << "INSERT INTO tblDorvGrupe (IDGrupe) VALUES ('%1')";
        QTest::newRow("zone") << "INSERT INTO tblDorvZone (IDZone) VALUES ('%1')";
        QTest::newRow("controller") << "INSERT INTO tblDorvKontroleri (IDKontrolera) VALUES ('%1')";
        QTest::newRow("link") << "INSERT INTO tblDorvOsobe_Zone (ID) VALUES (%1)";
    }

    // The same key is inserted twice: the first insert succeeds and the second must be refused.
    // The link row's ID is numeric, so its placeholder is unquoted.
    void duplicateKeysAreRejected()
    {
        QFETCH(QString, insert);
        TempDatabase db;
        db.exec(insert.arg("1"));
        QSqlQuery query(db.db());
        QVERIFY(!query.exec(insert.arg("1")));
    }

    void textComparesWithoutCaseAndApostrophesSurviveQuoting()
    {
        TempDatabase db;
        const QString surname = QStringLiteral("O'Brien");
        db.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('s1', 'Uprava')");
        // Statements built with SqlText::quoted, which gives the N'...' form, go through the
        // SQLite dialect's adapt before they run here.
        const SqlDialect sqlite(SqlDialect::Sqlite);
        db.exec(sqlite.adapt("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES ('ab12', "
                             + SqlText::quoted(surname) + ", " + SqlText::quoted("Šćepan") + ", 's1')"));
        // 'o''brien' finds O'Brien: the comparison ignores case, and the doubled apostrophe in the
        // literal stands for one.
        QCOMPARE(db.scalar(sqlite.adapt("SELECT Prezime FROM Zaposleni WHERE Prezime = " + SqlText::quoted("o'brien"))).toString(),
                 surname);
        // 'AB12' finds the row stored as 'ab12', and Šćepan comes back unchanged.
        QCOMPARE(db.scalar("SELECT Ime FROM Zaposleni WHERE IDZaposlenog = 'AB12'").toString(), QStringLiteral("Šćepan"));
        // Joins on differently spelled IDs still meet.
        QCOMPARE(db.scalar("SELECT s.NazivSektora FROM Zaposleni z JOIN Sektor s ON s.IDSektora = z.IDSektora").toString(),
                 QStringLiteral("Uprava"));
        // A duplicate that differs only in case is still a duplicate.
        QSqlQuery query(db.db());
        QVERIFY(!query.exec("INSERT INTO Zaposleni (IDZaposlenog) VALUES ('AB12')"));
        // escaped doubles every apostrophe: a''b' has three and becomes a''''b'' with six.
        QCOMPARE(SqlText::escaped("a''b'"), QStringLiteral("a''''b''"));
        // Wide on SQL Server, so names keep letters the database's code page lacks.
        QCOMPARE(SqlText::quoted("Đorđe's"), QStringLiteral("N'Đorđe''s'"));
    }

    void linkNumbering()
    {
        TempDatabase db;
        // start reads the table's highest ID once; each next returns one more than the last,
        // starting at 1 on an empty table.
        LinkNumbering empty = LinkNumbering::start(db.db(), "tblDorvOsobe_Zone");
        QCOMPARE(empty.next(), 1);
        QCOMPARE(empty.next(), 2);

        db.exec("INSERT INTO tblDorvOsobe_Zone (ID) VALUES (3), (41), (17)");
        // With IDs 3, 41 and 17 the highest is 41, so the batch hands out 42, 43 and 44 whatever
        // the insertion order.
        LinkNumbering batch = LinkNumbering::start(db.db(), "tblDorvOsobe_Zone");
        QCOMPARE(batch.next(), 42);
        QCOMPARE(batch.next(), 43);
        QCOMPARE(batch.next(), 44);

        db.exec("INSERT INTO tblDorvZone_TackePristupa (id) VALUES (9)");
        QCOMPARE(LinkNumbering::start(db.db(), "tblDorvZone_TackePristupa").next(), 10);
        // tblDorvZone_TackePristupa names its key id in lower case, while other link tables use
        // ID. The statement follows each table's spelling and aliases the result as id either way.
        QCOMPARE(LinkNumbering::maxIdStatement("tblDorvZone_TackePristupa"),
                 QStringLiteral("SELECT Max(id) AS 'id' FROM tblDorvZone_TackePristupa"));
        QCOMPARE(LinkNumbering::maxIdStatement("tblDorvOsobe_Grupe"), QStringLiteral("SELECT Max(ID) AS 'id' FROM tblDorvOsobe_Grupe"));
        // A table that does not exist makes start throw std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, LinkNumbering::start(db.db(), "NoSuchTable"));
    }

    void accessListOfAController()
    {
        TempDatabase db;
        fillAccessFixture(db);
        // Controller 7's list is sorted by status, then IDNo. P2, P4 and P5 are absent, and an
        // unknown controller gives no rows.
        const QStringList rows = db.rows(
            "SELECT IDNo, status FROM viewDorvPodaciZaTerminale WHERE idkontrolera = '7' ORDER BY status, IDNo");
        QCOMPARE(rows, QStringList({
                           "1100000000000101|1", // P1 directly and through G: once
                           "3300000000000301|2", // P3 mode 2: both forms
                           "AA12340000000101|2", // P1 through G, mode 1: the PIN-bearing form
                           "CCABCD0000000301|2",
                       }));
        QCOMPARE(db.rows("SELECT IDNo FROM viewDorvPodaciZaTerminale WHERE idkontrolera = '8'"), QStringList());
    }

    void mediaIdHistoryAndActiveKeys()
    {
        TempDatabase db;
        db.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Uprava')");
        db.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES "
                "('A', 'Prvi', 'Ana', 'S1'), ('B', 'Drugi', 'Bora', 'S1')");
        // A's key K1 goes to B in 2022; A holds K2 and K3 at once; K4 is for the future.
        db.exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) VALUES "
                "('K1', 'A', '2020-05-01 08:00:00'), ('K1', 'B', '2022-02-01T09:30:00'), "
                "('K2', 'A', '2021-01-01 00:00:00'), ('K3', 'A', '2023-01-01 00:00:00'), "
                "('K4', 'B', '2999-01-01 00:00:00')");
        // VaziOd is the assignment date as stored, and VaziDo is the next assignment of the same
        // key, empty for the latest. The stored text, T separator included, comes back unchanged.
        QCOMPARE(db.rows("SELECT IDZaposlenog, IDNo, VaziOd, VaziDo, NazivSektora FROM viewMediaIDHist "
                         "WHERE IDNo = 'K1' ORDER BY VaziOd"),
                 QStringList({"A|K1|2020-05-01 08:00:00|2022-02-01T09:30:00|Uprava",
                              "B|K1|2022-02-01T09:30:00||Uprava"}));
        // By the expected rows, an active key is the key's latest assignment not dated in the
        // future. K1 is B's, A holds K2 and K3 together, and K4, dated 2999, is left out.
        QCOMPARE(db.rows("SELECT IDZaposlenog, IDNo, Prezime, Ime FROM viewMediaIDActive ORDER BY IDZaposlenog, IDNo"),
                 QStringList({"A|K2|Prvi|Ana", "A|K3|Prvi|Ana", "B|K1|Drugi|Bora"}));
    }

    void contactsViewShowsUnlinkedContacts()
    {
        TempDatabase db;
        db.exec("INSERT INTO tblDorvKontakti (idkontrolera, RBTouchKontakta, MerodavnaTabela) VALUES ('3', '1', 1), ('3', '2', 2)");
        db.exec("INSERT INTO tblDorvTackePristupa (IDTackePristupa, Naziv) VALUES ('A1', 'Ulaz')");
        db.exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa (IDKontakta, IDTackePristupa) VALUES ('2', 'A1')");
        // Contact 1 has no access point, yet it still appears, with empty access-point columns.
        QCOMPARE(db.rows("SELECT IDKontakta, RBTouchKontakta, IDTackePristupa, Naziv FROM viewDorvKontroleri_tackePristupa "
                         "WHERE IDKontrolera = '3' ORDER BY IDKontakta"),
                 QStringList({"1|1||", "2|2|A1|Ulaz"}));
    }

    void bothScriptsDefineTheSameObjects()
    {
        // The SQLite script is split into statements and the SQL Server script into GO batches
        // before parsing.
        const QMap<QString, ScriptObject> lite = parseScript(Schema::sqliteStatements(Schema::sqliteScript()));
        QMap<QString, ScriptObject> server = parseScript(Schema::mssqlBatches(Schema::mssqlScript()));
        // The procedure exists only on SQL Server, so it is checked and then removed before the
        // two object sets are compared.
        QCOMPARE(server.value("upispodatakautblDorvPodaciZaTerminale").kind, QStringLiteral("procedure"));
        server.remove("upispodatakautblDorvPodaciZaTerminale");
        QCOMPARE(lite.keys(), server.keys());
        for (auto it = lite.cbegin(); it != lite.cend(); ++it) {
            // Kind and column order must match, object by object.
            QCOMPARE(it.value().kind, server.value(it.key()).kind);
            QCOMPARE(it.value().columns, server.value(it.key()).columns);
        }
        for (auto it = requiredObjects().cbegin(); it != requiredObjects().cend(); ++it)
            QVERIFY2(lite.contains(it.key()), qPrintable(it.key()));
        // The procedure reads the same view the embedded database queries.
        QVERIFY(Schema::mssqlScript().contains("FROM viewDorvPodaciZaTerminale\n    WHERE idkontrolera = @idkontrolera\n    ORDER BY status, IDNo"));
    }

    // The SQL Server script must run on an empty database, next to the attendance system's
    // tables and over a database made by an earlier version: nothing it creates may
    // exist already, nothing of the attendance system may be replaced.
    void serverScriptMayRunAgain()
    {
        const QString script = Schema::mssqlScript();
        for (const QChar c : script)
            QVERIFY2(c.unicode() < 128, "sqlcmd reads the script in the code page of the machine: ASCII only");
        // No DROP of a table, view or procedure and no ALTER TABLE of Sektor or Zaposleni may
        // appear, in any letter case.
        static const QRegularExpression dropOrAlter(QStringLiteral("\\b(DROP\\s+(TABLE|VIEW|PROCEDURE)|ALTER\\s+TABLE\\s+dbo\\.(Sektor|Zaposleni)\\b)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!dropOrAlter.match(script).hasMatch(), qPrintable(dropOrAlter.match(script).captured()));

        const QStringList batches = Schema::mssqlBatches(script);
        static const QRegularExpression createTable(QStringLiteral("CREATE TABLE dbo\\.(\\w+)"));
        static const QRegularExpression createIndex(QStringLiteral("CREATE INDEX (\\w+) ON dbo\\.(\\w+)"));
        static const QRegularExpression createView(QStringLiteral("CREATE (OR ALTER )?(VIEW|PROCEDURE) dbo\\.(\\w+)"));
        // Within each GO batch, a table must carry its OBJECT_ID type-U guard. An index needs an
        // INDEXPROPERTY guard unless it sits in its table's guarded BEGIN block. A view or
        // procedure needs either CREATE OR ALTER or an OBJECT_ID type-V guard.
        for (const QString &batch : batches) {
            for (const QRegularExpressionMatch &m : createTable.globalMatch(batch)) {
                const QString guard = QStringLiteral("IF OBJECT_ID(N'dbo.%1', N'U') IS NULL").arg(m.captured(1));
                QVERIFY2(batch.contains(guard), qPrintable(m.captured(1)));
            }
            for (const QRegularExpressionMatch &m : createIndex.globalMatch(batch)) {
                const QString guard = QStringLiteral("IF INDEXPROPERTY(OBJECT_ID(N'dbo.%1'), N'%2', 'IndexID') IS NULL")
                                          .arg(m.captured(2), m.captured(1));
                // An index of an attendance-system table is made with the table only.
                const bool withItsTable = batch.contains(QStringLiteral("IF OBJECT_ID(N'dbo.%1', N'U') IS NULL\nBEGIN").arg(m.captured(2)));
                QVERIFY2(batch.contains(guard) || withItsTable, qPrintable(m.captured(1)));
            }
            for (const QRegularExpressionMatch &m : createView.globalMatch(batch)) {
                const QString guard = QStringLiteral("IF OBJECT_ID(N'dbo.%1', N'V') IS NULL").arg(m.captured(3));
                QVERIFY2(!m.captured(1).isEmpty() || batch.contains(guard), qPrintable(m.captured(3)));
            }
        }

        // Every column the program needs of the attendance system is checked before
        // anything of the program is made, and a missing one stops sqlcmd -b.
        for (const QString &shared : {QStringLiteral("Sektor"), QStringLiteral("Zaposleni"), QStringLiteral("Zaposleni_IDMemorija"),
                                      QStringLiteral("viewMediaIDHist"), QStringLiteral("viewMediaIDActive")})
            for (const QString &column : requiredObjects().value(shared))
                QVERIFY2(script.contains(QStringLiteral("(N'%1', N'%2')").arg(shared, column)), qPrintable(shared + "." + column));
        // A stop is a RAISERROR followed by SET NOEXEC ON, after which SQL Server compiles but no
        // longer runs the remaining statements. The severity must be 11 or more for sqlcmd -b to
        // treat it as an error.
        static const QRegularExpression stop(QStringLiteral("RAISERROR\\(N'[^']*', (\\d+), 1[^;]*;\\s*SET NOEXEC ON;"));
        int stops = 0;
        for (const QRegularExpressionMatch &m : stop.globalMatch(script)) {
            QVERIFY2(m.captured(1).toInt() >= 11, "severity 10 and below is only a message");
            ++stops;
        }
        QVERIFY2(stops >= 3, "newer database, missing table columns, missing view columns");

        // The operators' role reaches every object of the script.
        const QMap<QString, ScriptObject> objects = parseScript(batches);
        // Tables get full rights, except the version table, which is read-only, and the audit
        // trail. Views get SELECT and the procedure EXECUTE. Indexes, whose kind begins with
        // "index on", need no grant.
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            QString rights;
            if (it.value().kind == QLatin1String("table"))
                rights = it.key() == SchemaUpgrade::VersionTable ? QStringLiteral("SELECT")
                         // The audit trail is read and added to, never changed.
                         : it.key() == QLatin1String("tblDorvDnevnikIzmena") ? QStringLiteral("SELECT, INSERT")
                                                                             : QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
            else if (it.value().kind == QLatin1String("view"))
                rights = QStringLiteral("SELECT");
            else if (it.value().kind == QLatin1String("procedure"))
                rights = QStringLiteral("EXECUTE");
            else
                continue;
            // The GRANT must appear in exactly this spelling, semicolon included.
            const QString grant = QStringLiteral("GRANT %1 ON dbo.%2 TO DorvalenOperater;").arg(rights, it.key());
            QVERIFY2(script.contains(grant), qPrintable(grant));
        }

        // Both forms record the same version.
        QVERIFY(script.contains(QStringLiteral("INSERT INTO dbo.tblDorvVerzijaSeme (Verzija, Primenjena) VALUES (%1, GETDATE());")
                                    .arg(SchemaUpgrade::currentVersion())));
        // A database whose recorded version is higher than currentVersion must be caught by the
        // script's IF @verzija test.
        QVERIFY(script.contains(QStringLiteral("IF @verzija > %1\n").arg(SchemaUpgrade::currentVersion())));
    }

    void statementSplittingRespectsQuotesAndComments()
    {
        // Comment lines are dropped, a semicolon inside quotes does not split, and surrounding
        // spaces and an empty tail are trimmed away.
        QCOMPARE(Schema::sqliteStatements("-- a; comment\nSELECT 'x;y';\n  SELECT 2 ; "),
                 QStringList({"SELECT 'x;y'", "SELECT 2"}));
        // GO ends a batch in lower case too, a batch holding only a comment is dropped, and a
        // batch keeps its own semicolons.
        QCOMPARE(Schema::mssqlBatches("-- only a comment\nGO\nCREATE TABLE t (a INT);\ngo\nSELECT 1\n"),
                 QStringList({"CREATE TABLE t (a INT);", "SELECT 1"}));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
