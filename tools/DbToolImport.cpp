/*
 * Runs the CSV import from the command line. It parses the arguments, reads the file into a table,
 * opens the database through the program's data module and asks CsvImport for a plan with a
 * verdict for each row. The plan is reported first, and CsvImport::commit runs only when the plan
 * is writable and --dry-run was not given. Usage errors, an unreadable file, a plan problem and
 * database errors all end in fail with exit 2.
 */
#include "tools/DbToolImport.h"

#include "db/ConnectionString.h"
#include "db/CsvImport.h"
#include "db/DbError.h"
#include "db/uDMGZ.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

const char kImportUsage[] =
    "  dorvalen-db import persons|media FILE --connection STRING [--dry-run]\n"
    "      Brings persons (IDZaposlenog;Prezime;Ime;IDSektora[;PinKod]) or media-ID\n"
    "      assignments (IDZaposlenog;IDNo;DatumDodeljivanja) in from a CSV file, as the\n"
    "      program's \"Uvoz iz CSV\" does: every row is checked first, and only when none\n"
    "      is refused is everything written, in one transaction. STRING is a stored\n"
    "      connection string or the path of an SQLite file. --dry-run checks and reports\n"
    "      only. Exit status: 0 done, 1 rows refused (nothing written), 2 error.\n";

namespace {

// Prints to stderr and always returns 2, so every caller's early return becomes the error exit
// status.
int fail(const QString &problem)
{
    std::fprintf(stderr, "dorvalen-db: %s\n", qPrintable(problem));
    return 2;
}

// Rows refused and changed, one line each, then the counts.
void report(QTextStream &out, const CsvImport::Plan &plan)
{
    // Unchanged rows are skipped, so the listing shows only rows that would be written or are
    // refused; the count line still includes them.
    for (const CsvImport::Row &row : plan.rows) {
        if (row.verdict == CsvImport::Verdict::Unchanged)
            continue;
        // The row's first CSV value follows its line number and verdict text, to identify the row.
        out << QStringLiteral("red %1: %2 %3").arg(row.line).arg(CsvImport::verdictText(row.verdict), row.values.value(0));
        if (!row.note.isEmpty())
            out << QStringLiteral(" (%1)").arg(row.note);
        out << '\n';
    }
    out << QStringLiteral("%1: novo %2, izmena %3, bez izmene %4, greška %5\n")
               .arg(CsvImport::kindText(plan.kind))
               .arg(plan.count(CsvImport::Verdict::New))
               .arg(plan.count(CsvImport::Verdict::Change))
               .arg(plan.count(CsvImport::Verdict::Unchanged))
               .arg(plan.count(CsvImport::Verdict::Error));
}

} // namespace

int importCommand(const QStringList &args)
{
    QString kindName, file, connection;
    bool dryRun = false;
    // The first positional argument is the kind and the second the file; a third one, or any
    // unknown "--" option, is refused. A "--connection" with nothing after it falls through to the
    // refusal. Example: "persons a.csv --connection b.db --dry-run" gives kind persons, file a.csv
    // and connection b.db.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--dry-run"))
            dryRun = true;
        else if (a == QLatin1String("--connection") && i + 1 < args.size())
            connection = args[++i];
        else if (a.startsWith(QLatin1String("--")) || (!kindName.isEmpty() && !file.isEmpty()))
            return fail(QStringLiteral("unexpected argument '%1'").arg(a));
        else
            (kindName.isEmpty() ? kindName : file) = a;
    }
    if (kindName != QLatin1String("persons") && kindName != QLatin1String("media"))
        return fail(QStringLiteral("import needs persons or media"));
    if (file.isEmpty() || connection.isEmpty())
        return fail(QStringLiteral("import needs a FILE and --connection STRING"));
    const CsvImport::Kind kind = kindName == QLatin1String("persons") ? CsvImport::Kind::Persons : CsvImport::Kind::Media;
    QFile csv(file);
    if (!csv.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(file, csv.errorString()));
    const CsvRead::Table table = CsvRead::parse(csv.readAll());

    QTextStream out(stdout);
    try {
        TdmGZ gz;
        // A path alone is an SQLite file, as the other commands take it.
        gz.connectTo(connection.contains(QLatin1Char('=')) ? connection : ConnectionString::forSqliteFile(connection));
        const CsvImport::Plan plan = CsvImport::plan(gz.connMain->database(), kind, table);
        if (!plan.problem.isEmpty())
            return fail(file + QStringLiteral(": ") + plan.problem);
        report(out, plan);
        // A plan with any refused row is not writable. This test comes before the --dry-run test,
        // so a dry run with refused rows also exits 1.
        if (!plan.writable()) {
            out << QStringLiteral("Ništa nije upisano: neki redovi su odbijeni.\n");
            return 1;
        }
        if (dryRun) {
            out << QStringLiteral("Ništa nije upisano (--dry-run).\n");
            return 0;
        }
        const int written = CsvImport::commit(gz, plan);
        out << QStringLiteral("Upisano redova: %1.\n").arg(written);
        return 0;
    } catch (const DbError &e) {
        out.flush();
        return fail(e.text());
    }
}
