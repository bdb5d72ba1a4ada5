/*
 * Checks a controller's entered fields and keeps its contacts and their access-point links in step
 * with the controller row. SaveController posts the focused row of the controller query, clears
 * the contacts stored under the old and the new ID, and inserts the contacts its type calls for,
 * carrying each access point over by contact number. DeleteController removes the contacts before
 * the row. LinkContact and UnlinkContact write the audit trail before they replace or delete the
 * contact's link row, and each of these four runs inside one transaction of the main connection.
 */
#include "controllers/ControllerRecords.h"

#include "controllers/ControllerModels.h"
#include "db/AuditTrail.h"
#include "db/NamedQuery.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QString IDKontrolera = QStringLiteral("IDKontrolera");

// Both tests are needed: the pattern rejects a sign such as "-5", which toInt accepts, and toInt
// rejects a digit string too long for an int, such as "99999999999".
bool isControllerNumber(const QString &id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool fits = false;
    id.toInt(&fits);
    return digits.match(id).hasMatch() && fits;
}

bool isComPort(const QString &port)
{
    // One or two digits after COM in any letter case, so "com3" and "COM12" pass while "COM" and
    // "COM123" fail.
    static const QRegularExpression com(QStringLiteral("^COM[0-9]{1,2}$"), QRegularExpression::CaseInsensitiveOption);
    return com.match(port).hasMatch();
}

void run(NamedQuery &qAction, const QString &sql)
{
    qAction.setText(sql);
    qAction.execute();
}

QString deleteLinkStatement(int contactId)
{
    return QStringLiteral("delete from tblDorvKontaktiKontrolera_TackePristupa where IDKontakta = '")
           + QString::number(contactId) + QStringLiteral("'");
}

QString insertLinkStatement(int contactId, const QString &accessPoint)
{
    return QStringLiteral("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa(IDKontakta, IDTackePristupa) VALUES('")
           + QString::number(contactId) + QStringLiteral("', ") + SqlText::quoted(accessPoint) + QStringLiteral(")");
}

// The access point linked to each contact number of a controller.
QHash<QString, QString> linksByContactNumber(NamedQuery &qAction, const QString &controllerId)
{
    qAction.setText(QStringLiteral("SELECT k.RBTouchKontakta, kt.IDTackePristupa FROM tblDorvKontakti k "
                                   "JOIN tblDorvKontaktiKontrolera_TackePristupa kt ON kt.IDKontakta = k.IDKontakta "
                                   "WHERE k.idkontrolera = ")
                    + SqlText::quoted(controllerId));
    qAction.open();
    const int number = qAction.fieldIndex(QStringLiteral("RBTouchKontakta"));
    const int accessPoint = qAction.fieldIndex(QStringLiteral("IDTackePristupa"));
    QHash<QString, QString> links;
    // The key is the contact number as text. Rows with an empty access point are skipped, so those
    // contacts get no link back after a save.
    for (int row = 0; row < qAction.rowCount(); ++row) {
        const QString ap = qAction.cell(row, accessPoint).toString();
        if (!ap.isEmpty())
            links.insert(qAction.cell(row, number).toString(), ap);
    }
    qAction.close();
    return links;
}

// Contacts left under an ID would belong to whatever controller takes it next.
void removeContacts(NamedQuery &qAction, const QString &controllerId)
{
    run(qAction, QStringLiteral("DELETE FROM tblDorvKontaktiKontrolera_TackePristupa WHERE IDKontakta IN "
                                "(SELECT IDKontakta FROM tblDorvKontakti WHERE IDkontrolera = ")
                     + SqlText::quoted(controllerId) + QStringLiteral(")"));
    run(qAction, QStringLiteral("DELETE FROM tblDorvKontakti WHERE IDkontrolera = ") + SqlText::quoted(controllerId));
}

// The contact list follows the focused controller; it is closed again however the insert ends.
class OpenContacts
{
public:
    // Closing before opening makes open() run the query again, so rows are inserted into a list
    // opened after the controller row was posted.
    explicit OpenContacts(NamedQuery &q) : m_q(q)
    {
        m_q.close();
        m_q.open();
    }
    ~OpenContacts() { m_q.close(); }
    OpenContacts(const OpenContacts &) = delete;
    OpenContacts &operator=(const OpenContacts &) = delete;

private:
    NamedQuery &m_q;
};

