#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// One statement run forward-only; a failure throws DbError with the driver's text.

// Prepared, its values bound in order.
QSqlQuery RunPrepared(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
// Sent as it stands, for statements without values (catalogue and checking queries).
QSqlQuery RunDirect(QSqlDatabase db, const QString &sql);
