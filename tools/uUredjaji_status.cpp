/*
 * Shows controllers as rows of nine text cells in the table l1. The rows are filled from the
 * device table when the window opens, or from the catalogue query on request. They are changed by
 * removing rows or through the catalogue editor, after which they are rebuilt from the catalogue.
 * Execute ties the window to a CommandLink for the length of exec(): it registers it for status
 * replies, connects jobFinished to checkFinished, and undoes both once the window closes.
 * checkAllRows gives each row with a usable port and controller number a Check that owns its own
 * TDevice and ControllerJob, and checkFinished maps each outcome back to its row. Button8Click
 * puts the first Slots rows into the device table, saves it to the registry and reads it back.
 */
#include "tools/uUredjaji_status.h"

#include "base/Settings.h"
#include "base/SettingsStore.h"
#include "controllers/ControllerDialogs.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"
#include "link/transport/CommandLink.h"
#include "link/devices/ControllersCatalogue.h"
#include "link/devices/DeviceTable.h"
#include "link/devices/TableRules.h"
#include "link/sync/ControllerEngine.h"
#include "link/sync/ControllerJob.h"
#include "tools/ControllerCatalogueEditor.h"
#include "tools/ControllerOutcomeText.h"
#include "widgets/MessageBoxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Header texts in the order of the Column enum. opened also measures each one to size its column,
// so an entry added here needs a matching enum value before ColumnCount.
const QStringList Captions = {QStringLiteral("ID kontrolera"), QStringLiteral("Naziv"), QStringLiteral("Tip"),
                              QStringLiteral("Računar"), QStringLiteral("COM port"), QStringLiteral("ID u DB"),
                              QStringLiteral("Status"), QStringLiteral("Stanje"), QStringLiteral("Vreme odgovora")};

} // namespace

// Keeps references to the device table, the data module and the settings, so all three must
// outlive the dialog. The table starts with no rows; opened fills it.
TfrmUredjaji_status::TfrmUredjaji_status(TDeviceTable &devices, TdmGZ &gz, QSettings &registry,
                                         std::function<void()> rebuildFromCatalogue, QWidget *parent)
    : FixedDialog(QStringLiteral("frmUredjaji_status"), QStringLiteral("Status kontrolera"), parent),
      m_devices(devices),
      m_gz(gz),
      m_registry(registry),
      m_rebuildFromCatalogue(std::move(rebuildFromCatalogue)),
      l1(new QTableWidget(0, ColumnCount, this))
{
    l1->setObjectName(QStringLiteral("l1"));
    l1->setHorizontalHeaderLabels(Captions);
    // Whole-row single selection is what selectedRow relies on, since it takes the first selected
    // row. With no in-place editing, every change goes through the buttons.
    l1->setSelectionBehavior(QAbstractItemView::SelectRows);
    l1->setSelectionMode(QAbstractItemView::SingleSelection);
    l1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l1->setShowGrid(true);
    l1->setWordWrap(false);
    l1->verticalHeader()->hide();
    l1->setMinimumSize(1000, 340);

    auto *row = new QHBoxLayout;
    row->addWidget(l1);
    auto *buttons = new QVBoxLayout;
    // Each call appends a button to the right-hand column, so the order of the calls below is the
    // order of the buttons from top to bottom.
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    btnOK = button(QStringLiteral("btnOK"), QStringLiteral("Preuzmi iz baze"));
    // Kept for its place, but it has nothing to read: there is no such file.
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("Preuzmi iz .ini fajla"));
    Button1->setEnabled(false);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Ručni unos"));
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("Izmeni"));
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("Izbriši"));
    Button9 = button(QStringLiteral("Button9"), QStringLiteral("Izbriši sve"));
    buttons->addSpacing(12);
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("Provera statusa"));
    buttons->addStretch();
    Button8 = button(QStringLiteral("Button8"), QStringLiteral("Snimi kao podrazumevajuću postavku"));
    row->addLayout(buttons);
    body()->addLayout(row);
    Button7 = addButton(QStringLiteral("Button7"), QStringLiteral("Zatvori"));

    // Izmeni and Izbriši depend on a selected row, so every change of selection re-evaluates the
    // enabled buttons.
    connect(l1, &QTableWidget::itemSelectionChanged, this, &TfrmUredjaji_status::updateButtons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmUredjaji_status::btnOKClick);
    connect(Button2, &QPushButton::clicked, this, &TfrmUredjaji_status::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmUredjaji_status::Button4Click);
    // Removing a row only changes this working list. The device table and the registry change only
    // through Button8Click.
    connect(Button3, &QPushButton::clicked, this, [this] {
        if (selectedRow() >= 0)
            l1->removeRow(selectedRow());
        updateButtons();
    });
    // Empties the working list. Provera statusa is then disabled until rows come back.
    connect(Button9, &QPushButton::clicked, this, [this] {
        l1->setRowCount(0);
        updateButtons();
    });
    connect(Button5, &QPushButton::clicked, this, &TfrmUredjaji_status::checkAllRows);
    connect(Button8, &QPushButton::clicked, this, &TfrmUredjaji_status::Button8Click);
    connect(Button7, &QPushButton::clicked, this, &QDialog::accept);
    // Sets the initial state. Ručni unos and Izmeni stay disabled until setCatalogueEditor
    // supplies an editor.
    updateButtons();
}

