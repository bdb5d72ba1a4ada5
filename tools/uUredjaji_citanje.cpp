/*
 * Shows one controller's table slot by slot, with what the controller holds beside what the
 * database says it should hold, and drives reading, writing and erasing it. The constructor builds
 * the controller selector, the table view over SlotTableModel and one button per Commands entry.
 * Answers from the link's dispatch go through callbackcitanje/callbackpisanje into takeAnswer.
 * takeAnswer decodes each word into the device's controller image and m_confirmed, and refreshes
 * and compares a row once its slot is complete. setLink has to come first for any command to reach
 * a controller: it registers the window as table reader and builds the run over every controller.
 * m_confirmed is flushed to the database by recordConfirmed at the end of an operation and on
 * close.
 */
#include "tools/uUredjaji_citanje.h"

#include "db/ConfirmedImages.h"
#include "db/DbError.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "link/transport/CommandLink.h"
#include "link/devices/DBImage.h"
#include "link/devices/DeviceTable.h"
#include "link/devices/TableComparison.h"
#include "link/sync/ControllerEngine.h"
#include "tools/AllControllersRun.h"
#include "tools/ControllerOutcomeText.h"
#include "tools/SlotTableModel.h"
#include "tools/uNewIDtoWrite.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The buttons of the window, in the order they stand, and what "Sortiraj" gives back
// afterwards.
struct TfrmUredjaji_citanje::Command
{
    // Object name of the button and its key in m_buttons; enableAfterSort finds the button again
    // by this name.
    const char *name;
    const char *caption;
    // Connected to the button's clicked signal; Button7Click is also recognised by this pointer to
    // place its button in the bottom row.
    void (TfrmUredjaji_citanje::*handler)();
    // True only for the writing and erasing commands, the ones enableAfterSort turns back on.
    bool backAfterSort;
};

// The order of the entries is the order of the buttons in the right-hand column; only the entry
// with Button7Click goes to the bottom row instead.
const TfrmUredjaji_citanje::Command TfrmUredjaji_citanje::Commands[] = {
    {"Button2", "Očitaj selektovani red iz odabranog kontrolera", &TfrmUredjaji_citanje::Button2Click, false},
    {"btn1", "Očitaj sve iz odabranog kontrolera", &TfrmUredjaji_citanje::btn1Click, false},
    {"btn2", "Očitaj sve iz svih kontrolera", &TfrmUredjaji_citanje::btn2Click, false},
    {"ButtonPisisve", "Piši čekirane u odabrani kontroler", &TfrmUredjaji_citanje::ButtonPisisveClick, true},
    {"Buttonpisisveusve", "Piši čekirane u sve kontrolere", &TfrmUredjaji_citanje::ButtonpisisveusveClick, true},
    {"ButtonBrisiredizuredjaja", "Briši selektovani red iz kontrolera",
     &TfrmUredjaji_citanje::ButtonBrisiredizuredjajaClick, true},
    {"Buttonbrisisveizuredjaja", "Briši sve iz kontrolera", &TfrmUredjaji_citanje::ButtonbrisisveizuredjajaClick, true},
    {"btn3", "Prekini čitanje/pisanje", &TfrmUredjaji_citanje::btn3Click, false},
    {"ButtonSort", "Sortiraj", &TfrmUredjaji_citanje::ButtonSortClick, false},
    {"ButtonManualedit", "Ručni unos", &TfrmUredjaji_citanje::ButtonManualeditClick, false},
    {"Button1", "Unos iz baze", &TfrmUredjaji_citanje::Button1Click, false},
    {"Button8", "Čekiraj sve", &TfrmUredjaji_citanje::Button8Click, false},
    {"Button9", "Poništi čekiranje svih", &TfrmUredjaji_citanje::Button9Click, false},
    {"Button7", "Zatvori", &TfrmUredjaji_citanje::Button7Click, false},
};

