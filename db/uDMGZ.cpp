/*
 * TdmGZ builds the "dmGZ" data module by registering its named queries, each given as a list of
 * text lines. The "not yet linked" candidate lists for the assignment dialogs share one shape
 * through notLinked(). Once all queries exist, the constructor body sets the update targets of the
 * editable catalogues and contacts. It also ties the two controller detail queries to qControllers
 * and marks the catalogues as audited.
 */
#include "db/uDMGZ.h"

#include "db/SqlDialect.h"

namespace {

// The candidate lists of the assignment dialogs: what is not linked yet.
QStringList notLinked(const QString &select, const QString &from, const QString &column, const QString &sub,
                      const QString &where, const QString &order)
{
    // For qAZones the lines are "SELECT IDZone ID, Naziv", "FROM tblDorvZone", "WHERE
    // tblDorvZone.IDZone NOT IN", "(SELECT IDZone FROM tblDorvOsobe_Zone", "WHERE IDZaposlenog =
    // :IDZaposlenog)" and "ORDER BY IDZone". The sub argument opens the parenthesis and where
    // closes it, so the two must always be passed as a pair.
    return {select, QStringLiteral("FROM ") + from, QStringLiteral("WHERE  ") + column + QStringLiteral(" NOT IN"),
            sub, where, order};
}

NamedQuery::UpdateTarget byKey(const QString &table, const QString &key)
{
    // Fills only the table and a one-element key list; the other four members of UpdateTarget stay
    // empty.
    return {table, {key}, {}, {}, {}, {}};
}

} // namespace

