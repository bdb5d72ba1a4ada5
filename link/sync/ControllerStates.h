#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

class DbConnection;
class TDeviceTable;

// Where a controller stands against the database.
enum class ControllerState {
    InAgreement,    // holds, as last confirmed, what the database says
    SlotsWaiting,   // this many slots differ from what it last confirmed
    NeverConfirmed, // nothing of its table was ever confirmed
    Unreachable,    // the last attempt to reach it got no answer
};

struct ControllerStateRow
{
    int slot = 0; // device-table slot
    QString id;
    QString name;
    ControllerState state = ControllerState::NeverConfirmed;
    int slotsWaiting = 0;
    QDateTime confirmedAt;
    // Media IDs of the database's list that the controller's tables cannot hold, or that
    // are no media IDs.
    int notFitting = 0;
};

// The state of every controller with a table, in slot order: the database images are
// rebuilt into the table's devices, and compared, lined up as the sync lines them up, with
// what each controller confirmed (a word never confirmed counts its slot as waiting).
// unreachable: IDs of the controllers whose last attempt got no answer. Throws DbError.
QList<ControllerStateRow> ControllerStates(TDeviceTable &table, DbConnection &connection,
                                           const QSet<QString> &unreachable);

// "u skladu sa bazom", "N slotova čeka upis" (1 slot, 2 slota …), "nikad potvrđeno", "nedostupan".
QString ControllerStateText(const ControllerStateRow &row);
