/*
 * Shows the audit trail in a modal dialog. The filter widgets (two dates, user, action and record
 * text) feed filter(). applyFilter() turns that filter into a count query plus a capped select on
 * the member NamedQuery, whose model the grid shows. Each non-spontaneous show resets the end
 * date, reloads the user list and requeries. Typing in the record box waits on a single-shot
 * timer, while date and combo changes requery at once. done() stops that timer and closes the
 * query. The CSV export passes the same filter to AuditCsv, without ShownRows.
 */
#include "admin/uAuditLog.h"

#include "admin/AuditCsv.h"
#include "db/AuditTrail.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "db/uDMGZ.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

// The tables as the operator knows them.
QString tableCaption(const QString &table)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("zaposleni"), QStringLiteral("Osobe")},
        {QStringLiteral("sektor"), QStringLiteral("Sektori")},
        {QStringLiteral("zaposleni_idmemorija"), QStringLiteral("Media ID")},
        {QStringLiteral("tbldorvgrupe"), QStringLiteral("Grupe")},
        {QStringLiteral("tbldorvzone"), QStringLiteral("Zone")},
        {QStringLiteral("tbldorvosobe_grupe"), QStringLiteral("Osobe u grupama")},
        {QStringLiteral("tbldorvosobe_zone"), QStringLiteral("Osobe u zonama")},
        {QStringLiteral("tbldorvgrupe_zone"), QStringLiteral("Grupe u zonama")},
        {QStringLiteral("tbldorvtackepristupa"), QStringLiteral("Tačke pristupa")},
        {QStringLiteral("tbldorvvremenskiintervali"), QStringLiteral("Vremenski intervali")},
        {QStringLiteral("tbldorvkontroleri"), QStringLiteral("Kontroleri")},
        {QStringLiteral("tbldorvkontaktikontrolera_tackepristupa"), QStringLiteral("Kontakti kontrolera")},
    };
    return captions.value(table.toLower(), table);
}

