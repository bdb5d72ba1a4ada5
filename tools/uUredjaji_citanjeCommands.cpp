// The commands of TfrmUredjaji_citanje: reading, writing and erasing through the memory
// commands, stopping, sorting, manual entry, reloading and the check boxes.
#include "tools/uUredjaji_citanje.h"

#include "link/transport/CommandLink.h"
#include "link/devices/DeviceTable.h"
#include "link/devices/TableComparison.h"
#include "link/sync/ControllerEngine.h"
#include "tools/AllControllersRun.h"
#include "tools/ControllerOutcomeText.h"
#include "tools/SlotTableModel.h"
#include "tools/uNewIDtoWrite.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

const QString NoRowSelectedText = QStringLiteral("Nije selektovan nijedan red u listi.");
const QString ManualNoRowText = QStringLiteral("Za rucni unos morate selektovati red u tabeli!");
const QString ReadAllTitle = QStringLiteral("Očitavanje iz svih kontrolera:");
const QString WriteAllTitle = QStringLiteral("Upis čekiranih redova u sve kontrolere:");
const QString DeleteRowQuestion =
    QStringLiteral("Da li ste sigurni da želite da obrišete selektovani red iz kontrolera?");
const QString DeleteAllQuestion =
    QStringLiteral("Da li ste sigurni da želite da obrišete sve redove iz kontrolera?");

} // namespace

void TfrmUredjaji_citanje::beginOperation(bool singleSlot)
{
    // takeAnswer reads this to end the operation after the first completed slot.
    m_singleSlot = singleSlot;
    // Holders are looked up again during each operation, so database changes show up.
    m_persons.clear();
    // Every caller has already checked m_link; the stop left by "Prekini" is cleared before new
    // commands are queued.
    m_link->ClearStop();
    ZasiviDugmad(true);
}

void TfrmUredjaji_citanje::watchAnswers(int slotCount)
{
    // Records the shown device, so takeAnswer drops answers of another device if the selection
    // changes.
    m_operationSlot = selectedSlot();
    m_slotsDue = slotCount;
    if (slotCount > 0 && m_link) {
        // Each answer of the operation restarts the watch in takeAnswer, so it measures the
        // silence between answers rather than the whole operation.
        m_silence.setInterval(m_link->Engine().answerTimeout());
        m_silence.start();
    } else {
        // With no slots due, or no link, no answer is expected, so nothing is watched.
        m_silence.stop();
    }
}

void TfrmUredjaji_citanje::silenceTimedOut()
{
    // Taken from the operation's slot; when that slot has no device, the message falls back to the
    // selector's text.
    const TDevice *d = m_devices.Device(m_operationSlot);
    // What was not sent yet goes nowhere: the controller does not answer.
    if (m_link)
        m_link->StopCommand();
    m_singleSlot = false;
    m_slotsDue = 0;
    ZasiviDugmad(false);
    // Example: an answer time-out of 3000 ms is shown through SecondsText(3000).
    const int ms = m_link ? m_link->Engine().answerTimeout() : m_silence.interval();
    MessageBoxes::error(this, QStringLiteral("Kontroler %1 nije odgovorio u roku od %2; čitanje/pisanje je "
                                             "prekinuto. Proverite da li je kontroler uključen i povezan.")
                                  .arg(d ? ControllerLabel(*d) : cb1->currentText(), SecondsText(ms)));
}

void TfrmUredjaji_citanje::report(const MemoryCommandResult &result, bool grayed)
{
    // The watch stops whenever no answer will come: on an error, without a connection, or when no
    // frame was queued.
    if (!result.error.isEmpty() || !result.connected || result.framesQueued == 0)
        m_silence.stop();
    if (!result.error.isEmpty()) {
        MessageBoxes::error(this, result.error);
        // Only an operation that grayed the controls gives them back; ButtonPisisveClick passes
        // false because it never grays them.
        if (grayed)
            ZasiviDugmad(false);
        return;
    }
    // No answer will come for an operation that queued nothing (a type without a table).
    if (grayed && result.connected && result.framesQueued == 0) {
        m_singleSlot = false;
        finishOperation();
    }
}

void TfrmUredjaji_citanje::btn1Click()
{
    if (!m_link)
        return;
    beginOperation(false);
    // The table is emptied so that rows fill in as the answers arrive.
    kreirajpraznutabelu();
    const TDevice *d = selectedDevice();
    watchAnswers(d ? d->Capacity : 0);
    // Without a device, port 0 is passed.
    report(ReadEEPROM(*m_link, m_devices, d ? d->PortNum : 0, selectedSlot()), true);
}

void TfrmUredjaji_citanje::Button2Click()
{
    if (!m_link)
        return;
    const int r = selectedRow(NoRowSelectedText);
    if (r < 0)
        return;
    beginOperation(true);
    const TDevice *d = selectedDevice();
    watchAnswers(1);
    report(ReadEEPROM_jedan(*m_link, m_devices, d ? d->PortNum : 0, selectedSlot(), quint8(r)), true);
    // Compares the row with its current cells at once; the answer compares it again when it
    // arrives.
    uporedipodatke(r);
}