TfrmUredjaji_status::~TfrmUredjaji_status()
{
    // Cancels any unfinished job before m_checks, which owns the jobs and their devices, is
    // destroyed. Once Execute has cleared m_link, it cancels nothing.
    stopChecks();
}

void TfrmUredjaji_status::setCatalogueEditor(ControllerCatalogueEditor *editor)
{
    m_editor = editor;
    updateButtons();
}

void TfrmUredjaji_status::Execute(CommandLink &link)
{
    // m_link is set only while the window runs. checkAllRows, stopChecks and the tooltips of
    // checkFinished depend on it.
    m_link = &link;
    link.Dispatch().registerStatusWindow(this);
    // The connection is kept so that exactly this one can be removed after exec returns.
    const QMetaObject::Connection finished =
        connect(&link.Engine(), &ControllerEngine::jobFinished, this, &TfrmUredjaji_status::checkFinished);
    exec();
    // Checks still waiting end here: their devices go with the list.
    stopChecks();
    disconnect(finished);
    // Unregisters only after stopChecks, so no status reply reaches a window that is no longer
    // shown.
    link.Dispatch().registerStatusWindow(nullptr);
    m_link = nullptr;
}

// Matches COM plus one or two digits in any letter case. "com7" gives 7 and "COM0" gives 0, while
// "COM123" and "COM" give nothing.
std::optional<int> TfrmUredjaji_status::ComPortNumber(const QString &comPort)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d{1,2})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(comPort);
    return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
}

void TfrmUredjaji_status::opened()
{
    // Every column as wide as its caption at least; the name takes what is left.
    const QFontMetrics metrics = l1->horizontalHeader()->fontMetrics();
    // Each column gets at least an equal share of the width split into ColumnCount + 2 parts. For
    // example, a table 1100 pixels wide gives 100 pixels per part.
    const int w = l1->width() / (ColumnCount + 2);
    int others = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        if (c == ColName)
            continue;
        // Caption width plus 24 pixels of margin, measured with the header's font.
        int wanted = metrics.horizontalAdvance(Captions[c]) + 24;
        // The state column must also fit the longest of its three possible texts, measured with
        // the table's font plus 16 pixels.
        if (c == ColState) {
            for (const QString &state : {Answers, Silent, NotChecked})
                wanted = std::max(wanted, l1->fontMetrics().horizontalAdvance(state) + 16);
        }
        l1->setColumnWidth(c, std::max(w, wanted));
        others += l1->columnWidth(c);
    }
    // The name column takes what is left of the viewport after the other eight columns, but never
    // less than the equal share.
    l1->setColumnWidth(ColName, std::max(w, l1->viewport()->width() - others));

    // Rows are rebuilt from scratch each time the window opens, so reopening does not repeat them.
    l1->setRowCount(0);
    // Every device of the table, also past an empty slot a damaged registry left.
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        const TDevice *d = m_devices.Device(slot);
        if (!d)
            continue;
        // The port cell is written as COM plus the device's port number, the form that
        // ComPortNumber parses back.
        QStringList cells = {d->ID, d->Name, d->DevType, d->CompName, QStringLiteral("COM%1").arg(d->PortNum)};
        // Each row starts with its database ID looked up, the status NotFound, the state
        // NotChecked and an empty answer time.
        cells << idInDatabase(cells) << NotFound << NotChecked << QString();
        addRow(cells);
    }
    updateButtons();
}

void TfrmUredjaji_status::addRow(const QStringList &cells)
{
    // Appends at the end. Cells missing from the list become empty items through value(c), so
    // every cell has an item, which rowCells and the item() calls rely on.
    const int row = l1->rowCount();
    l1->insertRow(row);
    for (int c = 0; c < ColumnCount; ++c)
        l1->setItem(row, c, new QTableWidgetItem(cells.value(c)));
}

