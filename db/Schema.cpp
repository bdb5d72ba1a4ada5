/*
 * Loads the two schema scripts from Qt resources and cuts them into runnable pieces: SQLite
 * statements end at a semicolon outside quotes and -- comments, and SQL Server batches end at
 * lines holding only GO. createSqlite runs the SQLite pieces one after another on one query inside
 * inTransaction, so the first statement that fails throws DbError with the driver's text and the
 * statement itself.
 */
#include "db/Schema.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace Schema {

namespace {

QString resource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("missing resource ") + path);
    return QString::fromUtf8(file.readAll());
}

void exec(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        throw DbError(query.lastError().text() + QLatin1String("\n") + statement);
}

} // namespace

QString sqliteScript()
{
    return resource(QStringLiteral(":/schema/sqlite.sql"));
}

QString mssqlScript()
{
    return resource(QStringLiteral(":/schema/mssql.sql"));
}

// One pass over the characters, where a quote flips inQuote. In "a 'x;y'; b" the first semicolon
// stays inside the statement, giving "a 'x;y'" and "b". A doubled quote flips twice and leaves the
// state as it was.
QStringList sqliteStatements(const QString &script)
{
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!inQuote && c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            // The skipped comment leaves a newline, so the words on either side of it stay apart.
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (!inQuote && c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

QStringList mssqlBatches(const QString &script)
{
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*$"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QStringList batches;
    for (const QString &part : script.split(go)) {
        // A batch made only of comments is no batch.
        QString code = part;
        // Comments are stripped only for the emptiness test; the batch that is kept is the
        // original text.
        code.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        if (!code.trimmed().isEmpty())
            batches.append(part.trimmed());
    }
    return batches;
}

void createSqlite(QSqlDatabase db)
{
    createSqlite(db, sqliteScript());
}

void createSqlite(QSqlDatabase db, const QString &script)
{
    const QStringList statements = sqliteStatements(script);
    ::inTransaction(db, [&] {
        QSqlQuery query(db);
        for (const QString &statement : statements)
            exec(query, statement);
    });
}

} // namespace Schema
