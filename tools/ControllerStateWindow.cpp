/*
 * Dialog that lists each controller's state as read from the database and writes the differing
 * slots through a ControllerSync on the link's engine. The link is set only while Execute runs the
 * dialog, so writing is possible only then, and refresh reads the states anew each time. Each
 * finished job updates the set of unreachable controller IDs and stores its confirmed words, and
 * that set feeds the next refresh. When the sync ends, the sync object is released and the rows
 * are refreshed.
 */
#include "tools/ControllerStateWindow.h"

#include "db/ConfirmedImages.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "link/devices/DeviceTable.h"
#include "link/sync/ControllerSync.h"
#include "link/transport/CommandLink.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The order here must match the order of the cells built in showRows.
const QStringList Columns = {QStringLiteral("ID"), QStringLiteral("Naziv"), QStringLiteral("Stanje"),
                             QStringLiteral("Poslednja potvrda"), QStringLiteral("Ne staje u kontroler")};

// Results where the controller or its computer gave no full answer; any other result, Stopped
// included, removes the ID from the unreachable set.
bool unreachable(ControllerOutcome::Result result)
{
    using Result = ControllerOutcome::Result;
    return result == Result::NoAnswer || result == Result::Incomplete || result == Result::Unreachable
           || result == Result::UnknownComputer || result == Result::GivenUp;
}

} // namespace

ControllerStateWindow::ControllerStateWindow(TDeviceTable &devices, DbConnection &database, QWidget *parent)
    : FixedDialog(QStringLiteral("frmStanjeKontrolera"), QStringLiteral("Stanje kontrolera"), parent),
      grdStanje(new QTableWidget(0, int(Columns.size()), this)),
      lblPoruka(new QLabel(this)),
      m_devices(devices),
      m_database(database)
{
    grdStanje->setObjectName(QStringLiteral("grdStanje"));
    grdStanje->setHorizontalHeaderLabels(Columns);
    grdStanje->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdStanje->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdStanje->verticalHeader()->hide();
    grdStanje->setMinimumSize(640, 280);
    grdStanje->horizontalHeader()->setStretchLastSection(true);
    lblPoruka->setObjectName(QStringLiteral("lblPoruka"));
    body()->addWidget(grdStanje);
    body()->addWidget(lblPoruka);

    btnOsvezi = addButton(QStringLiteral("btnOsvezi"), QStringLiteral("Osveži"));
    btnUpisiPromene = addButton(QStringLiteral("btnUpisiPromene"), QStringLiteral("Upiši promene"));
    QPushButton *close = addButton(QStringLiteral("btnZatvori"), QStringLiteral("Zatvori"));
    connect(btnOsvezi, &QPushButton::clicked, this, &ControllerStateWindow::refresh);
    connect(btnUpisiPromene, &QPushButton::clicked, this, &ControllerStateWindow::writeChanges);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

ControllerStateWindow::~ControllerStateWindow() = default;

void ControllerStateWindow::Execute(CommandLink &link)
{
    m_link = &link;
    exec();
    // Closing the window stops an unfinished sync, then destroys it and unbinds the link, so
    // writeChanges does nothing once Execute returns.
    if (m_sync)
        m_sync->cancel();
    m_sync.reset();
    m_link = nullptr;
}

void ControllerStateWindow::opened()
{
    refresh();
}

void ControllerStateWindow::refresh()
{
    try {
        m_database.open();
        showRows(ControllerStates(m_devices, m_database, m_unreachable));
    } catch (const DbError &e) {
        // On a database error the rows already shown stay as they were.
        MessageBoxes::error(this, QStringLiteral("Stanje kontrolera nije pročitano iz baze: ") + e.text());
    }
}

void ControllerStateWindow::showRows(const QList<ControllerStateRow> &rows)
{
    // Shrinking drops the surplus rows, and every remaining cell gets a fresh item, so nothing
    // from the last refresh lingers.
    grdStanje->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const ControllerStateRow &row = rows[r];
        const QStringList cells = {
            row.id, row.name, ControllerStateText(row),
            row.confirmedAt.isValid() ? row.confirmedAt.toString(QStringLiteral("dd.MM.yyyy. HH:mm:ss")) : QString(),
            QString::number(row.notFitting)};
        for (int c = 0; c < int(cells.size()); ++c)
            grdStanje->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    grdStanje->resizeColumnsToContents();
}

void ControllerStateWindow::writeChanges()
{
    // Does nothing outside Execute or while a sync is still running.
    if (!m_link || m_sync)
        return;
    QList<int> deviceSlots;
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        // Only slots holding a device with memory capacity take part; an empty slot, or one with
        // capacity 0, is skipped.
        if (m_devices.Device(slot) && m_devices.Device(slot)->Capacity > 0)
            deviceSlots.append(slot);
    }
    QHash<QString, ConfirmedImage> confirmed;
    try {
        // The sync lines up and writes the database images as they are now.
        m_database.open();
        // Its rows are discarded here, and it is given an empty unreachable set.
        ControllerStates(m_devices, m_database, {});
        confirmed = LoadConfirmedImages(m_database);
    } catch (const DbError &e) {
        MessageBoxes::error(this, QStringLiteral("Stanje kontrolera nije pročitano iz baze: ") + e.text());
        return;
    }
    m_link->Engine().forgetGivenUp();
    m_sync = std::make_unique<ControllerSync>(m_link->Engine(), m_devices, deviceSlots, SyncCommand::Sync, true);
    for (const auto &job : m_sync->jobs())
        job->setConfirmed(confirmed.value(job->device().ID).words);
    // Connected before start so that a job ending at once is still heard.
    connect(m_sync.get(), &ControllerSync::jobFinished, this, &ControllerStateWindow::jobFinished);
    connect(m_sync.get(), &ControllerSync::finished, this, &ControllerStateWindow::syncFinished);
    btnUpisiPromene->setEnabled(false);
    lblPoruka->setText(QStringLiteral("Upisujem promene ..."));
    m_sync->start();
    // If finished was emitted inside start, syncFinished has already released m_sync, hence the
    // null check; if start ended the sync without that signal, this call does the finishing.
    if (m_sync && m_sync->isFinished())
        syncFinished();
}

void ControllerStateWindow::jobFinished(const ControllerJob *job)
{
    const QString id = job->device().ID;
    if (unreachable(job->outcome().result))
        m_unreachable.insert(id);
    else
        m_unreachable.remove(id);
    // A failed store shows an error, and the other jobs still go on.
    try {
        StoreConfirmedWords(m_database, id, job->outcome().confirmed);
    } catch (const DbError &e) {
        MessageBoxes::error(this, QStringLiteral("Potvrđeno stanje kontrolera %1 nije zapamćeno u bazi: %2").arg(id, e.text()));
    }
}

void ControllerStateWindow::syncFinished()
{
    int frames = 0;
    for (const auto &job : m_sync->jobs())
        frames += job->outcome().framesSent;
    // Deleted later rather than at once, because this may run inside the sync's own finished
    // signal.
    m_sync.release()->deleteLater();
    btnUpisiPromene->setEnabled(true);
    lblPoruka->setText(QStringLiteral("Upis promena je završen (poslato okvira: %1); stanje svakog kontrolera je u tabeli.").arg(frames));
    refresh();
}