QStringList TfrmUredjaji_status::rowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < ColumnCount; ++c)
        cells << l1->item(row, c)->text();
    return cells;
}

QString TfrmUredjaji_status::idInDatabase(const QStringList &cells) const
{
    // With the main connection closed, no query runs and the row shows NotFound.
    if (!m_gz.connMain->isOpen())
        return NotFound;
    using SqlText::quoted;
    NamedQuery &q = *m_gz.qAction;
    try {
        // Matches on all five visible cells, each quoted by SqlText::quoted. A device that differs
        // from its catalogue row in any one of them gets NotFound.
        q.setText(QStringLiteral("SELECT * FROM tblDorvKontroleri WHERE IDKontrolera = ") + quoted(cells[ColID])
                  + QStringLiteral(" AND Naziv=") + quoted(cells[ColName]) + QStringLiteral(" AND Tip=")
                  + quoted(cells[ColType]) + QStringLiteral(" AND Kompjuter=") + quoted(cells[ColComputer])
                  + QStringLiteral(" AND COMPort=") + quoted(cells[ColComPort]));
        q.open();
        // An empty result gives NotFound; otherwise the ID comes from the first row.
        const QString id = q.isEmpty() ? NotFound : q.asString(QStringLiteral("IDKontrolera"));
        q.close();
        return id;
    } catch (const DbError &) {
        q.close();
        return NotFound;
    }
}

void TfrmUredjaji_status::fillFromCatalogue()
{
    NamedQuery &q = *m_gz.qControllers;
    try {
        // An already open catalogue query is requeried, so rows the editor added or changed are
        // seen.
        if (q.isActive())
            q.requery();
        else
            q.open();
        // Looks up a field by name for each cell. A field missing from the query gives an empty
        // cell instead of an error.
        auto text = [&q](int row, const char *field) {
            const int column = q.fieldIndex(QLatin1String(field));
            return column < 0 ? QString() : q.cell(row, column).toString();
        };
        for (int row = 0; row < q.rowCount(); ++row) {
            const QString id = text(row, "IDKontrolera");
            // The catalogue row itself proves the controller is in the database, so its ID fills
            // both the ID column and the ID-in-database column.
            addRow({id, text(row, "Naziv"), text(row, "Tip"), text(row, "Kompjuter"), text(row, "ComPort"), id,
                    NotFound, NotChecked, QString()});
        }
    } catch (const DbError &) {
        // Rows added before the error stay in the list.
        MessageBoxes::error(this, CatalogueReadErrorText);
    }
    updateButtons();
}

void TfrmUredjaji_status::refreshFromCatalogue()
{
    // First rebuilds through the function given to the constructor, then replaces every row with
    // the catalogue's.
    m_rebuildFromCatalogue();
    l1->setRowCount(0);
    fillFromCatalogue();
}

void TfrmUredjaji_status::btnOKClick()
{
    // Answering yes empties the list first. Otherwise the catalogue rows are appended after the
    // rows already there.
    if (MessageBoxes::question(this, FromDatabaseQuestion, true))
        l1->setRowCount(0);
    fillFromCatalogue();
}

void TfrmUredjaji_status::Button2Click()
{
    // Without an editor the button is disabled anyway, so this return only guards a direct call.
    if (!m_editor)
        return;
    m_editor->addController();
    // Confirmed or not, the table and the list follow the catalogue.
    refreshFromCatalogue();
}

void TfrmUredjaji_status::Button4Click()
{
    const int row = selectedRow();
    if (!m_editor || row < 0)
        return;
    // The row's ID cell is the key checked in the catalogue and handed to the editor.
    const QString id = l1->item(row, ColID)->text();
    // The dialog would otherwise edit whatever catalogue row happens to be current.
    bool known = false;
    // qAction is the same query that idInDatabase reuses; it is closed again on both paths.
    NamedQuery &q = *m_gz.qAction;
    try {
        q.setText(QStringLiteral("SELECT IDKontrolera FROM tblDorvKontroleri WHERE IDKontrolera = ")
                  + SqlText::quoted(id));
        q.open();
        known = !q.isEmpty();
        q.close();
    } catch (const DbError &) {
        q.close();
        MessageBoxes::error(this, CatalogueReadErrorText);
        return;
    }
    if (!known) {
        MessageBoxes::warning(this, controllerMissingText(id));
        return;
    }
    // After the edit the whole list is reloaded from the catalogue, dropping rows that were not in
    // it.
    m_editor->editController(id);
    refreshFromCatalogue();
}

