#pragma once

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Whether a database holds everything the program needs: tables, columns, views, the
// procedure, keys, the rights of the user connected, a collation that compares text
// without regard to case, the current schema version, and no orphaned links. What is
// needed is read from the embedded schema, so an object added to it is checked too.
namespace SchemaCheck {

// What the program needs, from the schema script.
struct Expected
{
    struct Column
    {
        QString name;
        int width = 0; // text columns: the declared number of characters
    };
    QHash<QString, QList<Column>> tables; // by name as written
    QHash<QString, QStringList> views;
    QHash<QString, QStringList> primaryKeys;  // table -> key columns
    QList<QPair<QString, QString>> foreignKeys; // (table, referenced table)
    QStringList procedures;
    int version = 0;

    static Expected fromScript(const QString &sqliteScript);
};

// What a SQL Server database has. Names compared without regard to case.
struct Catalog
{
    struct Column
    {
        QString type; // "nvarchar", "int", ...
        int width = 0; // characters of a text column, -1 for max
    };
    QHash<QString, QHash<QString, Column>> tables; // lower-case table -> lower-case column
    QHash<QString, QSet<QString>> views;
    QHash<QString, QStringList> primaryKeys; // lower-case table -> lower-case columns
    QSet<QString> foreignKeys;               // "table>referenced", lower case
    QSet<QString> procedures;
    QSet<QString> rights; // "object:PERMISSION", object in lower case, that the user holds
    QString collation;
    int version = 0;
};

// The rights the operators' role must hold, "object:PERMISSION".
QStringList neededRights(const Expected &expected);

// The statements that read a Catalog (also what the T-SQL checks parse).
QStringList catalogStatements(const Expected &expected);
Catalog readSqlServer(QSqlDatabase db, const Expected &expected);

// One line per thing missing or otherwise; empty when all is there.
QStringList compare(const Expected &expected, const Catalog &catalog);

// A collation name that compares text with regard to case ("..._CS_...").
bool isCaseSensitive(const QString &collation);
// The operator's warning for a SQL Server database that compares text with regard to
// case; empty text when it does not, or for SQLite. Never throws: a collation that
// cannot be read gives no warning (the queries report their own failures).
QString collationWarning(QSqlDatabase db);

// Everything above for an open database of either kind, orphaned links included.
QStringList check(QSqlDatabase db);

} // namespace SchemaCheck
