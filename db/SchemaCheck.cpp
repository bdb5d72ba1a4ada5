/*
 * Checks a database against what the embedded schema requires. For SQL Server,
 * Expected::fromScript builds the script in an in-memory SQLite reference and reads its tables,
 * views, keys and version. catalogStatements turns that into queries, readSqlServer runs them into
 * a lower-cased Catalog, and compare writes each difference as a line of text. SQLite databases
 * are compared by SchemaUpgrade::sqliteDifferences instead, and check appends orphaned links to
 * either list.
 */
#include "db/SchemaCheck.h"

#include "db/DbError.h"
#include "db/OrphanLinks.h"
#include "db/Schema.h"
#include "db/SchemaReference.h"
#include "db/SchemaUpgrade.h"
#include "db/SqlDialect.h"
#include "db/SqlRun.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace SchemaCheck {

namespace {

// Takes the width of a text type from its count in parentheses. "NVARCHAR(100)" and "varchar (30)"
// give 100 and 30, while "INTEGER" gives 0, which compare treats as nothing to check.
int declaredWidth(const QString &type)
{
    static const QRegularExpression text(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = text.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The procedure is the first word after EXEC in the program's controller call; the result is empty
// text when the call holds no EXEC.
QString procedureOfTheProgram()
{
    static const QRegularExpression exec(QStringLiteral("EXEC\\s+(\\w+)"));
    return exec.match(SqlDialect::controllerDataCall()).captured(1);
}

// Formats values as rows of a VALUES clause: {"a", "b"} gives "(N'a'), (N'b')".
QString sqlList(const QStringList &values)
{
    QStringList quoted;
    for (const QString &v : values)
        quoted.append(QStringLiteral("(N'%1')").arg(v));
    return quoted.join(QLatin1String(", "));
}

// Every name lookup in Catalog goes through this lower-casing, on both the stored side and the
// searched side.
QString catalogKey(const QString &name)
{
    return name.toLower();
}

QString collationStatement()
{
    return QStringLiteral("SELECT CONVERT(NVARCHAR(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation'))");
}

// Indexes into the list that catalogStatements returns; the order here must match the order of
// that list.
enum Statement { Columns, PrimaryKeys, ForeignKeys, Procedures, Rights, Collation, HasVersion, Version };

} // namespace

Expected Expected::fromScript(const QString &sqliteScript)
{
    SchemaReference reference(sqliteScript);
    QSqlDatabase db = reference.db();
    Expected e;
    // Objects are read in creation order, and the escaped LIKE leaves out SQLite's own internal
    // tables.
    QSqlQuery objects = RunDirect(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') "
                                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (objects.next()) {
        const QString type = objects.value(0).toString();
        const QString name = objects.value(1).toString();
        QSqlQuery info = RunDirect(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(name));
        // The sixth column of table_info is a column's 1-based position in the primary key, or 0
        // when it is not part of it. The map's values therefore come out in key order: a key
        // declared (B, A) gives [B, A].
        QMap<int, QString> key;
        QList<Column> columns;
        while (info.next()) {
            columns.append({info.value(1).toString(), declaredWidth(info.value(2).toString())});
            if (info.value(5).toInt() > 0)
                key.insert(info.value(5).toInt(), info.value(1).toString());
        }
        // A view contributes only its column names; no widths, keys or foreign keys are checked
        // for it.
        if (type == QLatin1String("view")) {
            QStringList names;
            for (const Column &c : columns)
                names.append(c.name);
            e.views.insert(name, names);
            continue;
        }
        e.tables.insert(name, columns);
        if (!key.isEmpty())
            e.primaryKeys.insert(name, key.values());
        QSqlQuery fks = RunDirect(db, QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(name));
        while (fks.next()) {
            // Only the pair of tables is kept. A foreign key over two columns yields two rows, and
            // two keys to the same parent collapse into one entry.
            const QPair<QString, QString> fk{name, fks.value(2).toString()};
            if (!e.foreignKeys.contains(fk))
                e.foreignKeys.append(fk);
        }
    }
    e.procedures = {procedureOfTheProgram()};
    // The script's version comes from its own version table, read by the same rule as a live
    // SQLite database.
    e.version = SchemaUpgrade::version(db);
    return e;
}

QStringList neededRights(const Expected &expected)
{
    QStringList rights;
    QStringList tables = expected.tables.keys();
    tables.sort(Qt::CaseInsensitive);
    for (const QString &t : tables) {
        // The version table gets SELECT alone, and every other table gets all four data rights.
        // For example, tblA plus the version table give five entries.
        if (t.compare(SchemaUpgrade::VersionTable, Qt::CaseInsensitive) == 0) {
            rights.append(t + QStringLiteral(":SELECT"));
            continue;
        }
        for (const char *perm : {"SELECT", "INSERT", "UPDATE", "DELETE"})
            rights.append(t + QLatin1Char(':') + QLatin1String(perm));
    }
    QStringList views = expected.views.keys();
    views.sort(Qt::CaseInsensitive);
    for (const QString &v : views)
        rights.append(v + QStringLiteral(":SELECT"));
    for (const QString &p : expected.procedures)
        rights.append(p + QStringLiteral(":EXECUTE"));
    return rights;
}

QStringList catalogStatements(const Expected &expected)
{
    QStringList objects, permissions;
    // Objects and permissions are collected once each, in first-seen order. The rights query
    // crosses every object with every permission, so it may ask about pairs that were never
    // needed; compare ignores those.
    for (const QString &right : neededRights(expected)) {
        const QString object = right.section(QLatin1Char(':'), 0, 0);
        const QString permission = right.section(QLatin1Char(':'), 1);
        if (!objects.contains(object))
            objects.append(object);
        if (!permissions.contains(permission))
            permissions.append(permission);
    }
    return {
        QStringLiteral("SELECT c.TABLE_NAME, c.COLUMN_NAME, c.DATA_TYPE, c.CHARACTER_MAXIMUM_LENGTH, t.TABLE_TYPE "
                       "FROM INFORMATION_SCHEMA.COLUMNS AS c JOIN INFORMATION_SCHEMA.TABLES AS t "
                       "ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME WHERE c.TABLE_SCHEMA = N'dbo'"),
        QStringLiteral("SELECT k.TABLE_NAME, k.COLUMN_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS AS tc "
                       "JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS k ON k.CONSTRAINT_SCHEMA = tc.CONSTRAINT_SCHEMA "
                       "AND k.CONSTRAINT_NAME = tc.CONSTRAINT_NAME "
                       "WHERE tc.CONSTRAINT_TYPE = N'PRIMARY KEY' AND tc.TABLE_SCHEMA = N'dbo' ORDER BY k.ORDINAL_POSITION"),
        QStringLiteral("SELECT OBJECT_NAME(parent_object_id), OBJECT_NAME(referenced_object_id) FROM sys.foreign_keys"),
        QStringLiteral("SELECT name FROM sys.procedures"),
        QStringLiteral("SELECT o.Objekat, p.Pravo, HAS_PERMS_BY_NAME(N'dbo.' + o.Objekat, N'OBJECT', p.Pravo) "
                       "FROM (VALUES %1) AS o (Objekat) CROSS JOIN (VALUES %2) AS p (Pravo)")
            .arg(sqlList(objects), sqlList(permissions)),
        collationStatement(),
        QStringLiteral("SELECT CASE WHEN OBJECT_ID(N'dbo.%1', N'U') IS NULL THEN 0 ELSE 1 END").arg(SchemaUpgrade::VersionTable),
        QStringLiteral("SELECT MAX(Verzija) FROM dbo.%1").arg(SchemaUpgrade::VersionTable),
    };
}

Catalog readSqlServer(QSqlDatabase db, const Expected &expected)
{
    const QStringList statements = catalogStatements(expected);
    Catalog c;
    // CHARACTER_MAXIMUM_LENGTH is null for non-text columns and is read as 0. The value -1, which
    // SQL Server uses for max, is kept as it is.
    QSqlQuery q = RunDirect(db, statements[Columns]);
    while (q.next()) {
        const QString object = catalogKey(q.value(0).toString());
        const QString column = catalogKey(q.value(1).toString());
        if (q.value(4).toString() == QLatin1String("VIEW"))
            c.views[object].insert(column);
        else
            c.tables[object].insert(column, {q.value(2).toString().toLower(), q.value(3).isNull() ? 0 : q.value(3).toInt()});
    }
    q = RunDirect(db, statements[PrimaryKeys]);
    while (q.next())
        c.primaryKeys[catalogKey(q.value(0).toString())].append(catalogKey(q.value(1).toString()));
    q = RunDirect(db, statements[ForeignKeys]);
    while (q.next())
        c.foreignKeys.insert(catalogKey(q.value(0).toString() + QLatin1Char('>') + q.value(1).toString()));
    q = RunDirect(db, statements[Procedures]);
    while (q.next())
        c.procedures.insert(catalogKey(q.value(0).toString()));
    q = RunDirect(db, statements[Rights]);
    while (q.next())
        if (q.value(2).toInt() == 1)
            c.rights.insert(catalogKey(q.value(0).toString()) + QLatin1Char(':') + q.value(1).toString().toUpper());
    q = RunDirect(db, statements[Collation]);
    if (q.next())
        c.collation = q.value(0).toString();
    q = RunDirect(db, statements[HasVersion]);
    // A database with no version table, or with an empty one, counts as version 1, the same rule
    // versionOf uses for SQLite.
    c.version = 1;
    if (q.next() && q.value(0).toInt() == 1) {
        q = RunDirect(db, statements[Version]);
        if (q.next() && !q.value(0).isNull())
            c.version = q.value(0).toInt();
    }
    return c;
}

QStringList compare(const Expected &expected, const Catalog &catalog)
{
    QStringList out;
    QStringList tables = expected.tables.keys();
    tables.sort(Qt::CaseInsensitive);
    for (const QString &table : tables) {
        const auto have = catalog.tables.constFind(catalogKey(table));
        if (have == catalog.tables.cend()) {
            out.append(QStringLiteral("nedostaje tabela %1").arg(table));
            continue;
        }
        for (const Expected::Column &column : expected.tables.value(table)) {
            const auto c = have->constFind(catalogKey(column.name));
            if (c == have->cend()) {
                out.append(QStringLiteral("tabela %1: nedostaje kolona %2").arg(table, column.name));
                continue;
            }
            // A width of zero on either side skips the check, and so does -1 (max). Expected 50
            // against a column of 30 gives a line; against max or 0 it gives none.
            if (column.width > 0 && c->width > 0 && c->width < column.width)
                out.append(QStringLiteral("tabela %1: kolona %2 prima %3 znakova, program upisuje do %4")
                               .arg(table, column.name).arg(c->width).arg(column.width));
            // The program's own names need wide text; the attendance system's tables are its own affair.
            if (column.width > 0 && table.startsWith(QLatin1String("tblDorv"))
                && (c->type == QLatin1String("varchar") || c->type == QLatin1String("char")))
                out.append(QStringLiteral("tabela %1: kolona %2 je %3, a treba nvarchar (slova č, ć, đ, š, ž)")
                               .arg(table, column.name, c->type));
        }
        QStringList key;
        for (const QString &k : expected.primaryKeys.value(table))
            key.append(catalogKey(k));
        QStringList haveKey = catalog.primaryKeys.value(catalogKey(table));
        // Keys are compared as sorted sets of lower-case names, and a difference is reported only
        // when the script declares a key.
        std::sort(key.begin(), key.end());
        std::sort(haveKey.begin(), haveKey.end());
        if (key != haveKey && !key.isEmpty())
            out.append(QStringLiteral("tabela %1: primarni ključ nije (%2)")
                           .arg(table, expected.primaryKeys.value(table).join(QLatin1String(", "))));
    }
    for (const auto &[table, parent] : expected.foreignKeys)
        if (!catalog.foreignKeys.contains(catalogKey(table + QLatin1Char('>') + parent)))
            out.append(QStringLiteral("tabela %1: nedostaje strani ključ prema %2").arg(table, parent));
    QStringList views = expected.views.keys();
    views.sort(Qt::CaseInsensitive);
    for (const QString &view : views) {
        const auto have = catalog.views.constFind(catalogKey(view));
        if (have == catalog.views.cend()) {
            out.append(QStringLiteral("nedostaje pogled %1").arg(view));
            continue;
        }
        for (const QString &column : expected.views.value(view))
            if (!have->contains(catalogKey(column)))
                out.append(QStringLiteral("pogled %1: nedostaje kolona %2").arg(view, column));
    }
    for (const QString &procedure : expected.procedures)
        if (!catalog.procedures.contains(catalogKey(procedure)))
            out.append(QStringLiteral("nedostaje procedura %1").arg(procedure));
    QMap<QString, QStringList> missingRights;
    QStringList order;
    // Missing rights are grouped per object, with objects in the order of their first missing
    // right. A table lacking INSERT and DELETE therefore gives one line naming both.
    for (const QString &right : neededRights(expected)) {
        const QString object = right.section(QLatin1Char(':'), 0, 0);
        const QString permission = right.section(QLatin1Char(':'), 1);
        if (!catalog.rights.contains(catalogKey(object) + QLatin1Char(':') + permission)) {
            if (!missingRights.contains(object))
                order.append(object);
            missingRights[object].append(permission);
        }
    }
    for (const QString &object : order)
        out.append(QStringLiteral("korisnik nema pravo %1 nad %2").arg(missingRights.value(object).join(QLatin1String(", ")), object));
    if (isCaseSensitive(catalog.collation))
        out.append(QStringLiteral("baza razlikuje velika i mala slova (collation %1)").arg(catalog.collation));
    // A version difference is reported in both directions, each with its own wording.
    if (catalog.version < expected.version)
        out.append(QStringLiteral("verzija šeme je %1, program koristi %2").arg(catalog.version).arg(expected.version));
    else if (catalog.version > expected.version)
        out.append(QStringLiteral("baza je novije verzije šeme (%1) od programa (%2)").arg(catalog.version).arg(expected.version));
    return out;
}

bool isCaseSensitive(const QString &collation)
{
    // "Latin1_General_CS_AS" matches through _CS_ and "Latin1_General_BIN2" through the suffix,
    // while "Serbian_Latin_100_CI_AS" gives false.
    return collation.contains(QLatin1String("_CS_"), Qt::CaseInsensitive)
        || collation.endsWith(QLatin1String("_CS"), Qt::CaseInsensitive)
        || collation.endsWith(QLatin1String("_BIN"), Qt::CaseInsensitive)
        || collation.endsWith(QLatin1String("_BIN2"), Qt::CaseInsensitive);
}

QString collationWarning(QSqlDatabase db)
{
    if (SqlDialect::of(db).kind() == SqlDialect::Sqlite)
        return {};
    QSqlQuery q(db);
    // A failed or empty query gives no warning rather than an error.
    if (!q.exec(collationStatement()) || !q.next())
        return {};
    const QString collation = q.value(0).toString();
    if (!isCaseSensitive(collation))
        return {};
    return QStringLiteral("Baza podataka razlikuje velika i mala slova u tekstu (collation %1).\n\n"
                          "Program podrazumeva bazu koja ih ne razlikuje: bez toga pretraga, povezivanje "
                          "i upis podataka mogu da ne rade ili da javljaju nejasne greške. Administrator baze "
                          "treba da postavi collation koji ne razlikuje velika i mala slova (na primer "
                          "Serbian_Latin_100_CI_AS).")
        .arg(collation);
}

QStringList check(QSqlDatabase db)
{
    QStringList out;
    // SQLite is compared object by object against the script, and SQL Server through the catalog
    // queries.
    if (SqlDialect::of(db).kind() == SqlDialect::Sqlite) {
        out = SchemaUpgrade::sqliteDifferences(db, Schema::sqliteScript());
    } else {
        const Expected expected = Expected::fromScript(Schema::sqliteScript());
        out = compare(expected, readSqlServer(db, expected));
    }
    // Orphans can only be counted where every table of a relation is there.
    try {
        out.append(OrphanLinks::list(db));
    } catch (const DbError &e) {
        if (out.isEmpty())
            throw;
    }
    return out;
}

} // namespace SchemaCheck
