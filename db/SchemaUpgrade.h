#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Versions of the program's objects, and the upgrade of an embedded (SQLite) file.
//
// The upgrade is structural: it compares the file with a schema freshly made from the
// script and makes the file equal to it, so every table, column, index and key the
// script gains later is picked up without a step of its own. Tables of the script that
// the file lacks are created; a table whose definition differs is rebuilt (new table,
// the columns both have copied, old one dropped, new one renamed); indexes and views
// are made again; links that a foreign key of the script rejects are reported and
// removed; the script's version is recorded. Objects the script does not know are kept.
namespace SchemaUpgrade {

// The table holding the version; a database without it is of version 1.
inline const QString VersionTable = QStringLiteral("tblDorvVerzijaSeme");

// The version the script records (the program's current one).
int scriptVersion(const QString &script);
int currentVersion();

// The version of an open SQLite database: its highest recorded version, 1 without the
// table. Throws DbError when the table cannot be read. (SchemaCheck reads SQL Server's.)
int version(QSqlDatabase db);

// What a file lacks or has otherwise than the script, one line per object ("tabela X
// nedostaje", "tabela X: kolona Y nedostaje", ...); empty when it matches.
QStringList sqliteDifferences(QSqlDatabase db, const QString &script);

struct Result
{
    QStringList changes;         // what was done, one line per object
    QStringList removedOrphans;  // the rows removed because a key rejects them
    int fromVersion = 0;
    int toVersion = 0;
};

// Brings an open SQLite database up to the script, in one transaction (foreign keys
// off while tables are rebuilt, checked before the commit). Throws DbError with the
// driver's text and leaves the file as it was when a step fails.
Result upgradeSqlite(QSqlDatabase db, const QString &script);
Result upgradeSqlite(QSqlDatabase db);

// The same for a file: copied to FILE.pre-upgrade first (kept), then upgraded.
Result upgradeSqliteFile(const QString &fileName);

} // namespace SchemaUpgrade
