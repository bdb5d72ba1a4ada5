#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;

// The record of every change an operator makes: one row of tblDorvDnevnikIzmena per
// change, with the workstation, the operating-system user, the table and key, the
// action and the values before and after. A row is written on the connection of the
// change, inside its transaction, so a change and its record stand or fall together.
// Nothing here changes or removes a row once written. Failures throw DbError.
namespace AuditTrail {

inline const QString Table = QStringLiteral("tblDorvDnevnikIzmena");

enum class Action { New, Change, Delete, Link, Unlink, AccessMode, PinChanged, ControllerWrite };

// As stored in the column Akcija, and as the operator filters by it.
QString actionText(Action action);
QStringList actionTexts();

// A record's columns with their values, in order.
using Fields = QList<QPair<QString, QVariant>>;

struct Entry
{
    QString table;
    QString key;
    Action action = Action::Change;
    QString before;
    QString after;
};

// Where the change comes from: this computer and the user logged on to it.
QString workstation();
QString osUser();

void write(const QSqlDatabase &db, const Entry &entry);

// "Column=value; Column=value". A PIN shows only whether one is set, never its digits;
// bytes (a photo) only their size.
QString describe(const Fields &fields);
// The values of a key of one or more columns, joined by " / ".
QString keyText(const Fields &key);

// The stored row of table whose columns equal the values of where (the first such row),
// every column of it; empty when there is none.
Fields stored(const QSqlDatabase &db, const QString &table, const Fields &where);

// The entry for a row that went from before to after, holding only the columns whose
// value changed (after's columns, compared with before's of the same name). Its action
// is a PIN change when the PIN is all that changed; an empty table when nothing did.
Entry changeOf(const QString &table, const Fields &key, const Fields &before, const Fields &after);

// For changes made by SQL statements. Each is called inside the transaction, before the
// statement whose change it records: the row is read as it is stored then.
// A new row, key and values as they will be stored.
void recordNew(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &values,
               Action action = Action::New);
// The row found by key, against the values it will have; nothing when it is not stored
// or nothing differs.
void recordChange(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &after,
                  Action action = Action::Change);
// The row found by key, as it is before it goes; nothing when it is not stored.
void recordDeletion(const QSqlDatabase &db, const QString &table, const Fields &key,
                    Action action = Action::Delete);

// The same two for a record that spans tables (an access point with its zone), its
// values before as the editor read them.
void recordChange(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &before,
                  const Fields &after);
void recordDeletion(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &before);

// A write into the controllers: which ones, how many slots, how it ended. It changes no
// row of the database, so it is recorded in a transaction of its own on connection.
void recordControllerWrite(DbConnection &connection, const QStringList &controllers, int slotCount,
                           const QString &outcome);

} // namespace AuditTrail