// Each query is registered under the same text as the member that keeps the returned pointer.
// Names prefixed with ":" are placeholders left for binding. spPodaciZaKontrolere takes its text
// from SqlDialect::controllerDataCall(), the one form the SQLite dialect turns into a select from
// viewDorvPodaciZaTerminale.
TdmGZ::TdmGZ(QObject *parent)
    : DataModule(QStringLiteral("dmGZ"), parent),
      qAction(addQuery(QStringLiteral("qAction"), {QStringLiteral("select * from tblDorvTackePristupa")})),
      qZones(addQuery(QStringLiteral("qZones"), {QStringLiteral("SELECT IDZone, Naziv FROM tblDorvZone ORDER BY IDZone")})),
      qGroups(addQuery(QStringLiteral("qGroups"), {QStringLiteral("Select * from tblDorvGrupe")})),
      qAccessPoints(addQuery(
          QStringLiteral("qAccessPoints"),
          {QStringLiteral("SELECT * FROM tblDorvTackePristupa left join tblDorvZone_TackePristupa"),
           QStringLiteral("on tblDorvTackePristupa.idtackepristupa =  tblDorvZone_TackePristupa.idtackepristupa")})),
      qAGroups(addQuery(QStringLiteral("qAGroups"),
                        notLinked(QStringLiteral("SELECT IDGrupe ID, Naziv"), QStringLiteral("tblDorvGrupe"),
                                  QStringLiteral("tblDorvGrupe.IDGrupe"),
                                  QStringLiteral("(SELECT IDGrupe FROM tblDorvOsobe_Grupe"),
                                  QStringLiteral("WHERE IDZaposlenog = :IDZaposlenog)"),
                                  QStringLiteral("ORDER BY IDGrupe")))),
      qAZones(addQuery(QStringLiteral("qAZones"),
                       notLinked(QStringLiteral("SELECT IDZone ID, Naziv"), QStringLiteral("tblDorvZone"),
                                 QStringLiteral("tblDorvZone.IDZone"), QStringLiteral("(SELECT IDZone FROM tblDorvOsobe_Zone"),
                                 QStringLiteral("WHERE IDZaposlenog = :IDZaposlenog)"), QStringLiteral("ORDER BY IDZone")))),
      qAPersonsToGroups(addQuery(QStringLiteral("qAPersonsToGroups"),
                                 notLinked(QStringLiteral("SELECT IDZaposlenog ID, Prezime,  Ime"),
                                           QStringLiteral("Zaposleni"), QStringLiteral("Zaposleni.IDZaposlenog"),
                                           QStringLiteral("(SELECT IDZaposlenog FROM tblDorvOsobe_Grupe"),
                                           QStringLiteral("WHERE IDGrupe = :IDGrupe)"),
                                           QStringLiteral("ORDER BY IDZaposlenog")))),
      qAGroupsToZones(addQuery(QStringLiteral("qAGroupsToZones"),
                               notLinked(QStringLiteral("SELECT IDZone ID, Naziv"), QStringLiteral("tblDorvZone"),
                                         QStringLiteral("IDZone"), QStringLiteral("(SELECT IDZone FROM tblDorvGrupe_Zone"),
                                         QStringLiteral("WHERE IDGrupe = :IDGrupe)"), QStringLiteral("ORDER BY IDZone")))),
      qAPersonsToZones(addQuery(QStringLiteral("qAPersonsToZones"),
                                notLinked(QStringLiteral("SELECT IDZaposlenog ID, Prezime,  Ime"),
                                          QStringLiteral("Zaposleni"), QStringLiteral("Zaposleni.IDZaposlenog"),
                                          QStringLiteral("(SELECT IDZaposlenog FROM tblDorvOsobe_Zone"),
                                          QStringLiteral("WHERE IDZone = :IDZone)"), QStringLiteral("ORDER BY IDZaposlenog")))),
      // The one candidate list written with a single space after WHERE.
      qAssignGroupsToZones(addQuery(QStringLiteral("qAssignGroupsToZones"),
                                    {QStringLiteral("SELECT IDGrupe ID, Naziv"), QStringLiteral("FROM tblDorvGrupe"),
                                     QStringLiteral("WHERE IDGrupe NOT IN"),
                                     QStringLiteral("(SELECT IDGrupe FROM tblDorvGrupe_Zone"),
                                     QStringLiteral("WHERE IDZone =:IDZone)"), QStringLiteral("ORDER BY ID")})),
      qDepartments(addQuery(QStringLiteral("qDepartments"),
                            {QStringLiteral("select s1.IDSektora, s1.Nadredjeni, s1.NazivSektora, s2.NazivSektora "
                                            "'NadredjeniS' from Sektor s1"),
                             QStringLiteral("left join Sektor s2 on s1.Nadredjeni = s2.IDSektora")})),
      qDepartementsZaLookup(addQuery(QStringLiteral("qDepartementsZaLookup"), {QStringLiteral("SELECT * from sektor")})),
      qControllers(addQuery(QStringLiteral("qControllers"),
                            {QStringLiteral("SELECT *"), QStringLiteral("FROM tblDorvKontroleri")})),
      qControllersDet(addQuery(QStringLiteral("qControllersDet"),
                               {QStringLiteral("SELECT *"), QStringLiteral("FROM tblDorvKontakti as kdet"),
                                QStringLiteral("where kdet.idkontrolera = :idkontrolera")})),
      viewDorvKontroleri_tackePristupa(addQuery(QStringLiteral("viewDorvKontroleri_tackePristupa"),
                                                {QStringLiteral("SELECT *"),
                                                 QStringLiteral("FROM viewDorvKontroleri_tackePristupa"),
                                                 QStringLiteral("where IDKontrolera = :IDKontrolera")})),
      qContollersZaLookup(addQuery(QStringLiteral("qContollersZaLookup"),
                                   {QStringLiteral("SELECT *"), QStringLiteral("FROM tblDorvKontroleri")})),
      spPodaciZaKontrolere(addQuery(QStringLiteral("spPodaciZaKontrolere"), {SqlDialect::controllerDataCall()}))
{
    // Only qZones, qGroups, qControllers and qControllersDet get an update target. Each names its
    // table and a single key column, while the other queries register no target here.
    qZones->setUpdateTarget(byKey(QStringLiteral("tblDorvZone"), QStringLiteral("IDZone")));
    qGroups->setUpdateTarget(byKey(QStringLiteral("tblDorvGrupe"), QStringLiteral("IDGrupe")));
    qControllers->setUpdateTarget(byKey(QStringLiteral("tblDorvKontroleri"), QStringLiteral("IDKontrolera")));
    // The contacts target is the only one that also sets identityField, naming the same column as
    // its key.
    NamedQuery::UpdateTarget contacts = byKey(QStringLiteral("tblDorvKontakti"), QStringLiteral("IDKontakta"));
    contacts.identityField = QStringLiteral("IDKontakta");
    qControllersDet->setUpdateTarget(contacts);
    // Both detail queries filter on the controller parameter, :idkontrolera and :IDKontrolera, and
    // both are given qControllers as their master.
    qControllersDet->setMaster(qControllers);
    viewDorvKontroleri_tackePristupa->setMaster(qControllers);
    // The catalogues edited on their own lists; a controller's contacts follow its model
    // and are not a change of their own.
    for (NamedQuery *q : {qZones, qGroups, qControllers})
        q->setAudited();
}
