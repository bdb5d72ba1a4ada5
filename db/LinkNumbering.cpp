/*
 * Finds the next free integer ID for a table. start runs a MAX query on the table's key column,
 * and afterMax turns the resulting text into the maximum plus one, starting at 1 for an empty
 * table.
 */
#include "db/LinkNumbering.h"
#include "db/StatementTrace.h"

#include "db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>


QString LinkNumbering::maxIdStatement(const QString &table)
{
    // This one table's key column is named in lower case; every other table uses ID.
    const bool lowerKey = table.compare(QLatin1String("tblDorvZone_TackePristupa"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("SELECT Max(%1) AS 'id' FROM %2").arg(lowerKey ? QStringLiteral("id") : QStringLiteral("ID"), table);
}

LinkNumbering LinkNumbering::afterMax(const QString &maxIdText)
{
    // MAX over no rows gives NULL, which is read as empty text, so numbering starts at 1; a
    // maximum of "41" gives 42.
    if (maxIdText.isEmpty())
        return LinkNumbering(1);
    bool ok = false;
    const int max = maxIdText.toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(maxIdText));
    return LinkNumbering(max + 1);
}

LinkNumbering LinkNumbering::start(QSqlDatabase db, const QString &table)
{
    QSqlQuery query(db);
    StatementTrace::record(maxIdStatement(table));
    if (!query.exec(maxIdStatement(table)))
        throw DbError(query.lastError().text());
    const QString text = query.next() ? query.value(QStringLiteral("id")).toString() : QString();
    return afterMax(text);
}