// The date box is owned by parent, opens a calendar popup and shows day.month.year, for example
// 05.03.2024.
QDateEdit *dateBox(QWidget *parent, const QString &name, QDate date)
{
    auto *box = new QDateEdit(date, parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return box;
}

// The buddy ties the label to the widget it names.
QLabel *label(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Members start in their declaration order, so m_query exists before m_model wraps it. The period
// defaults to one month back through today.
TfrmAuditLog::TfrmAuditLog(TdmGZ &gz, QWidget *parent)
    : QDialog(parent),
      m_gz(gz),
      m_query(new NamedQuery(QStringLiteral("qDnevnikIzmena"), gz.connMain, this)),
      m_model(new NamedQueryModel(m_query, this)),
      dtpFrom(dateBox(this, QStringLiteral("dtpFrom"), QDate::currentDate().addMonths(-1))),
      dtpTo(dateBox(this, QStringLiteral("dtpTo"), QDate::currentDate())),
      cbbUser(new QComboBox(this)),
      cbbAction(new QComboBox(this)),
      edtRecord(new QLineEdit(this)),
      m_grid(new DataGrid(false, this)),
      lblCount(new QLabel(this)),
      m_typing(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAuditLog"));
    setWindowTitle(QStringLiteral("Dnevnik izmena"));
    setModal(true);
    cbbUser->setObjectName(QStringLiteral("cbbUser"));
    cbbUser->setMinimumWidth(120);
    cbbAction->setObjectName(QStringLiteral("cbbAction"));
    // The first entry carries an empty QString as data; each action text that follows is both
    // caption and data, so filter() passes the text itself.
    cbbAction->addItem(QStringLiteral("Sve"), QString());
    for (const QString &action : AuditTrail::actionTexts())
        cbbAction->addItem(action, action);
    edtRecord->setObjectName(QStringLiteral("edtRecord"));
    edtRecord->setPlaceholderText(QStringLiteral("ID ili ime i prezime"));
    edtRecord->setClearButtonEnabled(true);
    edtRecord->setMinimumWidth(180);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    m_model->setColumns({{QStringLiteral("Vreme"), QStringLiteral("Vreme")},
                         {QStringLiteral("Korisnik"), QStringLiteral("Korisnik")},
                         {QStringLiteral("Racunar"), QStringLiteral("Računar")},
                         {QStringLiteral("Tabela"), QStringLiteral("Zapis")},
                         {QStringLiteral("Kljuc"), QStringLiteral("Ključ")},
                         {QStringLiteral("Akcija"), QStringLiteral("Izmena")},
                         {QStringLiteral("Pre"), QStringLiteral("Pre")},
                         {QStringLiteral("Posle"), QStringLiteral("Posle")}});
    m_grid->setObjectName(QStringLiteral("gridAuditLog"));
    m_grid->bind(m_model);
    // Column 3 is the Tabela field: its stored table name is shown through tableCaption, so
    // "tbldorvzone" appears as its caption from the list above.
    m_grid->setLookup(3, [](const QVariant &table) { return tableCaption(table.toString()); });
    // The values before and after take what room there is; the rest is short.
    const int widths[] = {140, 90, 90, 120, 190, 120};
    // Only columns 0 to 5 get a fixed start width and interactive resizing; columns 6 and 7, Pre
    // and Posle, keep the grid's default mode.
    for (int column = 0; column < 6; ++column) {
        m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
        m_grid->setColumnWidth(column, widths[column]);
    }

    auto *filters = new QHBoxLayout;
    // Each label is built with its box as buddy, then the box, then an 8-pixel gap; the stretch at
    // the end keeps the row packed to the left.
    for (const auto &[text, box] : {std::pair<QString, QWidget *>{QStringLiteral("Od"), dtpFrom},
                                    {QStringLiteral("Do"), dtpTo},
                                    {QStringLiteral("Korisnik"), cbbUser},
                                    {QStringLiteral("Izmena"), cbbAction},
                                    {QStringLiteral("Zapis"), edtRecord}}) {
        filters->addWidget(label(this, text, box));
        filters->addWidget(box);
        filters->addSpacing(8);
    }
    filters->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblCount, 1);
    auto *exportButton = new QPushButton(QStringLiteral("Izvezi u CSV"), this);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    // Only Zatvori is the default button, so Enter pressed anywhere in the dialog, the record box
    // included, closes it rather than exporting.
    exportButton->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("Zatvori"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1100, 600);

    // Every textChanged restarts the 300 ms countdown, so the list is read once, 300 ms after the
    // last keystroke. applyFilter stops the timer, so a date or combo change also drops a pending
    // read from typing.
    m_typing->setSingleShot(true);
    m_typing->setInterval(300);
    connect(m_typing, &QTimer::timeout, this, &TfrmAuditLog::applyFilter);
    connect(edtRecord, &QLineEdit::textChanged, m_typing, qOverload<>(&QTimer::start));
    for (QDateEdit *box : {dtpFrom, dtpTo})
        connect(box, &QDateEdit::dateChanged, this, &TfrmAuditLog::applyFilter);
    for (QComboBox *box : {cbbUser, cbbAction})
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmAuditLog::applyFilter);
    connect(exportButton, &QPushButton::clicked, this, &TfrmAuditLog::exportCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// A spontaneous show comes from the window system, for example restoring a minimised window; only
// a show made by the program reloads the data.
void TfrmAuditLog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        opened();
    QDialog::showEvent(event);
}

// The end date is reset to today because the same dialog can be shown again on a later day. The
// user list is filled before the first read so the user filter's choice is kept.
void TfrmAuditLog::opened()
{
    dtpTo->setDate(QDate::currentDate());
    fillUsers();
    applyFilter();
    edtRecord->setFocus();
}

// Stopping the timer keeps a pending timeout from requerying after the dialog has closed; closing
// m_query releases its rows until the next show.
void TfrmAuditLog::done(int result)
{
    m_typing->stop();
    m_query->close();
    QDialog::done(result);
}

// The blocker keeps clear() and addItem from firing currentIndexChanged, and with it applyFilter.
// The chosen user is restored if it is still listed; otherwise findData returns -1 and max picks
// index 0. After a DbError, only the first entry remains.
void TfrmAuditLog::fillUsers()
{
    const QSignalBlocker quiet(cbbUser);
    const QString chosen = cbbUser->currentData().toString();
    cbbUser->clear();
    cbbUser->addItem(QStringLiteral("Svi"), QString());
    try {
        NamedQuery users(QStringLiteral("qKorisnici"), m_gz.connMain);
        users.setText(AuditQuery::usersText());
        users.open();
        for (int row = 0; row < users.rowCount(); ++row) {
            const QString user = users.cell(row, 0).toString();
            if (!user.isEmpty())
                cbbUser->addItem(user, user);
        }
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    cbbUser->setCurrentIndex(std::max(0, cbbUser->findData(chosen)));
}

// The combos give their item data rather than their shown text. The record text is trimmed, so "
// 42 " filters as "42".
AuditQuery::Filter TfrmAuditLog::filter() const
{
    return {dtpFrom->date(), dtpTo->date(), cbbUser->currentData().toString(), cbbAction->currentData().toString(),
            edtRecord->text().trimmed()};
}

// The count runs first, with the same parameter map as the select, which is capped at ShownRows.
// With 3500 matches the select returns 2000 rows and the label reports 2000 of 3500; with 150
// matches it shows the plain total.
void TfrmAuditLog::applyFilter()
{
    m_typing->stop();
    const AuditQuery::Filter f = filter();
    try {
        m_gz.connMain->open();
        const SqlDialect dialect = m_gz.connMain->dialect();
        NamedQuery count(QStringLiteral("qBrojIzmena"), m_gz.connMain);
        count.setText(AuditQuery::countText(dialect, f));
        const QVariantMap values = AuditQuery::parameters(f);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            count.setParameter(it.key(), it.value());
        count.open();
        const int total = count.asInteger(QStringLiteral("Broj"));
        m_query->setText(AuditQuery::selectText(dialect, f, ShownRows));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_query->setParameter(it.key(), it.value());
        m_query->open();
        lblCount->setText(total > m_query->rowCount()
                              ? QStringLiteral("Prikazano najnovijih %1 od %2 izmena; suzite izbor.")
                                    .arg(m_query->rowCount())
                                    .arg(total)
                              : QStringLiteral("Izmena: %1").arg(total));
    } catch (const DbError &e) {
        // On any database error the count label is cleared, so it never reports a total for a read
        // that failed.
        lblCount->clear();
        MessageBoxes::error(this, e.text());
    }
}

// Only DbError is caught here: it is reported and the empty string is returned. Any other outcome
// is whatever AuditCsv::save returns for the current filter.
QString TfrmAuditLog::exportCsv()
{
    try {
        return AuditCsv::save(this, m_gz, filter());
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        return QString();
    }
}
