#pragma once

#include "link/sync/ControllerStates.h"
#include "widgets/FixedDialog.h"

#include <QSet>

#include <memory>

class CommandLink;
class ControllerSync;
class ControllerJob;
class DbConnection;
class QLabel;
class QPushButton;
class QTableWidget;
class TDeviceTable;

// "Stanje kontrolera": every controller with its state against the database, the time of
// its last confirmation and the media IDs that do not fit; "Upiši promene" writes only the
// slots that differ, on the same engine and with the same rules as dorvalen-ctl sync.
class ControllerStateWindow : public FixedDialog
{
    Q_OBJECT

public:
    ControllerStateWindow(TDeviceTable &devices, DbConnection &database, QWidget *parent = nullptr);
    ~ControllerStateWindow() override;

    // Shows the window modally; the write of the changes goes through link.
    void Execute(CommandLink &link);

    QTableWidget *grdStanje;
    QLabel *lblPoruka;
    QPushButton *btnUpisiPromene;
    QPushButton *btnOsvezi;

    // Rebuilds the rows from the database.
    void refresh();
    // Starts the write of the changes; the rows are refreshed when it has finished.
    void writeChanges();

protected:
    void opened() override;

private:
    void jobFinished(const ControllerJob *job);
    void syncFinished();
    void showRows(const QList<ControllerStateRow> &rows);

    TDeviceTable &m_devices;
    DbConnection &m_database;
    CommandLink *m_link = nullptr;
    std::unique_ptr<ControllerSync> m_sync;
    QSet<QString> m_unreachable;
};
