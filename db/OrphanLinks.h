#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// Links of the program's own tables whose other end no longer exists: left by deletes
// made before the foreign keys, or by the attendance system deleting a person. The
// access lists already ignore them; these functions show and remove them.
namespace OrphanLinks {

// One end of a link: rows of `table` whose `column` names no row of `parentTable`.
struct Rule
{
    QString table;
    QString keyColumn;
    QString column;
    QString parentTable;
    QString parentColumn;
};

// In the order removal must run: a contact before the access-point links it carries.
const std::vector<Rule> &rules();

struct Found
{
    Rule rule;
    // One line per orphaned row: its key and the value that names nothing.
    QStringList rows;
};

// The statements that find and remove one rule's orphans; the same text serves SQL Server
// and SQLite.
QString findStatement(const Rule &rule);
QString removeStatement(const Rule &rule);

// Every rule with its orphaned rows (an empty list where there are none). Throws DbError.
std::vector<Found> find(QSqlDatabase db);

// One line per rule with orphans, for a database check: "tblDorvOsobe_Zone.IDZone: redova
// bez para u tblDorvZone: 2". Throws DbError.
QStringList list(QSqlDatabase db);

// Removes every orphaned row in one transaction and returns how many went; on a failure
// everything stays as it was and DbError is thrown.
int remove(QSqlDatabase db);

} // namespace OrphanLinks
