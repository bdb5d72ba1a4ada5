/*
 * Builds and runs the SQL that keeps a person's dependent rows in step with the person's ID: the
 * two link tables in kLinkTables and, for carrying and counting, Zaposleni_IDMemorija too.
 * deleteStatements only returns text for the caller to run. carryToNewId and leftoversOf run
 * prepared statements on the given database with the IDs bound as values.
 */
#include "admin/PersonRecords.h"

#include "db/DbError.h"
#include "db/SqlRun.h"
#include "db/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PersonRecords {

namespace {

const QStringList kLinkTables = {QStringLiteral("tblDorvOsobe_Grupe"), QStringLiteral("tblDorvOsobe_Zone")};

int count(QSqlDatabase db, const QString &table, const QString &id)
{
    QSqlQuery q = RunPrepared(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDZaposlenog = ?").arg(table), {id});
    // A query that returns no row counts as 0.
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

QStringList deleteStatements(const QString &id)
{
    QStringList out;
    // Link rows come first and the person row last, matching the run order promised by the header.
    for (const QString &table : kLinkTables)
        out.append(QStringLiteral("DELETE FROM %1 WHERE IDZaposlenog = %2").arg(table, SqlText::quoted(id)));
    out.append(QStringLiteral("DELETE FROM zaposleni where idzaposlenog = %1").arg(SqlText::quoted(id)));
    return out;
}

void carryToNewId(QSqlDatabase db, const QString &oldId, const QString &newId)
{
    // Three tables are updated; where no row holds oldId, nothing changes.
    for (const QString &table : kLinkTables + QStringList{QStringLiteral("Zaposleni_IDMemorija")})
        RunPrepared(db, QStringLiteral("UPDATE %1 SET IDZaposlenog = ? WHERE IDZaposlenog = ?").arg(table), {newId, oldId});
}

Leftovers leftoversOf(QSqlDatabase db, const QString &id)
{
    Leftovers l;
    l.mediaIds = count(db, QStringLiteral("Zaposleni_IDMemorija"), id);
    for (const QString &table : kLinkTables)
        l.links += count(db, table, id);
    return l;
}

QString leftoversQuestion(const QString &id, const Leftovers &leftovers)
{
    return QStringLiteral("ID „%1“ je imala ranija osoba. Uz njega su ostale dodele Media ID-a (%2) i veze sa "
                          "grupama i zonama (%3); nova osoba će ih dobiti i moći će da prolazi kroz ta vrata.\n"
                          "Da li želite da nastavite?")
        .arg(id)
        .arg(leftovers.mediaIds)
        .arg(leftovers.links);
}

} // namespace PersonRecords
