// "Uvoz iz CSV" on the demo database: 20,000 persons, then a key for each of them, each
// file previewed (read and judged) and written; and "Dnevnik izmena" opening on an audit
// trail of 100,000 rows. Targets: under 10 s for the import, under 0.5 s for the window
// (Release build, SQLite).
//
//   QT_QPA_PLATFORM=offscreen bench_import [PERSONS [RECORDS]]

#include "admin/uAuditLog.h"
#include "base/CsvRead.h"
#include "db/AuditQuery.h"
#include "db/ConnectionString.h"
#include "db/CsvImport.h"
#include "db/DbConnection.h"
#include "db/NamedQuery.h"
#include "db/schema/DemoData.h"
#include "db/uDMGZ.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

// Returns the seconds since the last start or restart, then restarts the timer, so successive
// calls time successive steps.
double seconds(QElapsedTimer &timer)
{
    const double s = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return s;
}

// Returns the department IDs in sorted order, so imported persons are given departments that
// already exist.
QStringList departments(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q(QStringLiteral("SELECT IDSektora FROM Sektor ORDER BY IDSektora"), db);
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// Writes one row per person in the header's semicolon-separated layout, with CRLF line ends. Every
// %1 takes the same five-digit number, and departments are used in turn. For example, i = 300
// gives "U00300;Prezime00300;Ime00300;<department>;012c", where the PIN is i modulo 65536 in four
// hex digits.
QByteArray personsFile(int persons, const QStringList &departments)
{
    QByteArray out = "IDZaposlenog;Prezime;Ime;IDSektora;PinKod\r\n";
    for (int i = 0; i < persons; ++i) {
        out += QStringLiteral("U%1;Prezime%1;Ime%1;%2;%3\r\n")
                   .arg(i, 5, 10, QLatin1Char('0'))
                   .arg(departments.at(i % departments.size()))
                   .arg(i % 0x10000, 4, 16, QLatin1Char('0'))
                   .toUtf8();
    }
    return out;
}

// Gives each person of personsFile, matched by the same U-number, one media ID made from serial
// 0x700000 + i. All rows share the same assignment time.
QByteArray mediaFile(int persons)
{
    QByteArray out = "IDZaposlenog;IDNo;DatumDodeljivanja\r\n";
    for (int i = 0; i < persons; ++i) {
        out += QStringLiteral("U%1;%2;2024-01-01 08:00\r\n")
                   .arg(i, 5, 10, QLatin1Char('0'))
                   .arg(DemoData::mediaIdForSerial(0x700000 + quint64(i)))
                   .toUtf8();
    }
    return out;
}

// Plans and writes one file; the figures of each step.
void importFile(TdmGZ &gz, CsvImport::Kind kind, const QByteArray &file, double *total)
{
    // Three steps are timed: parsing the bytes, planning against the database (the preview) and
    // committing. A plan that is not writable stops the benchmark.
    QElapsedTimer timer;
    timer.start();
    const CsvRead::Table table = CsvRead::parse(file);
    const double read = seconds(timer);
    const CsvImport::Plan plan = CsvImport::plan(gz.connMain->database(), kind, table);
    const double judged = seconds(timer);
    if (!plan.writable())
        throw std::runtime_error("the benchmark's file is refused");
    const int written = CsvImport::commit(gz, plan);
    const double commit = seconds(timer);
    std::printf("  %-9s %6d rows: read %.2f s, preview %.2f s, write %.2f s (%d written)\n",
                qPrintable(CsvImport::kindText(kind)), int(plan.rows.size()), read, judged, commit, written);
    *total += read + judged + commit;
}

void fillAuditTrail(const QSqlDatabase &db, int rows)
{
    // db is a const reference, so a copy of the handle, which shares its connection, opens and
    // commits the transaction around all the inserts.
    QSqlDatabase(db).transaction();
    QSqlQuery q(db);
    // The statement is prepared once. Each pass binds the four placeholders in order and executes
    // it.
    q.prepare(QStringLiteral("INSERT INTO tblDorvDnevnikIzmena (Vreme, Racunar, Korisnik, Tabela, Kljuc, Akcija, Pre, "
                             "Posle) VALUES (?, 'PC1', 'operater', 'Zaposleni', ?, 'Izmena', ?, ?)"));
    // Rows are 10 s apart and the last lies 10 s before now. With 100,000 rows, the first lies
    // 1,000,000 s back. Record keys run X0, X1 and so on.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-rows * 10);
    for (int i = 0; i < rows; ++i) {
        q.addBindValue(start.addSecs(i * 10).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.addBindValue(QStringLiteral("X%1").arg(i));
        q.addBindValue(QStringLiteral("Prezime=Staro%1").arg(i));
        q.addBindValue(QStringLiteral("Prezime=Novo%1").arg(i));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    QSqlDatabase(db).commit();
}

} // namespace

int main(int argc, char **argv)
{
    // The audit window is a widget and needs a QApplication; the header runs the program on the
    // offscreen platform.
    QApplication app(argc, argv);
    const int persons = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int records = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.sqlite"));
    try {
        DemoOptions demo;
        // The base register has 200 demo persons, and both imports are written into it.
        demo.persons = 200;
        DemoData::createFile(file, demo);
        TdmGZ gz;
        gz.connectTo(ConnectionString::forSqliteFile(file));

        std::printf("Import into the demo database (SQLite), %d persons with a key each:\n", persons);
        double total = 0;
        importFile(gz, CsvImport::Kind::Persons, personsFile(persons, departments(gz.connMain->database())), &total);
        importFile(gz, CsvImport::Kind::Media, mediaFile(persons), &total);
        std::printf("  total %.2f s (target < 10 s)\n", total);

        fillAuditTrail(gz.connMain->database(), records);
        // The count includes audit rows already in the demo database as well as the ones just
        // inserted.
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM tblDorvDnevnikIzmena"), gz.connMain->database());
        count.next();
        std::printf("\"Dnevnik izmena\" on %d records:\n", count.value(0).toInt());
        QElapsedTimer timer;
        // Timing runs from the window's construction until the grid has been painted once:
        // processEvents handles the show, and repaint paints the viewport immediately.
        timer.start();
        TfrmAuditLog window(gz, nullptr);
        window.show();
        QCoreApplication::processEvents();
        window.grid()->viewport()->repaint();
        std::printf("  window open, newest %d shown: %.3f s (target < 0.5 s)\n", window.grid()->model()->rowCount(),
                    seconds(timer));
        // Entering the key and applying the filter is timed from the end of the window-open
        // measurement.
        window.findChild<QLineEdit *>(QStringLiteral("edtRecord"))->setText(QStringLiteral("X99"));
        window.applyFilter();
        std::printf("  one record typed: %.3f s (%d rows)\n", seconds(timer), window.grid()->model()->rowCount());
        window.close();

        // Timed from the previous measurement, so closing the window is included. The query text
        // uses a default Filter with 0 as its last argument.
        NamedQuery all(QStringLiteral("qSve"), gz.connMain);
        all.setText(AuditQuery::selectText(gz.connMain->dialect(), AuditQuery::Filter(), 0));
        all.open();
        std::printf("  for comparison, every row read into one list: %.3f s (%d rows)\n", seconds(timer),
                    all.rowCount());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
    return 0;
}
