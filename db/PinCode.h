#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TdmGZ;

// Results of SavePinCode.
enum PinCodeResult {
    PinSaved = 0,      // done, the transaction committed
    PinInvalid = 1,    // the PIN is neither empty nor 4 hexadecimal characters; nothing done
    PinNotSaved = 2,   // a database or conversion error; the transaction was rolled back
};

// Stores a person's PIN and/or rebuilds the PIN-bearing form of the person's active
// media ID, in one transaction on dmGZ's connection. With both flags false it only
// validates the PIN. The PIN-bearing form is rebuilt only when the person holds exactly
// one active media ID; an empty PIN clears it.
int SavePinCode(TdmGZ &dmGZ, const QString &personID, const QString &pin, bool savePin, bool rebuildMediaID);

// The rebuild of SavePinCode for many persons at once (an import), on db inside the
// caller's transaction: pins maps person IDs to their PINs. Persons whose one active
// media ID cannot carry a PIN (too short, not hexadecimal) are left as they are and
// returned. Database failures throw DbError.
QStringList RebuildPinBearingMediaIDs(const QSqlDatabase &db, const QHash<QString, QString> &pins);

// "ID Prezime Ime" of the person who holds the active media ID, in its plain or its
// PIN-bearing form, or empty text, also on any error.
QString FindPersonByMediaID(TdmGZ &dmGZ, const QString &mediaID);