TfrmUredjaji_citanje::TfrmUredjaji_citanje(TDeviceTable &devices, TdmMain &dmMain, TdmGZ &dmGZ, QWidget *parent)
    : FixedDialog(QStringLiteral("frmUredjaji_citanje"), QStringLiteral("Čitanje/pisanje u kontrolere"), parent),
      m_devices(devices),
      m_dmMain(dmMain),
      m_dmGZ(dmGZ),
      m_model(new SlotTableModel(this)),
      frmNewIDtoWrite(new TfrmNewIDtoWrite(this)),
      cb1(new QComboBox(this)),
      l1(new QTableView(this))
{
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setEditable(false);
    cb1->setMinimumWidth(320);
    // Connected before the list is filled; opened blocks this signal while refilling and calls
    // cb1PropertiesChange itself once.
    connect(cb1, &QComboBox::currentIndexChanged, this, &TfrmUredjaji_citanje::cb1PropertiesChange);
    auto *selector = new QHBoxLayout;
    selector->addWidget(new QLabel(QStringLiteral("Kontroler"), this));
    selector->addWidget(cb1);
    selector->addStretch();
    body()->addLayout(selector);

    l1->setObjectName(QStringLiteral("l1"));
    l1->setModel(m_model);
    l1->setSelectionBehavior(QAbstractItemView::SelectRows);
    l1->setSelectionMode(QAbstractItemView::SingleSelection);
    l1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l1->setShowGrid(false);
    l1->verticalHeader()->hide();
    // Rows of one height: scrolling a row into view costs the same for every answer.
    l1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The line height of the table's font plus 6 pixels of padding, fixed for every row.
    l1->verticalHeader()->setDefaultSectionSize(l1->fontMetrics().height() + 6);
    QHeaderView *header = l1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(SlotTableModel::Korisnik, QHeaderView::Stretch);
    // Wide enough for the caption and for 16 digits, whichever is wider.
    const QFontMetrics metrics = header->fontMetrics();
    // Measured with the table's font rather than the header's, since the cells, not the captions,
    // show media IDs.
    const int digits = l1->fontMetrics().horizontalAdvance(EmptySlotText);
    for (int c : {SlotTableModel::Upis, SlotTableModel::RBr, SlotTableModel::Kontroler, SlotTableModel::Baza,
                  SlotTableModel::Status}) {
        const QString caption = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const bool mediaId = c == SlotTableModel::Kontroler || c == SlotTableModel::Baza;
        // Example: a caption 50 px wide in a media-ID column where the empty-slot text is 110 px
        // gives max(50, 110) + 24 = 134; other columns use only their caption plus 24.
        l1->setColumnWidth(c, std::max(metrics.horizontalAdvance(caption), mediaId ? digits : 0) + 24);
    }
    l1->setMinimumSize(860, 520);

    auto *middle = new QHBoxLayout;
    middle->addWidget(l1, 1);
    auto *commands = new QVBoxLayout;
    for (const Command &c : Commands) {
        const QString name = QString::fromLatin1(c.name);
        const QString caption = QString::fromUtf8(c.caption);
        QPushButton *button = nullptr;
        // The close button is picked by its handler, not by its name.
        if (c.handler == &TfrmUredjaji_citanje::Button7Click) {
            button = addButton(name, caption); // "Zatvori" closes the bottom row
        } else {
            button = new QPushButton(caption, this);
            button->setObjectName(name);
            commands->addWidget(button);
        }
        // Without this, Enter in the dialog could fire whichever command button has focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, c.handler);
        // Every button, "Zatvori" included, goes into m_buttons, so ZasiviDugmad also grays out
        // closing while an operation runs.
        m_buttons.insert(name, button);
    }
    commands->addStretch();
    middle->addLayout(commands);
    body()->addLayout(middle);
    // Kept apart because ZasiviDugmad enables it the opposite way to every other button.
    btn3 = m_buttons.value(QStringLiteral("btn3"));

    // Scrolling the list row by row as the answers come in would cost more than the
    // answers themselves; it follows the last compared row a few times a second instead.
    m_scrollTimer.setSingleShot(true);
    m_scrollTimer.setInterval(ScrollIntervalMs);
    // The first compared row starts the single-shot timer, and later rows only move m_scrollRow,
    // so the view jumps to the newest row at most once per interval. The bound check covers a
    // table rebuilt with fewer rows in between.
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] {
        if (m_scrollRow < m_model->rowCount())
            l1->scrollTo(m_model->index(m_scrollRow, 0));
    });
    m_silence.setSingleShot(true);
    // Its interval is set per operation in watchAnswers, from the engine's answer time-out.
    connect(&m_silence, &QTimer::timeout, this, &TfrmUredjaji_citanje::silenceTimedOut);
}

