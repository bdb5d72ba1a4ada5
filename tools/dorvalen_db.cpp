// dorvalen-db: creates an embedded Dorvalen database, with demo contents if asked,
// and prints the SQL Server script.

#include "db/Schema.h"
#include "db/schema/DemoData.h"
#include "base/Version.h"
#include "tools/DbToolImport.h"
#include "tools/DbToolOrphans.h"
#include "tools/DbToolReport.h"
#include "tools/DbToolCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

const char kUsage[] =
    "Usage:\n"
    "  dorvalen-db create FILE [--demo] [--persons N] [--photos] [--controllers N [--spread]] [--force]\n"
    "      Creates an SQLite database from the schema. --demo adds demo contents\n"
    "      (--persons N persons, 60 by default, up to 50000; --photos gives each a\n"
    "      generated JPEG photo; --controllers N, up to 255, replaces the four demo\n"
    "      controllers by N \"TK71\" at the demo's access points, --spread gives each\n"
    "      a zone of its own with the persons spread over them). An existing FILE is\n"
    "      refused unless --force.\n"
    "  dorvalen-db mssql-script\n"
    "      Prints the SQL Server script (tables, views, procedure).\n"
    "  dorvalen-db --version\n"
    "      Prints the version.\n"
    "  dorvalen-db report --connection STRING (--door ID | --person ID | --all) [--csv FILE]\n"
    "      Who can open which door, and why. STRING is a connection string or an SQLite\n"
    "      FILE. --csv saves the report as CSV (UTF-8, semicolons). Exit 2 for an unknown\n"
    "      door or person.\n"
    "  dorvalen-db check (FILE | --connection STRING)\n"
    "      Lists every table, column, view, procedure, key and right the program needs\n"
    "      that the database lacks, and orphaned links. Exit 0 when all is there.\n"
    "  dorvalen-db upgrade FILE\n"
    "      Brings an embedded database of an earlier version up to date (the old file\n"
    "      is kept as FILE.pre-upgrade).\n";

// With no problem the usage goes to stdout and the function returns 0, as for --help. With a
// problem, the message and the usage go to stderr and it returns 2. The orphans and import usages
// are appended to the main one.
int usage(const char *problem)
{
    if (problem)
        std::fprintf(stderr, "dorvalen-db: %s\n", problem);
    std::fputs(kUsage, problem ? stderr : stdout);
    std::fputs(kDbToolOrphansUsage, problem ? stderr : stdout);
    std::fputs(kImportUsage, problem ? stderr : stdout);
    return problem ? 2 : 0;
}

// Parses the create options, checks that they fit together, clears the way for the file and builds
// it through DemoData::createFile, with demo contents only when --demo is given. Exit 0 on
// success, 1 when the file exists, cannot be removed or cannot be built, 2 for usage errors.
int create(const QStringList &args)
{
    QString file;
    bool demo = false;
    bool force = false;
    DemoOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--photos")) {
            options.photos = true;
        } else if (a == QLatin1String("--spread")) {
            options.spreadZones = true;
        } else if (a == QLatin1String("--controllers")) {
            bool ok = false;
            // A missing value leaves ok false, so "--controllers" as the last argument is refused
            // just like a non-number.
            options.controllers = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || options.controllers < 1 || options.controllers > 255)
                return usage("--controllers needs a number from 1 to 255");
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--persons")) {
            bool ok = false;
            options.persons = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            // Zero persons is allowed, unlike zero controllers.
            if (!ok || options.persons < 0 || options.persons > 50000)
                return usage("--persons needs a number from 0 to 50000");
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return usage(qPrintable(QStringLiteral("unexpected argument '%1'").arg(a)));
        } else {
            file = a;
        }
    }
    if (file.isEmpty())
        return usage("create needs a FILE");
    // Whether --persons was given is read from args, because the value in options cannot show it.
    if (!demo && (options.photos || args.contains(QLatin1String("--persons")) || options.controllers > 0))
        return usage("--persons, --photos and --controllers go with --demo");
    if (options.spreadZones && options.controllers == 0)
        return usage("--spread goes with --controllers");
    // An existing file is removed before creation; without --force the run stops with exit 1
    // rather than the usage status.
    if (QFile::exists(file)) {
        if (!force) {
            std::fprintf(stderr, "dorvalen-db: %s already exists; use --force to replace it\n", qPrintable(file));
            return 1;
        }
        if (!QFile::remove(file)) {
            std::fprintf(stderr, "dorvalen-db: cannot remove %s\n", qPrintable(file));
            return 1;
        }
    }

    QElapsedTimer timer;
    timer.start();
    try {
        DemoData::createFile(file, demo ? std::optional<DemoOptions>(options) : std::nullopt);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "dorvalen-db: %s\n", e.what());
        // A failed creation removes whatever file was left behind, so a rerun does not need
        // --force.
        QFile::remove(file);
        return 1;
    }
    // The elapsed milliseconds are printed as seconds with two decimals, for example 1534 ms as
    // 1.53 s; the persons count appears only with --demo.
    std::printf("Created %s%s in %.2f s\n", qPrintable(file),
                demo ? qPrintable(QStringLiteral(" with %1 demo persons").arg(options.persons)) : "",
                double(timer.elapsed()) / 1000.0);
    return 0;
}

} // namespace

// mid(1) drops the program path. The first remaining argument picks the command, and the rest are
// passed to its handler unchanged. No arguments, or an unknown command, end in the usage text with
// exit 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage("no command");
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        return usage(nullptr);
    if (command == QLatin1String("--version")) {
        std::printf("dorvalen-db %s\n", DORVALEN_VERSION);
        return 0;
    }
    if (command == QLatin1String("create"))
        return create(args);
    if (command == QLatin1String("orphans"))
        return dbToolOrphans(args);
    if (command == QLatin1String("report"))
        return dbToolReport(args);
    if (command == QLatin1String("check"))
        return checkCommand(args);
    if (command == QLatin1String("upgrade"))
        return upgradeCommand(args);
    if (command == QLatin1String("import"))
        return importCommand(args);
    if (command == QLatin1String("mssql-script")) {
        // mssql-script refuses any argument and writes the script to stdout.
        if (!args.isEmpty())
            return usage("mssql-script takes no arguments");
        QTextStream(stdout) << Schema::mssqlScript();
        return 0;
    }
    return usage(qPrintable(QStringLiteral("unknown command '%1'").arg(command)));
}
