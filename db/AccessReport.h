#pragma once

#include "db/SqlDialect.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// Who can open which door, and why. Built from the same tables with the same rule as the
// access lists written into the controllers: an access point opens its zones; a person
// reaches a zone by a link of his own or through a group; each link's access mode says
// which forms of the person's active media IDs the controllers get (0 the plain one,
// 1 the PIN-bearing one when there is one, 2 both). Only links whose every end exists
// grant anything (person, group, zone, access point), and only at a door that a touch
// contact of an existing controller serves with its first or second table.
//
// One row per grant and media ID: a person who reaches a door both directly and through
// a group has a row for each; a grant without any media ID written (no active key, or a
// PIN mode and no PIN-bearing form) has one row with the written form empty.
namespace AccessReport {

enum class Scope { Door, Person, All };

struct Column
{
    QString field;
    QString caption;

    bool operator==(const Column &) const = default;
};

// The columns each way round shows, in order. Per door the serving controllers stand in
// the heading, per person they are a column.
QList<Column> columns(Scope scope);

// Every field of a row: the statement selects them all whatever the scope.
inline const QString DoorField = QStringLiteral("IDTackePristupa");
inline const QString ServedByField = QStringLiteral("Kontroleri");
inline const QString WrittenField = QStringLiteral("UpisaniIDNo");

// The access mode as the operator chooses it.
QString modeText(int mode);

// The statement for this database, with the parameter of the scope (none for All).
QString statement(const SqlDialect &dialect, Scope scope);
QString parameter(Scope scope);

// The touch contacts that serve each door, as one text per door: "Kapija (1, TK71 2.1):
// kontakt 1 (tabela 1), kontakt 2 (tabela 1)". Doors compare without regard to case.
class ServingContacts
{
public:
    // Throws DbError.
    static ServingContacts read(QSqlDatabase db);

    QString of(const QString &door) const { return m_text.value(door.toLower()); }

private:
    QHash<QString, QString> m_text;
};

// "Naziv (ID)" of a door or "Prezime Ime (ID)" of a person; nothing when there is none
// of that ID. Throws DbError.
std::optional<QString> doorTitle(QSqlDatabase db, const QString &id);
std::optional<QString> personTitle(QSqlDatabase db, const QString &id);

// The report as shown: the scope's captions and, per row, the text of each column.
struct Table
{
    QStringList captions;
    QList<QStringList> rows;
};

// What a report's heading says of the database: the SQLite file, or the database and its
// server; never the password.
QString describeDatabase(const QString &connectionString);

// Reads the report of one door, one person or everything. Throws DbError.
Table read(QSqlDatabase db, Scope scope, const QString &id = QString());

} // namespace AccessReport
