/*
 * Finds and deletes rows of link tables whose reference column holds a value that has no matching
 * row in the parent table. Each rule produces one condition text, and both the SELECT of find and
 * the DELETE of remove use it, so the rows listed are exactly the rows removed. find runs one
 * query per rule and formats each orphan with its key. list reduces that to a count per rule.
 * remove runs every rule's delete in rule order inside one transaction and adds up the rows
 * affected.
 */
#include "db/OrphanLinks.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/SqlRun.h"

#include <QSqlError>
#include <QSqlQuery>

namespace OrphanLinks {

namespace {

// A NULL reference does not count as an orphan. For the rule (tblDorvGrupe_Zone, ID, IDZone,
// tblDorvZone, IDZone) the condition is "IDZone IS NOT NULL AND NOT EXISTS (SELECT 1 FROM
// tblDorvZone p WHERE p.IDZone = tblDorvGrupe_Zone.IDZone)".
QString orphanCondition(const Rule &r)
{
    return QStringLiteral("%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 p WHERE p.%3 = %4.%1)")
        .arg(r.column, r.parentTable, r.parentColumn, r.table);
}

} // namespace

const std::vector<Rule> &rules()
{
    // The entries give table, keyColumn, column, parentTable and parentColumn in that order. The
    // contact rule comes before the contact-to-access-point rule, so a link orphaned by removing
    // its contact earlier in the same run is also removed.
    static const std::vector<Rule> all = {
        {"tblDorvKontakti", "IDKontakta", "idkontrolera", "tblDorvKontroleri", "IDKontrolera"},
        {"tblDorvKontaktiKontrolera_TackePristupa", "IDKontakta", "IDKontakta", "tblDorvKontakti", "IDKontakta"},
        {"tblDorvKontaktiKontrolera_TackePristupa", "IDKontakta", "IDTackePristupa", "tblDorvTackePristupa", "IDTackePristupa"},
        {"tblDorvZone_TackePristupa", "id", "IDZone", "tblDorvZone", "IDZone"},
        {"tblDorvZone_TackePristupa", "id", "IDTackePristupa", "tblDorvTackePristupa", "IDTackePristupa"},
        {"tblDorvGrupe_Zone", "ID", "IDGrupe", "tblDorvGrupe", "IDGrupe"},
        {"tblDorvGrupe_Zone", "ID", "IDZone", "tblDorvZone", "IDZone"},
        {"tblDorvOsobe_Grupe", "ID", "IDGrupe", "tblDorvGrupe", "IDGrupe"},
        {"tblDorvOsobe_Grupe", "ID", "IDZaposlenog", "Zaposleni", "IDZaposlenog"},
        {"tblDorvOsobe_Zone", "ID", "IDZone", "tblDorvZone", "IDZone"},
        {"tblDorvOsobe_Zone", "ID", "IDZaposlenog", "Zaposleni", "IDZaposlenog"},
    };
    return all;
}

QString findStatement(const Rule &r)
{
    return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %1")
        .arg(r.keyColumn, r.column, r.table, orphanCondition(r));
}

QString removeStatement(const Rule &r)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(r.table, orphanCondition(r));
}

std::vector<Found> find(QSqlDatabase db)
{
    std::vector<Found> out;
    for (const Rule &r : rules()) {
        QSqlQuery q = RunDirect(db, findStatement(r));
        Found found{r, {}};
        // All rows are read before the error check, because a fetch error only shows up as next()
        // returning false.
        while (q.next())
            found.rows.append(QStringLiteral("%1 = %2: %3 = '%4'")
                                  .arg(r.keyColumn, q.value(0).toString(), r.column, q.value(1).toString()));
        if (q.lastError().isValid())
            throw DbError(q.lastError().text());
        out.push_back(found);
    }
    return out;
}

QStringList list(QSqlDatabase db)
{
    QStringList out;
    for (const Found &found : find(db)) {
        if (!found.rows.isEmpty())
            out.append(QStringLiteral("%1.%2: redova bez para u %3: %4")
                           .arg(found.rule.table, found.rule.column, found.rule.parentTable)
                           .arg(found.rows.size()));
    }
    return out;
}

int remove(QSqlDatabase db)
{
    int removed = 0;
    inTransaction(db, [&] {
        for (const Rule &r : rules()) {
            QSqlQuery q = RunDirect(db, removeStatement(r));
            removed += q.numRowsAffected();
        }
    });
    return removed;
}

} // namespace OrphanLinks
