/*
 * Compares and upgrades SQLite databases against a schema script built into an in-memory
 * SchemaReference. Objects are read from sqlite_master and matched by type and case-insensitive
 * name; tables are compared by the text after their name and everything else by its whole text.
 * upgradeSqlite switches foreign keys off and runs upgradeInTransaction in one transaction. That
 * step sets aside views and unknown objects, creates or rebuilds tables with their data copied,
 * recreates indexes, triggers and views, deletes orphaned rows and records the target version.
 * upgradeSqliteFile wraps all this with a backup copy and a connection of its own.
 */
#include "db/SchemaUpgrade.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/SchemaReference.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace SchemaUpgrade {

namespace {

// One row of sqlite_master; table is tbl_name, the table an index or trigger belongs to.
struct Object
{
    QString type; // table, index, view, trigger
    QString name;
    QString table;
    QString sql;
};

// Every failure throws DbError carrying the driver's text and the statement.
QSqlQuery run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError().text() + QLatin1String("\n") + sql);
    return q;
}

QString quotedName(const QString &name)
{
    // Double quotes inside the name are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// SQLite's own objects (sequences, automatic indexes) are not part of the definition.
QList<Object> objects(QSqlDatabase db)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                         "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND sql IS NOT NULL "
                                         "ORDER BY rowid"));
    QList<Object> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

const Object *find(const QList<Object> &list, const QString &type, const QString &name)
{
    for (const Object &o : list)
        if (o.type == type && o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// A table is defined by what follows its name: a rename rewrites the name (quoted) but
// nothing else. Other objects by their whole text.
QString definition(const Object &o)
{
    // simplified() collapses whitespace, so two texts that differ only in spacing or line breaks
    // count as the same.
    const QString sql = o.type == QLatin1String("table") ? o.sql.mid(o.sql.indexOf(QLatin1Char('('))) : o.sql;
    return sql.simplified();
}

struct Column
{
    QString name;
    QString type;
    bool notNull;
    int key;
};

QList<Column> columns(QSqlDatabase db, const QString &table)
{
    QSqlQuery q = run(db, QStringLiteral("PRAGMA table_info(%1)").arg(quotedName(table)));
    QList<Column> out;
    while (q.next())
        out.append({q.value(1).toString(), q.value(2).toString(), q.value(3).toBool(), q.value(5).toInt()});
    return out;
}

const Column *findColumn(const QList<Column> &list, const QString &name)
{
    for (const Column &c : list)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString kindName(const QString &type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("tabela");
    if (type == QLatin1String("view"))
        return QStringLiteral("pogled");
    if (type == QLatin1String("index"))
        return QStringLiteral("indeks");
    return QStringLiteral("okidač");
}

int versionOf(QSqlDatabase db)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                              .arg(VersionTable));
    // A missing version table, or one with no rows, means version 1.
    if (!q.next() || q.value(0).toInt() == 0)
        return 1;
    q = run(db, QStringLiteral("SELECT MAX(Verzija) FROM %1").arg(VersionTable));
    return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 1;
}

QString describeRow(QSqlDatabase db, const QString &table, qlonglong rowid)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT * FROM %1 WHERE rowid = %2").arg(quotedName(table)).arg(rowid));
    QStringList fields;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            if (r.value(i).metaType().id() != QMetaType::QByteArray)
                fields.append(r.fieldName(i) + QLatin1Char('=') + r.value(i).toString());
    }
    return fields.join(QLatin1String(", "));
}

// Removing a row may leave rows that pointed at it without their end, so the check runs
// until nothing is left (bounded: each round removes at least one row).
QStringList removeOrphans(QSqlDatabase db)
{
    QStringList removed;
    for (;;) {
        QSqlQuery q = run(db, QStringLiteral("PRAGMA foreign_key_check"));
        QList<std::tuple<QString, qlonglong, QString>> rows;
        while (q.next()) {
            // A WITHOUT ROWID table reports no rowid, so its rows cannot be named or deleted here,
            // and the upgrade stops.
            if (q.value(1).isNull())
                throw DbError(QStringLiteral("Tabela %1 bez rowid ima veze bez kraja.").arg(q.value(0).toString()));
            rows.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()});
        }
        if (rows.isEmpty())
            return removed;
        for (const auto &[table, rowid, parent] : rows) {
            const QString row = describeRow(db, table, rowid);
            if (row.isEmpty())
                continue; // already removed in this round through another key
            removed.append(QStringLiteral("%1 (%2): nema mu para u %3").arg(table, row, parent));
            run(db, QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(quotedName(table)).arg(rowid));
        }
    }
}

