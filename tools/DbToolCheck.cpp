// dorvalen-db check: whether a database holds everything the program needs.

#include "tools/DbToolCommands.h"

#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/SchemaCheck.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

// Accepts exactly one of two forms: a lone path that does not start with "--", turned into an
// SQLite connection string, or "--connection STRING" used as given. Exit 0 when nothing is
// missing, 1 when problems are listed, 2 for bad arguments or a failed connection.
int checkCommand(const QStringList &args)
{
    QString connectionString;
    if (args.size() == 2 && args[0] == QLatin1String("--connection")) {
        connectionString = args[1];
    } else if (args.size() == 1 && !args[0].startsWith(QLatin1String("--"))) {
        connectionString = ConnectionString::forSqliteFile(args[0]);
    } else {
        std::fputs("dorvalen-db: check needs a FILE or --connection STRING\n", stderr);
        return 2;
    }
    QTextStream out(stdout);
    try {
        DbConnection connection;
        connection.setConnectionString(connectionString);
        connection.open();
        // An empty list from SchemaCheck is what counts as a complete database; each entry is
        // printed as SchemaCheck words it.
        const QStringList problems = SchemaCheck::check(connection.database());
        if (problems.isEmpty()) {
            out << "Baza ima sve što je programu potrebno.\n";
            return 0;
        }
        out << "Bazi nedostaje ili je drugačije nego što program traži:\n";
        for (const QString &p : problems)
            out << "  - " << p << '\n';
        return 1;
    } catch (const DbError &e) {
        std::fprintf(stderr, "dorvalen-db: veza sa bazom nije uspostavljena: %s\n", e.what());
        return 2;
    }
}
