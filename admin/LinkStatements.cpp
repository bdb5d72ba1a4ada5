/*
 * Builds SQL text for the three link tables (person-group, person-zone and group-zone) and writes
 * new links in a single transaction. Each LinkTable names its table and its two key columns, and
 * says whether it has an access mode. insertLinks numbers the new rows after the table's largest
 * ID, records each one in the audit trail, and then inserts it. All of this goes through the data
 * module's shared statement query.
 */
#include "admin/LinkStatements.h"

#include "db/LinkNumbering.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"

namespace LinkTables {
// Person-group links have no mode, so they are written with a Status column instead.
const LinkTable PersonGroup{QStringLiteral("tblDorvOsobe_Grupe"), QStringLiteral("IDZaposlenog"),
                            QStringLiteral("IDGrupe"), false};
const LinkTable PersonZone{QStringLiteral("tblDorvOsobe_Zone"), QStringLiteral("IDZaposlenog"),
                           QStringLiteral("IDZone"), true};
const LinkTable GroupZone{QStringLiteral("tblDorvGrupe_Zone"), QStringLiteral("IDGrupe"), QStringLiteral("IDZone"),
                          true};
} // namespace LinkTables

QString insertStatement(const LinkTable &link, int id, const LinkKeys &keys, int mode)
{
    // Keys go through SqlText::quoted, while the ID and mode are written as numbers.
    const QString head = QStringLiteral("INSERT INTO %1(ID, %2, %3, ").arg(link.table, link.firstColumn, link.secondColumn);
    const QString values = QStringLiteral("VALUES(%1, %2, %3, ")
                               .arg(QString::number(id), SqlText::quoted(keys.first), SqlText::quoted(keys.second));
    if (link.hasMode)
        return head + QStringLiteral("IDVremenskogintervala, UkljucenIPinKod) ") + values
               + QStringLiteral("1, %1)").arg(mode);
    return head + QStringLiteral("Status) ") + values + QStringLiteral("1)");
}

AuditTrail::Fields auditKey(const LinkTable &link, const LinkKeys &keys)
{
    return {{link.firstColumn, keys.first}, {link.secondColumn, keys.second}};
}

QString modeUpdateStatement(const LinkTable &link, int mode, const QString &holder, const QString &zone)
{
    // The zone column is always IDZone, which fits both mode tables, the only ones built with
    // hasMode.
    return QStringLiteral("UPDATE %1 SET UkljucenIPinKod = %2 WHERE %3 = %4 AND IDZone = %5")
        .arg(link.table, QString::number(mode), link.firstColumn, SqlText::quoted(holder), SqlText::quoted(zone));
}

QString deleteStatement(const LinkTable &link, const QString &masterColumn, const QString &masterKey,
                        const QString &keyColumn, const QString &key)
{
    // The master and key column names are inserted as given, and only the two key values are
    // quoted.
    return QStringLiteral("DELETE FROM %1 WHERE %2 = %3 AND %4=%5")
        .arg(link.table, masterColumn, SqlText::quoted(masterKey), keyColumn, SqlText::quoted(key));
}

void insertLinks(TdmGZ &gz, const LinkTable &link, const QList<LinkKeys> &links, int mode)
{
    NamedQuery &qAction = *gz.qAction;
    try {
        // Reading the largest ID, numbering and every insert all happen inside one call to the
        // connection's transaction.
        gz.connMain->transaction([&] {
            qAction.setText(LinkNumbering::maxIdStatement(link.table));
            qAction.open();
            const QString largest = qAction.asString(QStringLiteral("id"));
            qAction.close();
            // The numbering starts from the largest ID read, and each link takes the next value in
            // order.
            LinkNumbering numbering = LinkNumbering::afterMax(largest);
            for (const LinkKeys &keys : links) {
                const int id = numbering.next();
                AuditTrail::Fields values = {{QStringLiteral("ID"), id}};
                if (link.hasMode)
                    values.append({QStringLiteral("UkljucenIPinKod"), mode});
                // The audit record is written before its insert, inside the same transaction.
                AuditTrail::recordNew(gz.connMain->database(), link.table, auditKey(link, keys), values,
                                      AuditTrail::Action::Link);
                qAction.setText(insertStatement(link, id, keys, mode));
                qAction.execute();
            }
        });
    } catch (...) {
        // The statement query holds one statement at a time: leave it closed.
        qAction.close();
        // The failure is rethrown after the query is closed, so the caller still sees it.
        throw;
    }
}