void rebuildTable(QSqlDatabase db, QSqlDatabase reference, const Object &target)
{
    // The new table is built under a temporary name, and any existing table of that name is
    // dropped first.
    const QString temp = QStringLiteral("dorv_nova_") + target.name;
    run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quotedName(temp)));
    run(db, QStringLiteral("CREATE TABLE %1 %2").arg(quotedName(temp), target.sql.mid(target.sql.indexOf(QLatin1Char('(')))));
    const QList<Column> old = columns(db, target.name);
    QStringList common;
    // Columns are copied only where both the script and the old table have them, in the script's
    // order. Columns new to the script take their defaults, and columns the script no longer has
    // are lost with their data.
    for (const Column &c : columns(reference, target.name))
        if (findColumn(old, c.name))
            common.append(quotedName(c.name));
    const QString list = common.join(QLatin1String(", "));
    run(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quotedName(temp), list, quotedName(target.name)));
    // Dropping and then renaming puts the copy under the original name.
    run(db, QStringLiteral("DROP TABLE %1").arg(quotedName(target.name)));
    run(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quotedName(temp), quotedName(target.name)));
}

Result upgradeInTransaction(QSqlDatabase db, QSqlDatabase reference, int targetVersion)
{
    Result result;
    // The starting version is read before any change, so a database without a version table
    // reports 1.
    result.fromVersion = versionOf(db);
    result.toVersion = targetVersion;
    const QList<Object> wanted = objects(reference);
    const QList<Object> found = objects(db);

    // Views go first and come back last: a view over a table being rebuilt would stop
    // the rename. Indexes and triggers the script does not know are kept the same way.
    QList<Object> keep;
    for (const Object &o : found) {
        // Every view is dropped, but only views the script does not define are kept for recreation
        // from their own text. The script's views are created anew later.
        if (o.type == QLatin1String("view")) {
            run(db, QStringLiteral("DROP VIEW %1").arg(quotedName(o.name)));
            if (!find(wanted, o.type, o.name))
                keep.append(o);
        } else if (o.type != QLatin1String("table") && !find(wanted, o.type, o.name)) {
            keep.append(o);
        }
    }
    for (const Object &w : wanted) {
        if (w.type != QLatin1String("table"))
            continue;
        const Object *have = find(found, w.type, w.name);
        if (!have) {
            run(db, w.sql);
            result.changes.append(QStringLiteral("tabela %1 napravljena").arg(w.name));
        } else if (definition(*have) != definition(w)) {
            rebuildTable(db, reference, w);
            result.changes.append(QStringLiteral("tabela %1 prepravljena, podaci preneti").arg(w.name));
        }
    }
    // Indexes and triggers as the script has them (a rebuilt table lost its own).
    const QList<Object> now = objects(db);
    for (const Object &w : wanted) {
        if (w.type == QLatin1String("table") || w.type == QLatin1String("view"))
            continue;
        const Object *have = find(now, w.type, w.name);
        // An index or trigger identical to the script's is left alone; one that differs is dropped
        // and created again.
        if (have && definition(*have) == definition(w))
            continue;
        if (have)
            run(db, QStringLiteral("DROP %1 %2").arg(w.type.toUpper(), quotedName(w.name)));
        run(db, w.sql);
        result.changes.append(QStringLiteral("%1 %2 napravljen").arg(kindName(w.type), w.name));
    }
    for (const Object &w : wanted)
        if (w.type == QLatin1String("view"))
            run(db, w.sql);
    // Kept objects whose name now exists are skipped. One that fails to run is reported among the
    // changes instead of stopping the upgrade.
    const QList<Object> afterRebuild = objects(db);
    for (const Object &o : keep) {
        if (find(afterRebuild, o.type, o.name))
            continue;
        QSqlQuery q(db);
        if (!q.exec(o.sql))
            result.changes.append(QStringLiteral("%1 %2 (nije deo programa) nije mogao biti vraćen: %3")
                                      .arg(kindName(o.type), o.name, q.lastError().text()));
    }
    // Orphans are removed after all rebuilds, because foreign keys were off while data was copied,
    // and before the version row is written.
    result.removedOrphans = removeOrphans(db);
    // The version row is added only when it is missing, so repeating the upgrade at the same
    // version leaves a single row.
    run(db, QStringLiteral("INSERT INTO %1 (Verzija, Primenjena) SELECT %2, datetime('now') "
                           "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE Verzija = %2)")
                .arg(VersionTable)
                .arg(targetVersion));
    return result;
}

} // namespace

