/*
 * Prints the access report of one door, one person or all access points, either to the terminal as
 * an aligned table or to a CSV file. parse turns the arguments into a Request, and
 * connectionString turns the given text into a connection string. dbToolReport then opens the
 * database, checks that the door or person exists, builds a titled header and reads the rows from
 * AccessReport. Exit status 2 marks usage errors and unknown IDs, 1 a database or file failure.
 */
#include "tools/DbToolReport.h"

#include "base/CsvFile.h"
#include "db/AccessReport.h"
#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using AccessReport::Scope;

namespace {

// The parsed command line. id is used only with the Door and Person scopes, and an empty csv means
// the report is printed to stdout.
struct Request
{
    QString connection;
    Scope scope = Scope::All;
    QString id;
    QString csv;
};

int fail(int status, const QString &text)
{
    std::fprintf(stderr, "dorvalen-db: %s\n", qPrintable(text));
    return status;
}

// Empty when the arguments make a request; otherwise what is wrong.
QString parse(const QStringList &args, Request &request)
{
    // scopes counts each --door, --person and --all, so that exactly one must be given; "--all
    // --door 7" counts 2 and is refused.
    int scopes = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument as the option's value whatever it looks like, and returns empty
        // when the option is last; the checks on csv and id catch that case.
        const auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--connection")) {
            request.connection = value();
        } else if (a == QLatin1String("--door")) {
            request.scope = Scope::Door;
            request.id = value();
            ++scopes;
        } else if (a == QLatin1String("--person")) {
            request.scope = Scope::Person;
            request.id = value();
            ++scopes;
        } else if (a == QLatin1String("--all")) {
            request.scope = Scope::All;
            ++scopes;
        } else if (a == QLatin1String("--csv")) {
            request.csv = value();
            if (request.csv.isEmpty())
                return QStringLiteral("--csv needs a FILE");
        } else if (!a.startsWith(QLatin1String("--")) && request.connection.isEmpty()) {
            request.connection = a;
        } else {
            return QStringLiteral("unexpected argument '%1'").arg(a);
        }
    }
    if (request.connection.isEmpty())
        return QStringLiteral("report needs --connection STRING (or an SQLite FILE)");
    if (scopes != 1)
        return QStringLiteral("report needs one of --door ID, --person ID, --all");
    if (request.scope != Scope::All && request.id.isEmpty())
        return QStringLiteral("--door and --person need an ID");
    return {};
}

// A stored connection string, or the path of an SQLite file.
QString connectionString(const QString &given)
{
    // Text containing '=' is taken as a stored connection string; anything else must be an
    // existing file, or else DbError is thrown and the report exits 1. Example: "audit.db" becomes
    // an SQLite connection string, while "Data Source=x" is passed through unchanged.
    if (given.contains(QLatin1Char('=')))
        return given;
    if (!QFileInfo(given).isFile())
        throw DbError(QStringLiteral("nema datoteke %1").arg(given));
    return ConnectionString::forSqliteFile(given);
}

void printTable(QTextStream &out, const AccessReport::Table &table)
{
    // Each column is as wide as its longest caption or cell. A row must have no more cells than
    // there are captions, because widths has one entry per caption. Example: captions "ID", "Ime"
    // and the row "12", "Ana" give widths 2 and 3 and the line "ID  Ime".
    QList<qsizetype> widths;
    for (const QString &caption : table.captions)
        widths.append(caption.size());
    for (const QStringList &row : table.rows) {
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    const auto line = [&](const QStringList &cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c)
            text += (c ? QStringLiteral("  ") : QString()) + cells[c].leftJustified(widths[c]);
        // trimmed drops the padding of the last column, so no line ends in spaces.
        out << text.trimmed() << '\n';
    };
    line(table.captions);
    for (const QStringList &row : table.rows)
        line(row);
}

} // namespace

int dbToolReport(const QStringList &args)
{
    Request request;
    const QString problem = parse(args, request);
    if (!problem.isEmpty())
        return fail(2, problem);

    DbConnection connection;
    QString title;
    AccessReport::Table table;
    QString serving;
    try {
        const QString string = connectionString(request.connection);
        connection.setConnectionString(string);
        connection.open();
        const QSqlDatabase db = connection.database();
        if (request.scope == Scope::Door) {
            const std::optional<QString> door = AccessReport::doorTitle(db, request.id);
            if (!door)
                return fail(2, QStringLiteral("nema tačke pristupa sa ID-jem '%1'.").arg(request.id));
            title = QStringLiteral("Tačka pristupa: %1").arg(*door);
            // Only a door report lists the controllers and contacts that serve it; that list is
            // added to the title after the database work is done.
            serving = AccessReport::ServingContacts::read(db).of(request.id);
        } else if (request.scope == Scope::Person) {
            const std::optional<QString> person = AccessReport::personTitle(db, request.id);
            if (!person)
                return fail(2, QStringLiteral("nema osobe sa ID-jem '%1'.").arg(request.id));
            title = QStringLiteral("Osoba: %1").arg(*person);
        } else {
            title = QStringLiteral("Sve tačke pristupa");
        }
        table = AccessReport::read(db, request.scope, request.id);
        title = QStringLiteral("Pregled pristupa - %1\nDatum: %2\nBaza podataka: %3")
                    .arg(title, QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy. HH:mm")),
                         AccessReport::describeDatabase(string));
    } catch (const DbError &e) {
        return fail(1, e.text());
    }
    if (request.scope == Scope::Door)
        title += QStringLiteral("\nKontroleri i kontakti: %1").arg(serving.isEmpty() ? QStringLiteral("nijedan") : serving);

    QTextStream out(stdout);
    if (!request.csv.isEmpty()) {
        QString error;
        if (!CsvFile::write(request.csv, table.captions, table.rows, &error))
            return fail(1, QStringLiteral("%1: %2").arg(request.csv, error));
        out << title << "\nRedova: " << table.rows.size() << ", sačuvano u " << request.csv << '\n';
        return 0;
    }
    out << title << "\nRedova: " << table.rows.size() << "\n\n";
    printTable(out, table);
    return 0;
}
