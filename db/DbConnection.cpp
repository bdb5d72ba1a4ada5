/*
 * Manages one named Qt SQL connection and tracks whether a transaction is active on it. The
 * connection is opened from a connection string, either as an SQLite file or as an ODBC source.
 * Each instance registers under its own name, so several can be open side by side.
 * beginTransaction opens on demand, and transaction() wraps work in begin and commit with a
 * rollback on failure, or joins a transaction that is already open. close emits aboutToClose
 * first, so dependants can drop their results before the connection goes.
 */
#include "db/DbConnection.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString uniqueConnectionName()
{
    // Shared by all instances and incremented atomically, giving "connMain-0", "connMain-1" and so
    // on, so no two connections collide in Qt's registry.
    static QAtomicInt counter;
    return QStringLiteral("connMain-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

DbConnection::DbConnection(QObject *parent)
    : QObject(parent), m_name(uniqueConnectionName())
{
    setObjectName(QStringLiteral("connMain"));
}

DbConnection::~DbConnection()
{
    // Closed before its registry entry is removed by name.
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void DbConnection::setConnectionString(const QString &connectionString)
{
    close();
    m_connectionString = connectionString;
}

void DbConnection::open()
{
    if (isOpen())
        return;
    const ConnectionSettings s = ConnectionString::parse(m_connectionString);
    // Drops any earlier registration under this name, so addDatabase below starts fresh with the
    // current string.
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db;
    if (s.kind == ConnectionSettings::Sqlite) {
        // SQLite would silently create an empty file at a mistyped path.
        if (!QFileInfo(s.fileName).isFile())
            throw DbError(QStringLiteral("unable to open database file: %1").arg(s.fileName));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(s.fileName);
    } else {
        const OdbcPlatform platform = OdbcPlatform::current();
        // On Unix the parsed settings pass through withInstancePort with the browser port before
        // the ODBC string is built; elsewhere they are used as parsed.
        const ConnectionSettings target =
            platform.os == OdbcPlatform::Unix ? ConnectionString::withInstancePort(s, s_browserPort) : s;
        const QString odbc = ConnectionString::odbc(target, platform);
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(odbc);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(LoginTimeoutSeconds));
    }
    // A missing driver gives an invalid database, which is reported here rather than as a vaguer
    // open failure.
    if (!db.isValid())
        throw DbError(QStringLiteral("The database driver is not available: %1").arg(db.driverName()));
    if (!db.open())
        throw DbError(db.lastError().text());
    // SQLite leaves foreign keys off on every new connection; the links' rules need them.
    if (s.kind == ConnectionSettings::Sqlite) {
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
            const QString failure = pragma.lastError().text();
            // Closed before throwing, so a failed setup does not leave the connection open without
            // foreign keys.
            db.close();
            throw DbError(failure);
        }
    }
}

void DbConnection::close()
{
    // A connection that was never opened or is already removed has nothing to close and sends no
    // signal.
    if (!QSqlDatabase::contains(m_name))
        return;
    // Emitted before anything closes, so listeners such as queries can clear their rows while the
    // connection still stands.
    emit aboutToClose();
    QSqlDatabase db = database();
    // Closing must not fail: a transaction left open is dropped, not reported.
    if (m_inTransaction && db.isOpen())
        db.rollback();
    m_inTransaction = false;
    db.close();
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void DbConnection::beginTransaction()
{
    if (m_inTransaction)
        throw DbError(QStringLiteral("A transaction is already active on this connection."));
    open();
    QSqlDatabase db = database();
    check(db.transaction(), QStringLiteral("begin"));
    m_inTransaction = true;
}

void DbConnection::commit()
{
    if (!m_inTransaction)
        throw DbError(QStringLiteral("No transaction is active."));
    QSqlDatabase db = database();
    // The flag is cleared only after a successful commit, so a failed commit still leaves a
    // transaction for rollback to end.
    check(db.commit(), QStringLiteral("commit"));
    m_inTransaction = false;
}

void DbConnection::rollback()
{
    if (!m_inTransaction)
        return;
    // Cleared before the call, so even a failing rollback leaves no transaction marked active.
    m_inTransaction = false;
    QSqlDatabase db = database();
    check(db.rollback(), QStringLiteral("roll back"));
}

void DbConnection::transaction(const std::function<void()> &work)
{
    // In a nested call, work joins the open transaction, and any throw passes to the outer owner
    // without a rollback here.
    if (m_inTransaction) {
        work();
        return;
    }
    beginTransaction();
    try {
        work();
        commit();
    } catch (const DbError &) {
        rollbackQuietly();
        throw;
    } catch (const std::exception &e) {
        rollbackQuietly();
        // Other standard exceptions are rethrown as DbError carrying their what() text.
        throw DbError(QString::fromStdString(e.what()));
    }
}

void DbConnection::rollbackQuietly()
{
    // The first failure is the one worth reporting; a failing rollback adds nothing.
    try {
        rollback();
    } catch (const DbError &) {
    }
}

void inTransaction(QSqlDatabase db, const std::function<void()> &work)
{
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        work();
    } catch (const DbError &) {
        db.rollback();
        throw;
    } catch (const std::exception &e) {
        db.rollback();
        throw DbError(QString::fromStdString(e.what()));
    }
    // The commit's error text is taken before the rollback, which would replace it.
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        throw DbError(text);
    }
}

QSqlDatabase DbConnection::database() const
{
    // Passing false returns the registered connection without opening it.
    return QSqlDatabase::database(m_name, false);
}

SqlDialect DbConnection::dialect() const
{
    return SqlDialect::of(database());
}

void DbConnection::check(bool ok, const QString &what)
{
    if (!ok)
        throw DbError(QStringLiteral("Cannot %1 the transaction: %2").arg(what, database().lastError().text()));
}
