/*
 * Runs one statement forward-only, either prepared with its values bound positionally in list
 * order or sent as it stands. A failed prepare or exec becomes a DbError carrying the driver's
 * text.
 */
#include "db/SqlRun.h"

#include "db/DbError.h"

#include <QSqlError>

QSqlQuery RunPrepared(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec())
        throw DbError(q.lastError().text());
    return q;
}

QSqlQuery RunDirect(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
    return q;
}
