/*
 * Tests CSV export from a bound data grid. CsvFile::field is checked one field at a time; then a
 * whole export is read back by an external python3 process and compared with the expected rows and
 * with ListExport::shown. The file chooser and message boxes run scripted: a test sets the next
 * chosen file name beforehand and takes the shown boxes afterwards, and an empty name stands for a
 * cancelled chooser.
 */
#include "base/CsvFile.h"
#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "widgets/DataGrid.h"
#include "widgets/FileChooser.h"
#include "widgets/ListExport.h"
#include "widgets/MessageBoxes.h"
#include "tests/support/TempDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows as Python's csv module reads the file: UTF-8 with its mark, semicolons.
QList<QStringList> readWithPython(const QString &fileName)
{
    QProcess python;
    // The script and the file name go as separate arguments, so the name reaches Python as
    // sys.argv[1] without any shell quoting; the rows come back on standard output as one JSON
    // array of string arrays.
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    rows = list(csv.reader(f, delimiter=';'))\n"
                             "sys.stdout.write(json.dumps(rows))\n",
                             fileName});
    // Waits up to 30 seconds; a time-out or a non-zero exit aborts the whole test run with
    // Python's error output instead of failing a single comparison.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        qFatal("python3 failed: %s", python.readAllStandardError().constData());
    QList<QStringList> rows;
    // Output that is not a JSON array parses to an empty array and gives no rows, so the later
    // comparison fails rather than crashing.
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

} // namespace

class TestListExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Switched on once, before any export opens a chooser or reports an error.
        FileChooser::setScripted(true);
        MessageBoxes::setScripted(true);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Đorđe Čačić" << "Đorđe Čačić";
        QTest::newRow("empty") << "" << "";
        // The separator is a semicolon, so a comma needs no quoting; the rows below show that a
        // semicolon, a double quote or a line break wraps the field in quotes, with each inner
        // quote doubled.
        QTest::newRow("comma stays bare") << "1,5" << "1,5";
        QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
        QTest::newRow("quote") << "Kafana \"Beograd\"" << "\"Kafana \"\"Beograd\"\"\"";
        QTest::newRow("line break") << "prvi\ndrugi" << "\"prvi\ndrugi\"";
    }

    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CsvFile::field(text), field);
    }

    // The export holds the rows the list shows, in its order, without hidden columns,
    // and Python reads them back with every diacritic.
    void roundTrip()
    {
        TempDatabase db;
        db.exec("CREATE TABLE t (Oznaka TEXT, ID TEXT, Naziv TEXT, Napomena TEXT, IDNo TEXT)");
        // The fourth row's ID has no "a", so the filter on the ID column drops it; the notes cover
        // a semicolon, a quote and a line break built with char(10).
        db.exec("INSERT INTO t VALUES ('', 'A1', 'Šćepanović Đorđe', 'a;b', 'A200000001B81C02'),"
                " ('.', 'A2', 'Žižić Čedomir', 'Kafana \"Beograd\"', 'B200000001B81C03'),"
                " ('', 'A3', 'Ilić Nikola', 'prvi' || char(10) || 'drugi', 'C200000001B81C04'),"
                " ('', 'B4', 'Jović Ana', '', 'D200000001B81C05')");
        DbConnection connection;
        connection.setConnectionString(ConnectionString::forSqliteFile(db.fileName()));
        NamedQuery query("q", &connection);
        query.setText("SELECT Oznaka, ID, Naziv, Napomena, IDNo FROM t");
        NamedQueryModel model(&query);
        model.setColumns({{"Oznaka", " "}, {"ID", "ID"}, {"Naziv", "Ime i prezime"}, {"Napomena", "Napomena"},
                          {"IDNo", "IDNo"}});
        query.open();
        DataGrid grid(true);
        grid.setWindowTitle("Osobe: spisak/izvod");
        grid.bind(&model);
        // Sorting, filtering and hiding are applied after binding, so the export must follow the
        // grid's view and not the query's row order.
        grid.sortBy(2, Qt::DescendingOrder);
        grid.setFilterText(1, "a");
        grid.setColumnHidden(4, true);

        QTemporaryDir dir;
        const QString file = dir.filePath("izvoz.csv");
        FileChooser::setNextFileName(file);
        QCOMPARE(grid.exportCsv(), file);

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The raw bytes are checked for the byte order mark separately, because the utf-8-sig read
        // accepts the file with or without it.
        QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> read = readWithPython(file);
        // Without the icon column and the hidden IDNo; ordered by name, Ž before Š and I.
        const QList<QStringList> expected{{"ID", "Ime i prezime", "Napomena"},
                                          {"A2", "Žižić Čedomir", "Kafana \"Beograd\""},
                                          {"A1", "Šćepanović Đorđe", "a;b"},
                                          {"A3", "Ilić Nikola", "prvi\ndrugi"}};
        QCOMPARE(read, expected);
        const ListExport::Shown shown = ListExport::shown(grid);
        // The header row is left out, since the shown rows hold only data.
        QCOMPARE(read.mid(1), shown.rows);

        // Cancelled: nothing written; a folder that does not exist: the operator is told.
        FileChooser::setNextFileName(QString());
        QCOMPARE(grid.exportCsv(), QString());
        FileChooser::setNextFileName(dir.filePath("nema/izvoz.csv"));
        QCOMPARE(grid.exportCsv(), QString());
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeShown();
        // Exactly one box: the cancel shows none and the missing folder shows one error.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MessageBoxes::Kind::Error);
        QVERIFY(boxes[0].text.startsWith("Datoteka "));
    }
};

QTEST_MAIN(TestListExport)
#include "tst_listexport.moc"
