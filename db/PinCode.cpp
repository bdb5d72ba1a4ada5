/*
 * Saves a person's PIN and keeps the PIN-bearing form of their active media ID in step with it,
 * rebuilds those forms for many people at once, and finds a person by a media ID in either form.
 * SavePinCode and FindPersonByMediaID share dmGZ's qAction: they set new text on it for each
 * statement and close it when something fails. A PIN-bearing form is written only for a person
 * with exactly one active media ID, and an empty PIN writes empty text, never NULL.
 */
#include "db/PinCode.h"

#include "db/AuditTrail.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/uDMGZ.h"
#include "base/iButton.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {

// A PIN is exactly four hexadecimal digits in either case. For example "0a9F" passes, while "123",
// "12345" and "12g4" fail. The callers let an empty PIN through before they call this.
bool isValidPin(const QString &pin)
{
    if (pin.size() != 4)
        return false;
    for (QChar c : pin) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

void rebuildPinBearingMediaID(NamedQuery &qAction, const QString &personID, const QString &pin)
{
    qAction.setText(QStringLiteral("SELECT IDNo FROM viewMediaIDActive where IDZaposlenog = :IDZaposlenog"));
    qAction.setParameter(QStringLiteral("IDZaposlenog"), personID);
    qAction.open();
    // A person with no active media ID, or with more than one, gets no PIN-bearing form, and
    // nothing is changed.
    if (qAction.rowCount() != 1) {
        qAction.close();
        return;
    }
    const QString mediaId = qAction.asString(QStringLiteral("IDNo"));
    qAction.close();
    // PinBearingMediaID can throw on a media ID it cannot use. The exception leaves this function
    // and reaches SavePinCode's catch.
    const QString pinBearing = pin.isEmpty() ? QString() : PinBearingMediaID(mediaId, pin);
    qAction.setText(QStringLiteral("UPDATE Zaposleni_IDMemorija SET IDNoSaPinKodom = :IDNoSaPinKodom "
                                   "WHERE IDZaposlenog = :IDZaposlenog AND IDNo = :IDNo"));
    // An empty PIN clears the form: empty text, as before, never NULL.
    qAction.setParameter(QStringLiteral("IDNoSaPinKodom"), pinBearing.isNull() ? QStringLiteral("") : pinBearing);
    qAction.setParameter(QStringLiteral("IDZaposlenog"), personID);
    qAction.setParameter(QStringLiteral("IDNo"), mediaId);
    qAction.execute();
}

} // namespace

// An invalid PIN returns PinInvalid before anything touches the database. Otherwise the audit
// entry, the PIN update and the rebuild of the media ID run inside one connMain transaction. Any
// std::exception from inside it closes qAction and gives PinNotSaved.
int SavePinCode(TdmGZ &dmGZ, const QString &personID, const QString &pin, bool savePin, bool rebuildMediaID)
{
    if (!pin.isEmpty() && !isValidPin(pin))
        return PinInvalid;
    NamedQuery &qAction = *dmGZ.qAction;
    try {
        dmGZ.connMain->transaction([&] {
            if (savePin) {
                // Saved with the person it is already on record; only a PIN changed here is new.
                AuditTrail::recordChange(dmGZ.connMain->database(), QStringLiteral("Zaposleni"),
                                         {{QStringLiteral("IDZaposlenog"), personID}},
                                         {{QStringLiteral("PinKod"), pin}});
                qAction.setText(QStringLiteral("UPDATE Zaposleni SET PinKod = :PinKod WHERE IDZaposlenog = :IDZaposlenog"));
                // A null PIN string is bound as empty text, so the column never receives NULL.
                qAction.setParameter(QStringLiteral("PinKod"), pin.isNull() ? QStringLiteral("") : pin);
                qAction.setParameter(QStringLiteral("IDZaposlenog"), personID);
                qAction.execute();
            }
            if (rebuildMediaID)
                rebuildPinBearingMediaID(qAction, personID, pin);
        });
        return PinSaved;
    } catch (const std::exception &) {
        // DbError, a media ID too short for the PIN-bearing form, or not hexadecimal.
        qAction.close();
        return PinNotSaved;
    }
}

// Matches the keys of pins against the view's person IDs without regard to case. It returns the
// people whose PIN-bearing form could not be built, and those rows are left untouched. A failing
// query or update throws DbError.
QStringList RebuildPinBearingMediaIDs(const QSqlDatabase &db, const QHash<QString, QString> &pins)
{
    QHash<QString, QString> byKey;
    // Maps each lowercased ID back to the caller's spelling. The update and the pins lookup
    // therefore use the ID exactly as it was passed in.
    for (auto it = pins.cbegin(); it != pins.cend(); ++it)
        byKey.insert(it.key().toLower(), it.key());
    QSqlQuery active(db);
    active.setForwardOnly(true);
    if (!active.exec(QStringLiteral("SELECT IDZaposlenog, IDNo FROM viewMediaIDActive")))
        throw DbError(active.lastError().text());
    // Only a person with exactly one active media ID gets the PIN-bearing form.
    QHash<QString, QStringList> held;
    while (active.next()) {
        const QString person = active.value(0).toString().toLower();
        if (byKey.contains(person))
            held[person].append(active.value(1).toString());
    }
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("UPDATE Zaposleni_IDMemorija SET IDNoSaPinKodom = ? "
                                       "WHERE IDZaposlenog = ? AND IDNo = ?")))
        throw DbError(update.lastError().text());
    QStringList skipped;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        // held only collects people who were found in pins, so a list is never empty here. The
        // check skips people with two or more active media IDs.
        if (it.value().size() != 1)
            continue;
        const QString person = byKey.value(it.key());
        const QString pin = pins.value(person);
        const QString mediaId = it.value().first();
        QString pinBearing = QStringLiteral("");
        try {
            if (!pin.isEmpty())
                pinBearing = PinBearingMediaID(mediaId, pin);
        } catch (const std::exception &) {
            skipped.append(person);
            continue;
        }
        // The prepared statement is reused for each person. The three values are bound in the
        // order of its ? marks: form, person, media ID.
        update.addBindValue(pinBearing);
        update.addBindValue(person);
        update.addBindValue(mediaId);
        if (!update.exec())
            throw DbError(update.lastError().text());
    }
    return skipped;
}

// Matches either the plain media ID or a non-empty PIN-bearing form. The result is "ID Prezime
// Ime" from the first row found. When nothing matches, or any exception occurs, the result is an
// empty string and qAction is closed.
QString FindPersonByMediaID(TdmGZ &dmGZ, const QString &mediaID)
{
    NamedQuery &qAction = *dmGZ.qAction;
    QString result;
    try {
        // A controller holds the PIN-bearing form for a link that asks for the PIN: it
        // names its holder as well.
        qAction.setText(QStringLiteral("select IDZaposlenog + ' ' + Prezime + ' ' + Ime as zaposleni from "
                                       "viewMediaIDActive where IDNo = :IDNo "
                                       "or (IDNoSaPinKodom = :SaPinKodom and IDNoSaPinKodom <> '')"));
        qAction.setParameter(QStringLiteral("IDNo"), mediaID);
        qAction.setParameter(QStringLiteral("SaPinKodom"), mediaID);
        qAction.open();
        if (!qAction.isEmpty())
            result = qAction.asString(QStringLiteral("zaposleni"));
        qAction.close();
    } catch (const std::exception &) {
        qAction.close();
        result.clear();
    }
    return result;
}
