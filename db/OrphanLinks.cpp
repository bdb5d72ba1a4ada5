#include "db/OrphanLinks.h"

#include "db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace OrphanLinks {

const QList<Relation> &relations()
{
    static const QList<Relation> all = {
        {"tblDorvOsobe_Grupe", "IDZaposlenog", "Zaposleni", "IDZaposlenog"},
        {"tblDorvOsobe_Grupe", "IDGrupe", "tblDorvGrupe", "IDGrupe"},
        {"tblDorvOsobe_Zone", "IDZaposlenog", "Zaposleni", "IDZaposlenog"},
        {"tblDorvOsobe_Zone", "IDZone", "tblDorvZone", "IDZone"},
        {"tblDorvGrupe_Zone", "IDGrupe", "tblDorvGrupe", "IDGrupe"},
        {"tblDorvGrupe_Zone", "IDZone", "tblDorvZone", "IDZone"},
        {"tblDorvZone_TackePristupa", "IDZone", "tblDorvZone", "IDZone"},
        {"tblDorvZone_TackePristupa", "IDTackePristupa", "tblDorvTackePristupa", "IDTackePristupa"},
        {"tblDorvKontakti", "idkontrolera", "tblDorvKontroleri", "IDKontrolera"},
        {"tblDorvKontaktiKontrolera_TackePristupa", "IDKontakta", "tblDorvKontakti", "IDKontakta"},
        {"tblDorvKontaktiKontrolera_TackePristupa", "IDTackePristupa", "tblDorvTackePristupa", "IDTackePristupa"},
    };
    return all;
}

QString countStatement(const Relation &r)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1 c WHERE c.%2 IS NOT NULL AND NOT EXISTS "
                          "(SELECT 1 FROM %3 p WHERE p.%4 = c.%2)")
        .arg(r.table, r.column, r.parentTable, r.parentColumn);
}

QStringList list(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q(db);
    for (const Relation &r : relations()) {
        if (!q.exec(countStatement(r)))
            throw DbError(q.lastError().text());
        const int count = q.next() ? q.value(0).toInt() : 0;
        if (count > 0)
            out.append(QStringLiteral("%1.%2: redova bez para u %3: %4").arg(r.table, r.column, r.parentTable).arg(count));
    }
    return out;
}

} // namespace OrphanLinks
