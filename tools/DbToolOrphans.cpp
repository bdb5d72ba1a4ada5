/*
 * Lists orphaned links from the command line and, if asked, deletes them. The arguments become a
 * connection string, and OrphanLinks::find reports each rule with its offending rows. With
 * --remove, OrphanLinks::remove deletes them once the listing has been printed.
 */
#include "tools/DbToolOrphans.h"

#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/OrphanLinks.h"

#include <QTextStream>

#include <cstdio>

const char kDbToolOrphansUsage[] =
    "  dorvalen-db orphans (FILE | --connection STRING) [--remove]\n"
    "      Lists the links whose person, group, zone, access point, contact or\n"
    "      controller no longer exists, per link table; --remove deletes them in one\n"
    "      transaction. FILE is an SQLite database; STRING a stored connection string.\n";

namespace {

// Code 2 marks a usage error and also prints the orphans usage; code 1 is a database failure and
// prints only the message.
int fail(const QString &problem, int code)
{
    std::fprintf(stderr, "dorvalen-db: %s\n", qPrintable(problem));
    if (code == 2)
        std::fputs(kDbToolOrphansUsage, stderr);
    return code;
}

} // namespace

int dbToolOrphans(const QStringList &args)
{
    QString connection;
    bool remove = false;
    // A bare argument becomes an SQLite connection string, and only one source is allowed. A
    // second path, or a path after --connection, is refused because connection is no longer empty.
    // A second --connection is refused too, since its branch needs connection to be empty.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--remove")) {
            remove = true;
        } else if (a == QLatin1String("--connection") && i + 1 < args.size() && connection.isEmpty()) {
            connection = args[++i];
        } else if (a.startsWith(QLatin1String("--")) || !connection.isEmpty()) {
            return fail(QStringLiteral("unexpected argument '%1'").arg(a), 2);
        } else {
            connection = QStringLiteral("Provider=SQLite;Data Source=") + a;
        }
    }
    if (connection.isEmpty())
        return fail(QStringLiteral("orphans needs a FILE or --connection STRING"), 2);

    DbConnection db;
    db.setConnectionString(connection);
    QTextStream out(stdout);
    try {
        db.open();
        int total = 0;
        for (const OrphanLinks::Found &found : OrphanLinks::find(db.database())) {
            const OrphanLinks::Rule &r = found.rule;
            out << r.table << '.' << r.column << " -> " << r.parentTable << ": " << found.rows.size() << '\n';
            for (const QString &row : found.rows)
                out << "    " << row << '\n';
            total += int(found.rows.size());
        }
        // Without --remove the total of all listed rows is printed; with it, the printed count is
        // whatever OrphanLinks::remove returns.
        if (remove) {
            out << "Removed " << OrphanLinks::remove(db.database()) << " orphaned links\n";
        } else {
            out << total << " orphaned links\n";
        }
    } catch (const DbError &e) {
        out.flush();
        return fail(e.text(), 1);
    }
    return 0;
}