std::optional<std::pair<int, int>> TfrmUredjaji_status::frameFields(int row)
{
    // The port is checked first, so a row with both fields bad warns only about the port. Each
    // failure shows a warning naming the row's ID.
    const QString id = l1->item(row, ColID)->text();
    const QString comPort = l1->item(row, ColComPort)->text();
    const std::optional<int> port = ComPortNumber(comPort);
    const std::optional<int> controller = ControllerNumber(id);
    if (!port) {
        MessageBoxes::warning(this, QStringLiteral("Kontroler \"%1\": COM port \"%2\" nije COM i broj od jedne ili "
                                                   "dve cifre, npr. COM3.")
                                        .arg(id, comPort));
        return std::nullopt;
    }
    if (!controller) {
        MessageBoxes::warning(this, QStringLiteral("Kontroler \"%1\": ID kontrolera nije ceo broj.").arg(id));
        return std::nullopt;
    }
    // first is the COM port number and second the controller number.
    return std::make_pair(*port, *controller);
}

void TfrmUredjaji_status::checkAllRows()
{
    // Does nothing outside Execute, or while any job of an earlier check is unfinished.
    if (!m_link || checking())
        return;
    stopChecks();
    // Releases the previous checks' devices and jobs; until this point they stay alive after
    // finishing.
    m_checks.clear();
    ControllerEngine &engine = m_link->Engine();
    engine.forgetGivenUp();
    for (int row = 0; row < l1->rowCount(); ++row) {
        // Every row is reset, tooltip included, even a row that frameFields then rejects.
        l1->item(row, ColStatus)->setText(NotFound);
        l1->item(row, ColState)->setText(NotChecked);
        l1->item(row, ColTime)->setText(QString());
        l1->item(row, ColState)->setToolTip(QString());
        const std::optional<std::pair<int, int>> fields = frameFields(row);
        // A rejected row stays reset as not checked; its warning has already been shown.
        if (!fields)
            continue;
        // The row's own computer and port: the table's slot of that number may hold
        // another controller.
        const QStringList c = rowCells(row);
        Check check;
        // The job is given the device by reference, so the device is owned by the same Check as
        // the job.
        check.device = std::make_unique<TDevice>(c[ColID], c[ColName], c[ColType], QString(), c[ColComputer],
                                                 fields->first);
        check.job = std::make_unique<ControllerJob>(*check.device, SyncCommand::Status);
        // A persistent index keeps pointing at the row when rows above it are removed during the
        // check. It becomes invalid if the row itself is removed.
        check.row = QPersistentModelIndex(l1->model()->index(row, ColID));
        m_checks.push_back(std::move(check));
    }
    // Submitted only after the list is complete. Each job lives on the heap, so vector growth
    // during push_back does not move what the engine was given.
    for (const Check &check : m_checks)
        engine.submit(check.job.get());
    updateButtons();
}

