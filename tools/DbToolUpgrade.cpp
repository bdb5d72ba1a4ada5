// dorvalen-db upgrade: an embedded database of an earlier version brought up to date.

#include "tools/DbToolCommands.h"

#include "db/DbError.h"
#include "db/SchemaUpgrade.h"

#include <QTextStream>

#include <cstdio>

// Takes exactly one argument, the SQLite file. SchemaUpgrade does the work, and this function
// prints each change, each removed orphan link and the old and new schema versions. Exit 0 on
// success, 1 when DbError is thrown, 2 for bad arguments.
int upgradeCommand(const QStringList &args)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        std::fputs("dorvalen-db: upgrade needs a FILE\n", stderr);
        return 2;
    }
    QTextStream out(stdout);
    try {
        const SchemaUpgrade::Result r = SchemaUpgrade::upgradeSqliteFile(args[0]);
        for (const QString &change : r.changes)
            out << "  " << change << '\n';
        for (const QString &orphan : r.removedOrphans)
            out << "  uklonjeno, veza bez para: " << orphan << '\n';
        out << QStringLiteral("%1: verzija šeme %2 -> %3 (kopija pre izmena: %1.pre-upgrade)\n")
                   .arg(args[0])
                   .arg(r.fromVersion)
                   .arg(r.toVersion);
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "dorvalen-db: %s: baza nije izmenjena: %s\n", qPrintable(args[0]), e.what());
        return 1;
    }
}