TfrmUredjaji_citanje::~TfrmUredjaji_citanje()
{
    // Unregisters so that the dispatch does not call back into a destroyed window.
    if (m_link)
        m_link->Dispatch().registerTableReader(nullptr);
}

void TfrmUredjaji_citanje::setLink(CommandLink *link)
{
    // Without this early return, setting the same link again would destroy a run over every
    // controller that might be running.
    if (link == m_link)
        return;
    if (m_link)
        m_link->Dispatch().registerTableReader(nullptr);
    m_link = link;
    // The old run belongs to the old link's engine; it is deleted even when the new link is null,
    // so allControllersRunning then returns false.
    delete m_allRun;
    m_allRun = nullptr;
    if (m_link) {
        m_link->Dispatch().registerTableReader(this);
        m_allRun = new AllControllersRun(m_link->Engine(), m_devices, this);
        connect(m_allRun, &AllControllersRun::finished, this, &TfrmUredjaji_citanje::allControllersFinished);
    }
}

bool TfrmUredjaji_citanje::allControllersRunning() const
{
    return m_allRun && m_allRun->running();
}

void TfrmUredjaji_citanje::opened()
{
    m_shown = true;
    {
        // Without the blocker, clearing and refilling would rebuild the table on every index
        // change; a single explicit call follows instead.
        const QSignalBlocker blocker(cb1);
        cb1->clear();
        for (int slot = 0; slot < m_devices.CountDevices(); ++slot) {
            const TDevice *d = m_devices.Device(slot);
            // A missing device still gets an empty entry, so a combo index always equals a device
            // slot, which selectedDevice and selectedSlot rely on.
            cb1->addItem(d ? d->ID + QStringLiteral(" - ") + d->Name : QString());
        }
        // Database images are loaded before the first index is chosen, so the table built
        // afterwards shows them.
        if (m_dmMain.connMain->isOpen())
            loadDatabaseImages();
        if (cb1->count() > 0)
            cb1->setCurrentIndex(0);
    }
    // Called outside the blocked block, since neither the cleared list nor setCurrentIndex(0)
    // under the blocker rebuilt the table.
    cb1PropertiesChange();
}

void TfrmUredjaji_citanje::done(int result)
{
    m_shown = false;
    // Nobody is left to tell of a silent controller; a run over every controller stops
    // after the frames in flight and still tells what came of it.
    m_silence.stop();
    // A run over every controller is told to stop; its finished signal still reports what
    // happened.
    if (allControllersRunning())
        m_allRun->cancel();
    // Words confirmed so far are stored even when the window closes in the middle of an operation.
    recordConfirmed();
    FixedDialog::done(result);
}

TDevice *TfrmUredjaji_citanje::selectedDevice() const
{
    return m_devices.Device(cb1->currentIndex());
}

int TfrmUredjaji_citanje::selectedSlot() const
{
    return cb1->currentIndex();
}

int TfrmUredjaji_citanje::selectedRow(const QString &text)
{
    // Single selection, so there is at most one selected row and the first is it.
    const QModelIndexList rows = l1->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        MessageBoxes::error(this, text);
        return -1;
    }
    return rows.first().row();
}

QString TfrmUredjaji_citanje::person(const QString &mediaId)
{
    // Empty results are cached too, so a media ID nobody holds is not looked up again until
    // m_persons is cleared.
    auto known = m_persons.constFind(mediaId);
    if (known == m_persons.constEnd())
        known = m_persons.insert(mediaId, FindPersonByMediaID(m_dmGZ, mediaId));
    return *known;
}

void TfrmUredjaji_citanje::ZasiviDugmad(bool busy)
{
    cb1->setEnabled(!busy);
    // Keeps btn3 in the opposite state to every other button, so only "Prekini" works while busy.
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(button == btn3 ? busy : !busy);
}