void insertContacts(TdmGZ &gz, const QString &controllerId, const QString &type,
                    const QHash<QString, QString> &links)
{
    NamedQuery &contacts = *gz.qControllersDet;
    const OpenContacts open(contacts);
    // The link row is written only after post(), because IDKontakta is read back from the posted
    // contact.
    for (const ControllerModels::Contact &c : ControllerModels::contactsOf(type)) {
        contacts.insert();
        contacts.setValue(QStringLiteral("idkontrolera"), controllerId);
        contacts.setValue(QStringLiteral("RBTouchKontakta"), c.number);
        contacts.setValue(QStringLiteral("MerodavnaTabela"), c.table);
        contacts.post();
        const QString accessPoint = links.value(c.number);
        if (!accessPoint.isEmpty())
            run(*gz.qAction, insertLinkStatement(contacts.asInteger(QStringLiteral("IDKontakta")), accessPoint));
    }
}

} // namespace

// The first failing check wins: an empty field, then a non-numeric ID, then a bad port. An empty
// result means the entry passes.
QString controllerEntryProblem(const ControllerEntry &entry)
{
    for (const QString *field : {&entry.id, &entry.name, &entry.type, &entry.computer, &entry.comPort}) {
        if (field->isEmpty())
            return FieldsMissingText;
    }
    if (!isControllerNumber(entry.id))
        return IdNotNumberText;
    if (!isComPort(entry.comPort))
        return ComPortInvalidText;
    return QString();
}

// The links are read before anything is removed, because removeContacts deletes them. Example:
// renaming 12 to 15 reads 12's links, posts the row, removes the contacts of 12 and any left under
// 15, then creates 15's contacts with 12's access points by number. A new controller has an empty
// previousId, so no links carry over and only contacts under the new ID are cleared.
void SaveController(TdmGZ &gz, const QString &previousId)
{
    NamedQuery &controllers = *gz.qControllers;
    gz.connMain->transaction([&] {
        const QString id = controllers.asString(IDKontrolera);
        const QString type = controllers.asString(QStringLiteral("Tip"));
        const QHash<QString, QString> links =
            previousId.isEmpty() ? QHash<QString, QString>() : linksByContactNumber(*gz.qAction, previousId);
        controllers.post();
        if (!previousId.isEmpty())
            removeContacts(*gz.qAction, previousId);
        if (id != previousId)
            removeContacts(*gz.qAction, id);
        insertContacts(gz, id, type, links);
    });
}

void DeleteController(TdmGZ &gz)
{
    NamedQuery &controllers = *gz.qControllers;
    gz.connMain->transaction([&] {
        removeContacts(*gz.qAction, controllers.asString(IDKontrolera));
        controllers.remove();
    });
}

namespace {

const QString ContactLinks = QStringLiteral("tblDorvKontaktiKontrolera_TackePristupa");

AuditTrail::Fields contactKey(int contactId)
{
    return {{QStringLiteral("IDKontakta"), contactId}};
}

} // namespace

void LinkContact(TdmGZ &gz, int contactId, const QString &accessPoint)
{
    gz.connMain->transaction([&] {
        const QSqlDatabase db = gz.connMain->database();
        const AuditTrail::Fields point = {{QStringLiteral("IDTackePristupa"), accessPoint}};
        // If no link is stored for the contact, the audit trail records a new link; otherwise it
        // records a change. The delete before the insert leaves one link row for the contact.
        if (AuditTrail::stored(db, ContactLinks, contactKey(contactId)).isEmpty())
            AuditTrail::recordNew(db, ContactLinks, contactKey(contactId), point, AuditTrail::Action::Link);
        else
            AuditTrail::recordChange(db, ContactLinks, contactKey(contactId), point);
        run(*gz.qAction, deleteLinkStatement(contactId));
        run(*gz.qAction, insertLinkStatement(contactId, accessPoint));
    });
}

void UnlinkContact(TdmGZ &gz, int contactId)
{
    gz.connMain->transaction([&] {
        // The deletion is recorded before the row goes, inside the same transaction.
        AuditTrail::recordDeletion(gz.connMain->database(), ContactLinks, contactKey(contactId),
                                   AuditTrail::Action::Unlink);
        run(*gz.qAction, deleteLinkStatement(contactId));
    });
}