int scriptVersion(const QString &script)
{
    SchemaReference reference(script);
    return versionOf(reference.db());
}

int currentVersion()
{
    // The script is built once, on the first call, and its version is kept for the rest of the
    // program's run.
    static const int version = scriptVersion(Schema::sqliteScript());
    return version;
}

int version(QSqlDatabase db)
{
    return versionOf(db);
}

QStringList sqliteDifferences(QSqlDatabase db, const QString &script)
{
    SchemaReference reference(script);
    const QList<Object> wanted = objects(reference.db());
    const QList<Object> found = objects(db);
    QStringList out;
    for (const Object &w : wanted) {
        const Object *have = find(found, w.type, w.name);
        if (!have) {
            out.append(QStringLiteral("nedostaje %1 %2").arg(kindName(w.type), w.name));
            continue;
        }
        if (definition(*have) == definition(w))
            continue;
        // Objects other than tables are only reported as different; tables get a column-by-column
        // account.
        if (w.type != QLatin1String("table")) {
            out.append(QStringLiteral("%1 %2 je drugačiji nego u programu").arg(kindName(w.type), w.name));
            continue;
        }
        const QList<Column> mine = columns(db, w.name);
        const qsizetype before = out.size();
        for (const Column &c : columns(reference.db(), w.name)) {
            const Column *h = findColumn(mine, c.name);
            if (!h)
                out.append(QStringLiteral("tabela %1: nedostaje kolona %2").arg(w.name, c.name));
            else if (h->type.compare(c.type, Qt::CaseInsensitive) != 0 || h->notNull != c.notNull || h->key != c.key)
                out.append(QStringLiteral("tabela %1: kolona %2 je drugačija (%3 umesto %4)")
                               .arg(w.name, c.name, h->type, c.type));
        }
        // When every column matches, the text difference lies in keys or constraints and is
        // reported as one line.
        if (out.size() == before)
            out.append(QStringLiteral("tabela %1: drugačiji ključevi ili ograničenja").arg(w.name));
    }
    const int have = versionOf(db);
    const int want = versionOf(reference.db());
    if (have != want)
        out.append(QStringLiteral("verzija šeme je %1, program koristi %2").arg(have).arg(want));
    return out;
}

Result upgradeSqlite(QSqlDatabase db, const QString &script)
{
    SchemaReference reference(script);
    const int target = versionOf(reference.db());
    // Foreign keys cannot be switched inside a transaction; while tables are rebuilt
    // they must be off, and the check before the commit stands in for them.
    QSqlQuery pragma = run(db, QStringLiteral("PRAGMA foreign_keys"));
    const bool keysWereOn = pragma.next() && pragma.value(0).toInt() == 1;
    run(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    Result result;
    try {
        ::inTransaction(db, [&] { result = upgradeInTransaction(db, reference.db(), target); });
    } catch (...) {
        if (keysWereOn)
            run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (keysWereOn)
        run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    return result;
}

Result upgradeSqlite(QSqlDatabase db)
{
    return upgradeSqlite(db, Schema::sqliteScript());
}

Result upgradeSqliteFile(const QString &fileName)
{
    if (!QFile::exists(fileName))
        throw DbError(QStringLiteral("Datoteka %1 ne postoji.").arg(fileName));
    const QString backup = fileName + QStringLiteral(".pre-upgrade");
    // Any earlier backup is replaced by a fresh copy of the file as it is now.
    QFile::remove(backup);
    if (!QFile::copy(fileName, backup))
        throw DbError(QStringLiteral("Rezervna kopija %1 nije napravljena.").arg(backup));
    const QString name = QStringLiteral("schema-upgrade-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result result;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fileName);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                result = upgradeSqlite(db);
            } catch (const DbError &e) {
                failure = e.text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw DbError(failure);
    return result;
}

} // namespace SchemaUpgrade