void TfrmUredjaji_citanje::kreirajpraznutabelu()
{
    // Cleared so the holders are looked up again against the current database.
    m_persons.clear();
    std::vector<SlotRow> rows;
    if (const TDevice *d = selectedDevice()) {
        // Without an open main connection the person column stays empty.
        const bool lookUp = m_dmMain.connMain->isOpen();
        rows.reserve(size_t(d->Capacity));
        for (int r = 0; r < d->Capacity; ++r) {
            SlotRow row;
            row.number = QString::number(TableRowNumber(*d, r));
            row.database = DatabaseSlotText(*d, r);
            // Every row starts checked, so a table that has not been compared is written whole by
            // default.
            row.checked = true;
            if (lookUp)
                row.person = person(row.database);
            rows.push_back(std::move(row));
        }
    }
    m_model->reset(std::move(rows));
}

void TfrmUredjaji_citanje::cb1PropertiesChange()
{
    kreirajpraznutabelu();
    const TDevice *d = selectedDevice();
    // Until the device has been compared, its controller image has not been read, so the
    // controller column stays empty.
    if (!d || !d->Compared)
        return;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        SlotRow row = m_model->row(r);
        row.controller = ControllerSlotText(*d, r);
        m_model->setRow(r, std::move(row));
        // Comes after setRow, because uporedipodatke reads both cells back from the model.
        uporedipodatke(r);
    }
}

