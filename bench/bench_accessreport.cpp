// The access report on 20,000 persons: the report of the door that most persons can
// open (targets: under 0.3 s), the same through the window's named query, and the whole
// register saved as CSV the way "dorvalen-db report --all --csv" saves it (under 3 s).
//
//   bench_accessreport [ROUNDS]     the best of ROUNDS runs (3)

#include "base/CsvFile.h"
#include "db/AccessReport.h"
#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/NamedQuery.h"
#include "db/schema/DemoData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using AccessReport::Scope;

namespace {

const int Persons = 20000;

// The best wall-clock time of the rounds, and the processor time of that round: on a
// machine shared with other work the two tell apart what the report costs and what waiting
// for the processor adds.
struct Seconds
{
    double wall = 1e9;
    double cpu = 0;
};

Seconds bestOf(int rounds, const std::function<void()> &work)
{
    Seconds best;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        work();
        const double wall = double(timer.nsecsElapsed()) / 1e9;
        if (wall < best.wall)
            best = {wall, double(std::clock() - cpu) / CLOCKS_PER_SEC};
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, app.arguments().value(1).toInt());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.sqlite"));
    DemoOptions demo;
    demo.persons = Persons;
    std::printf("Making a demo database of %d persons...\n", Persons);
    DemoData::createFile(file, demo);

    DbConnection connection;
    connection.setConnectionString(ConnectionString::forSqliteFile(file));
    connection.open();
    const QSqlDatabase db = connection.database();

    // The door that most persons can open, by the report itself.
    const AccessReport::Table all = AccessReport::read(db, Scope::All);
    const int doorColumn = 0;
    const int personColumn = 2;
    QHash<QString, QSet<QString>> personsOf;
    for (const QStringList &row : all.rows)
        personsOf[row[doorColumn]].insert(row[personColumn]);
    QString door;
    for (auto it = personsOf.cbegin(); it != personsOf.cend(); ++it) {
        if (door.isEmpty() || it.value().size() > personsOf.value(door).size())
            door = it.key();
    }
    std::printf("Door %s: %lld persons\n\n", qPrintable(door), qlonglong(personsOf.value(door).size()));

    qsizetype rows = 0;
    const Seconds module = bestOf(rounds, [&] { rows = AccessReport::read(db, Scope::Door, door).rows.size(); });
    std::printf("%-44s %8.3f s wall %8.3f s cpu  (%lld rows; target < 0.3 s)\n",
                "report of the door (AccessReport::read)", module.wall, module.cpu, qlonglong(rows));

    NamedQuery query(QStringLiteral("qAccessByDoor"), &connection);
    const Seconds named = bestOf(rounds, [&] {
        query.close();
        query.setText(AccessReport::statement(connection.dialect(), Scope::Door));
        query.setParameter(AccessReport::parameter(Scope::Door), door);
        query.open();
    });
    std::printf("%-44s %8.3f s wall %8.3f s cpu  (%d rows)\n", "the same through the window's named query", named.wall,
                named.cpu, query.rowCount());

    const QString csv = dir.filePath(QStringLiteral("all.csv"));
    const Seconds everything = bestOf(rounds, [&] {
        const AccessReport::Table table = AccessReport::read(db, Scope::All);
        rows = table.rows.size();
        if (!CsvFile::write(csv, table.captions, table.rows))
            std::fprintf(stderr, "CSV not written\n");
    });
    std::printf("%-44s %8.3f s wall %8.3f s cpu  (%lld rows; target < 3 s)\n", "--all as CSV (read and write)",
                everything.wall, everything.cpu, qlonglong(rows));
    return 0;
}
