/*
 * Maps a browser view and its detail tab to the link table whose rows the user is removing, and
 * removes them. Each Rule names the link, which column holds the master key (the focused record)
 * and which holds the selected rows' keys. It also carries the confirmation question, the queries
 * to re-read and the error text. ruleFor finds the rule for a view and tab. removeLinks writes an
 * audit record and a DELETE for each selected row inside one transaction.
 */
#include "admin/Unassignment.h"

#include "admin/LinkStatements.h"
#include "db/NamedQuery.h"
#include "db/uDMGZ.h"

namespace Unassignment {

namespace {

using BrowserStates::View;

const QString kPersonKey = QStringLiteral("IDZaposlenog");
const QString kGroupKey = QStringLiteral("IDGrupe");
const QString kZoneKey = QStringLiteral("IDZone");
const QString kError = QStringLiteral("Greška u unosu, podaci nisu dodati u bazu.");

const QList<Rule> &rules()
{
    // Five rules, one per view and tab. Only the Zones rule sets markedRowsAreGroups, because its
    // tab lists persons and groups together. The group-zone rule re-reads two queries.
    static const QList<Rule> list = {
        {View::Persons, QStringLiteral("Grupe"),
         QStringLiteral("Jeste li sigurni da želite da osoba %1 bude uklonjena iz odabranih grupa?"),
         {&LinkTables::PersonGroup, kPersonKey, kGroupKey}, false, {QStringLiteral("qPersonsGroups")}, kError},
        {View::Persons, QStringLiteral("Zone"),
         QStringLiteral("Jeste li sigurni da želite da osoba %1 bude uklonjena iz odabranih zona?"),
         {&LinkTables::PersonZone, kPersonKey, kZoneKey}, false, {QStringLiteral("qPersonsZones")}, kError},
        {View::Groups, QStringLiteral("Osobe"),
         QStringLiteral("Jeste li sigurni da želite da uklonite odabrane osobe iz grupe %1?"),
         {&LinkTables::PersonGroup, kGroupKey, kPersonKey}, false, {QStringLiteral("qGroupsPersons")}, kError},
        {View::Groups, QStringLiteral("Zone"),
         QStringLiteral("Jeste li sigurni da želite da uklonite grupu %1 iz odabranih zona?"),
         {&LinkTables::GroupZone, kGroupKey, kZoneKey}, false,
         {QStringLiteral("qGroupsZones"), QStringLiteral("qGroupsPersons")}, kError},
        {View::Zones, QStringLiteral("Osobe i grupe"),
         QStringLiteral("Jeste li sigurni da želite da uklonite odabrane osobe/grupe iz zone %1?"),
         {&LinkTables::PersonZone, kZoneKey, kPersonKey}, true, {QStringLiteral("qZonesPG")},
         QStringLiteral("Greska u unosu, podaci nisu dodati u bazu.")},
    };
    return list;
}

} // namespace

// Tabs are matched by exact caption; a view and tab with no rule give nullptr.
const Rule *ruleFor(View view, const QString &tab)
{
    for (const Rule &rule : rules()) {
        if (rule.view == view && rule.tab == tab)
            return &rule;
    }
    return nullptr;
}

namespace {

// Only the link of the row's own kind goes: a person and a group may share an ID.
RowLink linkOf(const Rule &rule, const SelectedRow &row)
{
    // For example, in the Zones rule a row marked "." with key G deletes from the group-zone table
    // where IDZone is the master and IDGrupe is G; any other row deletes from the person-zone
    // table.
    if (rule.markedRowsAreGroups && row.marker == QLatin1String("."))
        return {&LinkTables::GroupZone, rule.rows.masterColumn, kGroupKey};
    return rule.rows;
}

} // namespace

QString deleteStatementFor(const Rule &rule, const QString &masterKey, const SelectedRow &row)
{
    const RowLink link = linkOf(rule, row);
    return deleteStatement(*link.table, link.masterColumn, masterKey, link.keyColumn, row.key);
}

void removeLinks(TdmGZ &gz, const Rule &rule, const QString &masterKey, const QList<SelectedRow> &rows)
{
    NamedQuery &qAction = *gz.qAction;
    gz.connMain->transaction([&] {
        for (const SelectedRow &row : rows) {
            const RowLink link = linkOf(rule, row);
            // auditKey takes the keys in the table's column order, so when the master column is
            // not the table's first column, the row key goes first.
            const bool masterFirst = link.masterColumn == link.table->firstColumn;
            AuditTrail::recordDeletion(gz.connMain->database(), link.table->table,
                                       auditKey(*link.table, masterFirst ? LinkKeys{masterKey, row.key}
                                                                         : LinkKeys{row.key, masterKey}),
                                       AuditTrail::Action::Unlink);
            // Each row's DELETE runs right after its own audit record and before the next row's.
            qAction.setText(deleteStatementFor(rule, masterKey, row));
            qAction.execute();
        }
    });
}

} // namespace Unassignment
