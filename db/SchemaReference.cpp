/*
 * Builds an in-memory SQLite database from a script under a connection name made unique by a UUID.
 * The connection is removed when the object is destroyed or when the script fails.
 */
#include "db/SchemaReference.h"

#include "db/DbError.h"
#include "db/Schema.h"

#include <QSqlError>
#include <QUuid>

SchemaReference::SchemaReference(const QString &script)
    : m_name(QStringLiteral("schema-reference-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    try {
        if (!db.open())
            throw DbError(db.lastError().text());
        Schema::createSqlite(db, script);
    } catch (...) {
        // Drops the local handle before the connection is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

SchemaReference::~SchemaReference()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}
