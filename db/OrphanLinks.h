#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Links of the program's own tables whose other end does not exist (a person, group,
// zone, access point, controller or contact deleted while links to it stayed).
namespace OrphanLinks {

struct Relation
{
    QString table;
    QString column;
    QString parentTable;
    QString parentColumn;
};

const QList<Relation> &relations();

// The statement counting the rows of one relation that point at nothing; the same text
// serves SQL Server and SQLite.
QString countStatement(const Relation &relation);

// One line per relation with orphans: "tblDorvOsobe_Zone.IDZone: redova bez para u
// tblDorvZone: 2". Throws DbError when a statement fails.
QStringList list(QSqlDatabase db);

} // namespace OrphanLinks
