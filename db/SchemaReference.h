#pragma once

#include <QSqlDatabase>
#include <QString>

// The schema of a script in an SQLite database of its own, in memory: what the upgrade
// and the check compare a database with.
class SchemaReference
{
public:
    // Throws DbError when the script does not run.
    explicit SchemaReference(const QString &script);
    ~SchemaReference();
    SchemaReference(const SchemaReference &) = delete;
    SchemaReference &operator=(const SchemaReference &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};