void TfrmUredjaji_citanje::ButtonPisisveClick()
{
    if (!m_link)
        return;
    // This command neither grays the controls nor clears the holder cache; it only resets the
    // single-slot mode.
    m_singleSlot = false;
    // A write after "Prekini" would otherwise wait in the queue, its rows showing "-->"
    // for ever.
    m_link->ClearStop();
    TDevice *d = selectedDevice();
    int written = 0;
    if (d) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const bool checked = m_model->row(r).checked;
            // Flags are indexed by the slot of each row, and rows not checked get their flag
            // cleared.
            d->WriteFlags[size_t(SlotOfRow(*d, r))] = checked ? 1 : 0;
            if (checked) {
                m_model->setStatus(r, SlotTableModel::StatusWriting);
                ++written;
            }
        }
    }
    // Example: with 3 rows checked, the watch stops once the third slot has been confirmed.
    watchAnswers(written);
    report(WriteDBEEPROM(*m_link, m_devices, d ? d->PortNum : 0, selectedSlot()), false);
}

void TfrmUredjaji_citanje::ButtonBrisiredizuredjajaClick()
{
    if (!m_link)
        return;
    const int r = selectedRow(NoRowSelectedText);
    // The question is asked only after a row is selected.
    if (r < 0 || !MessageBoxes::question(this, DeleteRowQuestion, true))
        return;
    beginOperation(true);
    watchAnswers(1);
    TDevice *d = selectedDevice();
    if (d) {
        d->WriteFlags[size_t(SlotOfRow(*d, r))] = 1;
        // The row's controller slot becomes the empty-slot text, so writing it erases the slot.
        SetCtrlSlot(m_devices, selectedSlot(), r, EmptySlotText);
    }
    report(WriteEEPROM_jedan(*m_link, m_devices, d ? d->PortNum : 0, selectedSlot(), quint8(r)), true);
}

void TfrmUredjaji_citanje::ButtonbrisisveizuredjajaClick()
{
    if (!m_link || !MessageBoxes::question(this, DeleteAllQuestion, true))
        return;
    beginOperation(true);
    TDevice *d = selectedDevice();
    watchAnswers(d ? d->Capacity : 0);
    if (d) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            d->WriteFlags[size_t(SlotOfRow(*d, r))] = 1;
            m_model->setStatus(r, SlotTableModel::StatusWriting);
            // Every row is flagged and emptied, so the whole table is written as empty slots.
            SetCtrlSlot(m_devices, selectedSlot(), r, EmptySlotText);
        }
    }
    report(WriteEEPROM(*m_link, m_devices, d ? d->PortNum : 0, selectedSlot()), true);
}

void TfrmUredjaji_citanje::btn3Click()
{
    // Every control comes back, "Zatvori" and the selector too: answers still on their
    // way reach only the rows of the controller they belong to.
    m_silence.stop();
    m_slotsDue = 0;
    // The controls come back first, and the stop goes to the link.
    ZasiviDugmad(false);
    if (m_link)
        m_link->StopCommand();
    if (allControllersRunning()) {
        // The run ends once the frames in flight are answered; its summary follows.
        ZasiviDugmad(true);
        btn3->setEnabled(false);
        m_allRun->cancel();
    }
}

void TfrmUredjaji_citanje::btn2Click()
{
    QList<int> deviceSlots;
    for (int slot = 0; slot < m_devices.CountDevices(); ++slot)
        deviceSlots.append(slot);
    startAllControllers(deviceSlots, SyncCommand::Verify, ReadAllTitle);
}

void TfrmUredjaji_citanje::ButtonpisisveusveClick()
{
    QList<int> deviceSlots;
    for (int slot = 0; slot < m_devices.CountDevices(); ++slot)
        deviceSlots.append(slot);
    // Only rows of the shown device get the "writing" status.
    for (int r : rowsToWrite(selectedSlot()))
        m_model->setStatus(r, SlotTableModel::StatusWriting);
    startAllControllers(deviceSlots, SyncCommand::WriteRows, WriteAllTitle);
}

QList<int> TfrmUredjaji_citanje::rowsToWrite(int slot) const
{
    QList<int> rows;
    const TDevice *d = m_devices.Device(slot);
    if (!d)
        return rows;
    for (int r = 0; r < d->Capacity; ++r) {
        // Example: for the shown slot, the checked rows; for another compared device where row 0
        // matches and row 1 differs, [1]; for a device not yet compared, every row from 0 to
        // Capacity−1.
        const bool write = slot == selectedSlot()
                               ? r < m_model->rowCount() && m_model->row(r).checked
                               : !d->Compared || CompareSlotTexts(ControllerSlotText(*d, r), DatabaseSlotText(*d, r))
                                                     != SlotMatch::Same;
        if (write)
            rows.append(r);
    }
    return rows;
}