void TfrmUredjaji_status::checkFinished(const ControllerJob *job)
{
    // Jobs not in m_checks, such as those of another window on the same engine, are ignored.
    const auto check = std::find_if(m_checks.begin(), m_checks.end(),
                                    [job](const Check &c) { return c.job.get() == job; });
    if (check == m_checks.end())
        return;
    using Result = ControllerOutcome::Result;
    const ControllerOutcome &o = job->outcome();
    // -1 when the row was deleted during the check; then only the buttons are updated.
    const int row = check->row.isValid() ? check->row.row() : -1;
    if (row >= 0) {
        QString state = NotChecked;
        // Ok and Differs show the controller's status text and Answers. The four communication
        // failures show Silent. The remaining results leave NotChecked with no time.
        switch (o.result) {
        case Result::Ok:
        case Result::Differs:
            state = Answers;
            l1->item(row, ColStatus)->setText(o.statusText);
            break;
        case Result::NoAnswer:
        case Result::Incomplete:
        case Result::Unreachable:
        case Result::UnknownComputer:
            state = Silent;
            break;
        case Result::NoTable:
        case Result::BadId:
        case Result::GivenUp:
        case Result::Stopped:
            break;
        }
        l1->item(row, ColState)->setText(state);
        // A time is stamped only when the state was decided.
        l1->item(row, ColTime)->setText(state == NotChecked ? QString()
                                                            : QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        // Why, in the words of the summaries.
        l1->item(row, ColState)
            ->setToolTip(OutcomeText(*job, m_link ? m_link->Engine().answerTimeout() : 0,
                                     m_link ? m_link->Engine().computerOf(*job) : job->device().CompName));
    }
    updateButtons();
}

bool TfrmUredjaji_status::checking() const
{
    // An empty m_checks gives false.
    return std::any_of(m_checks.begin(), m_checks.end(), [](const Check &c) { return !c.job->finished(); });
}

void TfrmUredjaji_status::stopChecks()
{
    for (const Check &check : m_checks) {
        // Only unfinished jobs are cancelled, and only while a link is set.
        if (!check.job->finished() && m_link)
            m_link->Engine().cancel(check.job.get());
    }
}

void TfrmUredjaji_status::Button8Click()
{
    const int rows = l1->rowCount();
    // The device table holds at most Slots rows. With 20 rows and 16 slots, rows 0 to 15 are saved
    // and the closing message reports 20 and 16.
    const int kept = std::min(rows, int(TDeviceTable::Slots));
    QList<int> ports;
    // Every kept row is validated before the table is cleared, so one bad row leaves the device
    // table and the registry as they were.
    for (int row = 0; row < kept; ++row) {
        const std::optional<std::pair<int, int>> fields = frameFields(row);
        if (!fields) {
            MessageBoxes::warning(this, QStringLiteral("Lista nije snimljena."));
            return;
        }
        ports << fields->first;
    }
    // Row i goes into slot i, so the table's order follows the list's.
    m_devices.Clear();
    for (int row = 0; row < kept; ++row) {
        const QStringList c = rowCells(row);
        m_devices.Put(row, std::make_unique<TDevice>(c[ColID], c[ColName], c[ColType], QString(), c[ColComputer],
                                                     ports[row]));
    }
    SettingsStore store(m_registry);
    SaveDevicesToRegistry(m_devices, store);
    // A failed flush stops here, before the registry is read back.
    if (const QString failed = Settings::flush(m_registry); !failed.isEmpty()) {
        MessageBoxes::error(this, failed);
        return;
    }
    // Reading back makes the device table hold what the registry actually stored. A load error is
    // shown, but the save stands.
    const RegistryLoadResult loaded = LoadDevicesFromRegistry(m_devices, store);
    if (!loaded.error.isEmpty())
        MessageBoxes::error(this, loaded.error);
    if (rows > kept) {
        MessageBoxes::information(this, QStringLiteral("Lista ima %1 kontrolera, a tabela uređaja prima najviše "
                                                       "%2; snimljeno je prvih %2.")
                                            .arg(rows)
                                            .arg(TDeviceTable::Slots));
    }
}

void TfrmUredjaji_status::callback(TStringqueue &ReplyTokens)
{
    // During a check the engine hands each answer to the job of its row.
    if (ReplyTokens.Count() == 0 || ReplyTokens.Peek() != u"ST" || checking())
        return;
    // Three tokens are taken: the kind, then the port and the controller, in the order
    // rowOfController expects them.
    const QString kind = ReplyTokens.Pop();
    const QString t1 = ReplyTokens.Pop();
    const QString t2 = ReplyTokens.Pop();
    // A selected row takes the answer whichever controller it names.
    const int row = selectedRow() >= 0 ? selectedRow() : rowOfController(t1, t2);
    if (row >= 0)
        l1->item(row, ColStatus)->setText(kind + u' ' + t1 + u' ' + t2);
}

int TfrmUredjaji_status::rowOfController(const QString &port, const QString &controller) const
{
    // The answer names the port and the controller that answered; the port decides
    // between rows of one controller number.
    const std::optional<int> number = ControllerNumber(controller);
    int found = -1;
    // Without a controller number in the reply, the loop does not run and -1 is returned.
    for (int r = 0; number && r < l1->rowCount(); ++r) {
        if (ControllerNumber(l1->item(r, ColID)->text()) != number)
            continue;
        // A row whose port also matches wins at once; otherwise the first row with that number is
        // used. For example, a reply for port 3 and controller 5, with rows for 5 on COM2 and on
        // COM3, goes to the COM3 row.
        if (ComPortNumber(l1->item(r, ColComPort)->text()) == ControllerNumber(port))
            return r;
        if (found < 0)
            found = r;
    }
    return found;
}

int TfrmUredjaji_status::selectedRow() const
{
    const QModelIndexList rows = l1->selectionModel()->selectedRows();
    // Selection is single, so the first selected row is the only one; with none selected the
    // result is -1.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfrmUredjaji_status::updateButtons()
{
    const bool selected = selectedRow() >= 0;
    Button2->setEnabled(m_editor != nullptr);
    // Izmeni needs both an editor and a selected row.
    Button4->setEnabled(m_editor != nullptr && selected);
    Button3->setEnabled(selected);
    // checkFinished re-enables this button once the last job of a check finishes.
    Button5->setEnabled(l1->rowCount() > 0 && !checking());
}