void TfrmUredjaji_citanje::uporedipodatke(int r)
{
    SlotRow row = m_model->row(r);
    // Matching rows are unchecked and differing rows checked, so the next "Piši čekirane" writes
    // exactly the rows that differ.
    const bool same = CompareSlotTexts(row.controller, row.database) == SlotMatch::Same;
    row.status = same ? SlotTableModel::StatusOK : SlotTableModel::StatusDiffers;
    row.checked = !same;
    if (m_dmMain.connMain->isOpen()) {
        // The controller's holder, then the database's; a side nobody holds is left out
        // rather than shown as a lone " / ".
        QStringList holders{person(row.controller)};
        // The database's holder is added only when the cells differ. Example: the controller holds
        // A and the database holds B, and nobody holds B: the list becomes [holderA, ""], and
        // after removeAll it shows just "holderA".
        if (!same)
            holders.append(person(row.database));
        holders.removeAll(QString());
        row.person = holders.join(QStringLiteral(" / "));
    }
    m_model->setRow(r, std::move(row));
    // Updated on every call; the timer scrolls to whichever row was set last.
    m_scrollRow = r;
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

void TfrmUredjaji_citanje::recordConfirmed()
{
    for (auto it = m_confirmed.cbegin(); it != m_confirmed.cend(); ++it) {
        try {
            // Each controller is stored on its own; a DbError is logged and the loop goes on with
            // the next controller.
            StoreConfirmedWords(*m_dmGZ.connMain, it.key(), it.value());
        } catch (const DbError &e) {
            if (m_link)
                emit m_link->logLine(QStringLiteral("Potvrđeno stanje kontrolera %1 nije zapamćeno u bazi: %2")
                                         .arg(it.key(), e.text()));
        }
    }
    // Cleared even for controllers whose store failed, so those words are not tried again.
    m_confirmed.clear();
}

void TfrmUredjaji_citanje::finishOperation()
{
    recordConfirmed();
    m_silence.stop();
    m_slotsDue = 0;
    // Marks the shown device as compared, so later rebuilds in cb1PropertiesChange fill its
    // controller column from the image.
    if (TDevice *d = selectedDevice())
        d->Compared = true;
    ZasiviDugmad(false);
}

void TfrmUredjaji_citanje::callbackcitanje(TStringqueue &ReplyTokens)
{
    // The engine hands the answers of a run over every controller to its jobs; here
    // they would land in the rows of whichever controller is shown.
    if (allControllersRunning())
        return;
    if (ReplyTokens.Count() > 2)
        takeAnswer(ReplyTokens, QLatin1String("RE"));
}

void TfrmUredjaji_citanje::callbackpisanje(TStringqueue &ReplyTokens)
{
    if (allControllersRunning())
        return;
    takeAnswer(ReplyTokens, QLatin1String("WE"));
}

void TfrmUredjaji_citanje::takeAnswer(TStringqueue &tokens, QLatin1String kind)
{
    // An answer of the other kind is left in the queue untouched.
    if (tokens.Peek() != kind)
        return;
    QStringList answerTokens;
    // Four tokens are taken, the kind first; the third and fourth are what ignoreAnswer logs as
    // address and value.
    for (int t = 0; t < 4; ++t)
        answerTokens.append(tokens.Pop());

    // After "Prekini" the operator may pick another controller while answers of the
    // stopped one are still coming: they belong to its rows only.
    if (m_operationSlot >= 0 && m_operationSlot != selectedSlot()) {
        ignoreAnswer(answerTokens[2], answerTokens[3]);
        return;
    }
    // m_operationSlot is -1 after a run over every controller, which skips the device check above.
    TDevice *d = selectedDevice();
    // Only an address of the selected device's table reaches a row: any other answer
    // would land in another row or past the end of the list.
    const std::optional<WordAnswer> answer = d ? DecodeWordAnswer(*d, answerTokens, kind)
                                               : std::nullopt;
    // r is -1 only when nothing was decoded; the row-count check rejects addresses past the shown
    // table.
    const int r = answer ? RowOfIndex(*d, answer->imageIndex) : -1;
    if (!answer || r >= m_model->rowCount()) {
        ignoreAnswer(answerTokens[2], answerTokens[3]);
        return;
    }
    // The word goes into the controller image at its index and into m_confirmed under the device
    // ID, to be recorded in the database later.
    d->CtrlImage[size_t(answer->imageIndex)] = answer->word;
    m_confirmed[d->ID].insert(answer->imageIndex, answer->word);
    // Restarted only while it is running, so a late answer after a time-out or "Prekini" does not
    // start the watch again.
    if (m_silence.isActive())
        m_silence.start();
    // Earlier words of a slot only update the image; the row is refreshed once the slot's last
    // word is in.
    if (!IsLastWordOfSlot(answer->imageIndex))
        return;
    // The watch stops when the last due slot answers; with no slots due, nothing is counted down.
    if (m_slotsDue > 0 && --m_slotsDue == 0)
        m_silence.stop();
    SlotRow row = m_model->row(r);
    // Unchecked first, and uporedipodatke checks it again if the cells still differ.
    row.checked = false;
    row.number = QString::number(TableRowNumber(*d, r));
    row.controller = ControllerSlotText(*d, r);
    m_model->setRow(r, std::move(row));
    uporedipodatke(r);
    // Example: with Capacity 100, the answer for row 99 ends a full read; a single-slot command
    // ends on its first completed slot.
    if (r + 1 == d->Capacity || m_singleSlot) {
        finishOperation();
        m_singleSlot = false;
    }
}

void TfrmUredjaji_citanje::ignoreAnswer(const QString &address, const QString &value)
{
    if (m_link)
        emit m_link->logLine(QStringLiteral("Odgovor za adresu %1 (vrednost %2) ne pripada tabeli odabranog "
                                            "kontrolera i nije upisan.")
                                 .arg(address, value));
}

void TfrmUredjaji_citanje::loadDatabaseImages()
{
    const DBImagesLoad load = LoadAllDBImages(m_devices, *m_dmGZ.connMain);
    // The error is shown, but the notice below still reports on whatever did load.
    if (!load.error.isEmpty())
        MessageBoxes::error(this, load.error);
    // The notice names left-out media IDs together with their holders through the same cached
    // lookup.
    m_notice->show(this, load, m_devices, [this](const QString &mediaId) { return person(mediaId); });
}

void TfrmUredjaji_citanje::enableAfterSort()
{
    for (const Command &c : Commands) {
        // Only the writing and erasing buttons are turned on; the others keep their state.
        if (c.backAfterSort)
            m_buttons.value(QString::fromLatin1(c.name))->setEnabled(true);
    }
}