void TfrmUredjaji_citanje::startAllControllers(const QList<int> &deviceSlots, SyncCommand command,
                                               const QString &title)
{
    if (!m_allRun)
        return;
    QList<AllControllersRun::Order> orders;
    for (int slot : deviceSlots) {
        // rows stays empty for Verify.
        AllControllersRun::Order order{slot, command, {}};
        if (command == SyncCommand::WriteRows)
            order.rows = rowsToWrite(slot);
        orders.append(order);
    }
    m_silence.stop();
    m_singleSlot = false;
    // -1 turns off takeAnswer's other-device check; the callbacks ignore answers anyway while the
    // run goes on.
    m_operationSlot = -1;
    m_allTitle = title;
    ZasiviDugmad(true);
    m_allRun->start(orders);
}

void TfrmUredjaji_citanje::allControllersFinished()
{
    using Result = ControllerOutcome::Result;
    bool allAnswered = true;
    for (const std::unique_ptr<ControllerJob> &job : m_allRun->jobs()) {
        TDevice &d = job->device();
        const bool answered = job->outcome().answeredFully();
        // A controller without a table counts as answered when choosing between information and
        // warning.
        allAnswered = allAnswered && (answered || job->outcome().result == Result::NoTable);
        // A table read in full, or written in full, is what the controller holds.
        const bool whole = job->command() == SyncCommand::Verify
                           || (job->command() == SyncCommand::WriteRows && job->outcome().slotsWritten == d.Capacity);
        if (answered && whole)
            d.Compared = true;
        // Every word confirmed counts, also of a controller that fell silent half-way.
        const QMap<int, quint16> &words = job->outcome().confirmed;
        for (auto it = words.cbegin(); it != words.cend(); ++it)
            m_confirmed[d.ID].insert(it.key(), it.value());
    }
    recordConfirmed();
    // The shown table is rebuilt from the updated images before the summary appears.
    cb1PropertiesChange();
    ZasiviDugmad(false);
    const QString summary = m_allRun->summary(m_allTitle);
    if (allAnswered)
        MessageBoxes::information(this, summary);
    else
        MessageBoxes::warning(this, summary);
}

void TfrmUredjaji_citanje::ButtonSortClick()
{
    if (const TDevice *d = selectedDevice()) {
        const int rows = m_model->rowCount();
        if (d->DevType == u"TK71D") {
            // The second table is lined up only within itself.
            const int secondTable = std::min(d->Bank2Start / TDevice::WordsPerSlot, rows);
            sortPass(0, secondTable, 0, rows);
            sortPass(secondTable, rows, secondTable, rows);
        } else {
            sortPass(0, rows, 0, rows);
        }
    }
    l1->viewport()->update();
    enableAfterSort();
}

void TfrmUredjaji_citanje::sortPass(int from, int to, int searchFrom, int searchTo)
{
    // Each row whose controller cell is neither empty nor equal to its database cell swaps
    // database cells with the first row in the search range whose database cell holds that media
    // ID; then both rows are compared again.
    for (int i = from; i < to; ++i) {
        const QString c = m_model->row(i).controller;
        if (c == EmptySlotText || c == m_model->row(i).database)
            continue;
        for (int j = searchFrom; j < searchTo; ++j) {
            if (m_model->row(j).database == c) {
                swapDatabaseCells(i, j);
                uporedipodatke(i);
                uporedipodatke(j);
                break;
            }
        }
    }
}

void TfrmUredjaji_citanje::swapDatabaseCells(int i, int j)
{
    // Both rows are copied, their database cells swapped, and the result written to the device's
    // database image and to the model.
    SlotRow first = m_model->row(i);
    SlotRow second = m_model->row(j);
    std::swap(first.database, second.database);
    SetDBSlot(m_devices, selectedSlot(), i, first.database);
    SetDBSlot(m_devices, selectedSlot(), j, second.database);
    m_model->setRow(i, std::move(first));
    m_model->setRow(j, std::move(second));
}

void TfrmUredjaji_citanje::ButtonManualeditClick()
{
    const int r = selectedRow(ManualNoRowText);
    if (r < 0)
        return;
    // The dialog gets the controller's caption and the row number counted from 1.
    frmNewIDtoWrite->fill(cb1->currentText(), r + 1);
    if (frmNewIDtoWrite->exec() != QDialog::Accepted)
        return;
    const QString mediaId = frmNewIDtoWrite->mediaId();
    SlotRow row = m_model->row(r);
    row.database = mediaId;
    row.status = SlotTableModel::StatusManual;
    m_model->setRow(r, std::move(row));
    // The entry changes only the database image and the row, marked as manual; nothing is sent to
    // the controller here.
    SetDBSlot(m_devices, selectedSlot(), r, mediaId);
    if (TDevice *d = selectedDevice())
        d->ManualFlags[size_t(r)] = 1;
}

void TfrmUredjaji_citanje::Button1Click()
{
    // Reloads the database images, then rebuilds the table from them.
    loadDatabaseImages();
    cb1PropertiesChange();
}

void TfrmUredjaji_citanje::Button8Click()
{
    m_model->setAllChecked(true);
}

void TfrmUredjaji_citanje::Button9Click()
{
    m_model->setAllChecked(false);
}

void TfrmUredjaji_citanje::Button7Click()
{
    // Closing goes through done, which stops the watch, cancels a run over every controller and
    // records the confirmed words.
    reject();
}
