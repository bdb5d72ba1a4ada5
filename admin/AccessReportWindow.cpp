/*
 * A modal dialog that shows, for a chosen door or person, the rows of the access report query,
 * under a heading built from the subject's title and the controllers that serve it. Two Way
 * records each hold a named query and a model for one scope. The radio buttons decide which one
 * way() returns, fillSubjects loads the combo box for that scope, and run reopens that scope's
 * query with the chosen ID and binds its model to the grid. run also stores m_title and m_notes,
 * which document() and fileBaseName() read later for printing, previewing and saving. Both queries
 * are closed when the dialog finishes.
 */
#include "admin/AccessReportWindow.h"

#include "admin/AccessReportDocument.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "db/uDMProperties.h"
#include "widgets/DataGrid.h"
#include "widgets/FileChooser.h"
#include "widgets/ListExport.h"
#include "widgets/MainBrowser.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WaitCursor.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>

using AccessReport::Scope;

namespace {

// The model's columns are the field and caption pairs that AccessReport::columns gives for scope,
// in that order; run relies on the same order when it finds the served-by column by index.
NamedQueryModel *reportModel(NamedQuery *query, Scope scope, QObject *parent)
{
    auto *model = new NamedQueryModel(query, parent);
    QList<NamedQueryModel::Column> columns;
    for (const AccessReport::Column &c : AccessReport::columns(scope))
        columns.append({c.field, c.caption});
    model->setColumns(columns);
    return model;
}

// Adds a push button to the row and gives it an object name, so it can be found by that name.
QPushButton *button(QBoxLayout *row, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

} // namespace

AccessReportWindow::AccessReportWindow(MainBrowser &browser, QWidget *parent)
    : QDialog(parent), m_browser(browser), m_byDoor(new QRadioButton(QStringLiteral("Po tački pristupa"), this)),
      m_byPerson(new QRadioButton(QStringLiteral("Po osobi"), this)), m_subject(new QComboBox(this)),
      m_heading(new QLabel(this)), m_grid(new DataGrid(false, this))
{
    setObjectName(QStringLiteral("frmPregledPristupa"));
    setWindowTitle(QStringLiteral("Pregled pristupa"));
    setModal(true);
    resize(1100, 650);

    // Both scopes use the main connection, but each has its own query and model, so switching
    // scope never shows the other scope's rows.
    DbConnection *connection = browser.dataProperties().connMain;
    m_door.scope = Scope::Door;
    m_door.query = new NamedQuery(QStringLiteral("qAccessByDoor"), connection, this);
    m_door.model = reportModel(m_door.query, Scope::Door, this);
    m_person.scope = Scope::Person;
    m_person.query = new NamedQuery(QStringLiteral("qAccessByPerson"), connection, this);
    m_person.model = reportModel(m_person.query, Scope::Person, this);

    m_byDoor->setObjectName(QStringLiteral("rbDoor"));
    m_byPerson->setObjectName(QStringLiteral("rbPerson"));
    // Door scope is the default, so way() returns m_door until the person button is checked.
    m_byDoor->setChecked(true);
    m_subject->setObjectName(QStringLiteral("cbbSubject"));
    m_subject->setEditable(true);
    // NoInsert keeps typed text from becoming a new item, and the completer matches the typed text
    // anywhere inside an entry, not only at its start.
    m_subject->setInsertPolicy(QComboBox::NoInsert);
    m_subject->setMinimumWidth(360);
    m_subject->completer()->setFilterMode(Qt::MatchContains);
    m_subject->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_grid->setObjectName(QStringLiteral("gridReport"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_byDoor);
    top->addWidget(m_byPerson);
    top->addSpacing(12);
    top->addWidget(m_subject, 1);
    layout->addLayout(top);
    layout->addWidget(m_heading);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    connect(button(buttons, QStringLiteral("btnPrint"), QStringLiteral("Štampaj...")), &QPushButton::clicked, this,
            &AccessReportWindow::btnPrintClick);
    connect(button(buttons, QStringLiteral("btnPreview"), QStringLiteral("Pregled pre štampe")), &QPushButton::clicked,
            this, &AccessReportWindow::btnPreviewClick);
    connect(button(buttons, QStringLiteral("btnPdf"), QStringLiteral("Sačuvaj kao PDF...")), &QPushButton::clicked,
            this, &AccessReportWindow::btnPdfClick);
    connect(button(buttons, QStringLiteral("btnCsv"), ListExport::CommandText + QStringLiteral("...")),
            &QPushButton::clicked, this, &AccessReportWindow::btnCsvClick);
    buttons->addStretch();
    QPushButton *close = button(buttons, QStringLiteral("btnClose"), QStringLiteral("Zatvori"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    // Only m_byDoor is connected: the two buttons share a parent and are mutually exclusive, so
    // any switch toggles m_byDoor and scopeChanged runs once for it.
    connect(m_byDoor, &QRadioButton::toggled, this, &AccessReportWindow::scopeChanged);
    // activated fires only when the operator picks an entry, so the index changes made in
    // fillSubjects, showDoor and showPerson do not run the report by themselves.
    connect(m_subject, &QComboBox::activated, this, &AccessReportWindow::subjectChosen);
    for (const Way *w : {&m_door, &m_person})
        connect(w->model, &NamedQueryModel::failed, this, [this](const QString &text) { MessageBoxes::error(this, text); });
}

// Person scope applies only when its button is checked; in every other case the door scope is
// used.
const AccessReportWindow::Way &AccessReportWindow::way() const
{
    return m_byPerson->isChecked() ? m_person : m_door;
}

void AccessReportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that the window system causes on its own are skipped. Only a show the program asks
    // for, such as exec, reloads the subjects and reruns the report, so each opening reads the
    // database again.
    if (event->spontaneous())
        return;
    fillSubjects();
    subjectChosen();
}

// Both queries are closed whichever way the dialog ends, before the base class finishes it.
void AccessReportWindow::done(int result)
{
    m_door.query->close();
    m_person.query->close();
    QDialog::done(result);
}

void AccessReportWindow::scopeChanged()
{
    fillSubjects();
    subjectChosen();
}

void AccessReportWindow::fillSubjects()
{
    const bool persons = m_byPerson->isChecked();
    // The ID of the current subject is remembered so that the same subject can be selected again
    // after the refill.
    const QString keep = m_subject->currentData().toString();
    const QString sql = persons ? QStringLiteral("SELECT IDZaposlenog, Prezime, Ime FROM Zaposleni "
                                                 "ORDER BY Prezime, Ime, IDZaposlenog")
                                : QStringLiteral("SELECT IDTackePristupa, Naziv FROM tblDorvTackePristupa "
                                                 "ORDER BY IDTackePristupa");
    // The list is cleared before the query runs, so after a database error it stays empty or holds
    // only the rows read before the failure.
    m_subject->clear();
    try {
        DbConnection *connection = m_browser.dataProperties().connMain;
        connection->open();
        QSqlQuery q(connection->database());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw DbError(q.lastError().text());
        while (q.next()) {
            const QString id = q.value(0).toString();
            // Persons show as surname, first name and the ID in brackets, so a person with ID 7
            // ends in "(7)"; doors show as the ID, a dash and the name.
            const QString text = persons ? QStringLiteral("%1 %2 (%3)").arg(q.value(1).toString(), q.value(2).toString(), id)
                                         : QStringLiteral("%1 - %2").arg(id, q.value(1).toString());
            m_subject->addItem(text, id);
        }
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    // findData gives -1 when the old ID is gone or none was selected, and max turns that into 0,
    // the first subject.
    const int kept = m_subject->findData(keep);
    m_subject->setCurrentIndex(std::max(kept, 0));
}

void AccessReportWindow::subjectChosen()
{
    // With no subject selected, currentData is empty and the report runs with an empty ID.
    run(m_subject->currentData().toString());
}

void AccessReportWindow::showDoor(const QString &doorId)
{
    // If this changes the scope, the toggled signal has already refilled the list and run the
    // report before the index is set below.
    m_byDoor->setChecked(true);
    // An ID that is not in the list gives index -1, which clears the selection, but the report
    // still runs for doorId.
    m_subject->setCurrentIndex(m_subject->findData(doorId));
    run(doorId);
}

void AccessReportWindow::showPerson(const QString &personId)
{
    m_byPerson->setChecked(true);
    m_subject->setCurrentIndex(m_subject->findData(personId));
    run(personId);
}

// m_title and m_notes are cleared first, so a failed read leaves an empty heading rather than the
// previous subject's.
void AccessReportWindow::run(const QString &id)
{
    const Way &w = way();
    m_title.clear();
    m_notes.clear();
    // The busy cursor lasts until the method returns, including after an error is shown.
    WaitCursor wait;
    try {
        DbConnection *connection = m_browser.dataProperties().connMain;
        connection->open();
        const QSqlDatabase db = connection->database();
        // The serving contacts are read again on every run; the served-by lookup below and the
        // door note both use this copy.
        m_serving = AccessReport::ServingContacts::read(db);
        const std::optional<QString> title =
            w.scope == Scope::Door ? AccessReport::doorTitle(db, id) : AccessReport::personTitle(db, id);
        w.query->close();
        // The query is closed before its text and parameter change, then reopened with the new ID.
        w.query->setText(AccessReport::statement(connection->dialect(), w.scope));
        w.query->setParameter(AccessReport::parameter(w.scope), id);
        w.query->open();
        m_grid->bind(w.model);
        const QList<AccessReport::Column> columns = AccessReport::columns(w.scope);
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].field == AccessReport::ServedByField)
                m_grid->setLookup(c, [this](const QVariant &door) { return m_serving.of(door.toString()); });
        }
        // Report columns hold long texts: each as wide as its contents, the list scrolls.
        m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        m_grid->resizeColumnsToContents();
        if (w.scope == Scope::Door) {
            m_title = QStringLiteral("Tačka pristupa: %1").arg(title.value_or(id));
            const QString serving = m_serving.of(id);
            // An empty serving text means no controller contact serves the door, and the note
            // warns about that instead of listing controllers.
            m_notes.append(serving.isEmpty() ? QStringLiteral("Ovu tačku pristupa ne služi nijedan touch kontakt "
                                                              "kontrolera: ničiji medij se za nju ne upisuje.")
                                             : QStringLiteral("Kontroleri i kontakti: %1").arg(serving));
        } else {
            m_title = QStringLiteral("Osoba: %1").arg(title.value_or(id));
        }
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    // The heading label gets the title in bold and each note on its own line, all escaped.
    QString text = QStringLiteral("<b>%1</b>").arg(m_title.toHtmlEscaped());
    for (const QString &note : std::as_const(m_notes))
        text += QStringLiteral("<br>") + note.toHtmlEscaped();
    m_heading->setText(text);
}

std::unique_ptr<QTextDocument> AccessReportWindow::document() const
{
    // The heading uses the title and notes from the last run, the current time, and the main
    // connection's string as AccessReport::describeDatabase describes it.
    ReportHeading heading;
    heading.title = m_title;
    heading.notes = m_notes;
    heading.database = AccessReport::describeDatabase(m_browser.dataProperties().connMain->connectionString());
    heading.made = QDateTime::currentDateTime();
    // The rows come from what the grid shows now, through ListExport::shown.
    std::unique_ptr<QTextDocument> doc = accessReportDocument(heading, ListExport::shown(*m_grid));
    doc->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Pregled pristupa - ") + m_title);
    return doc;
}

QString AccessReportWindow::fileBaseName() const
{
    QString name = QStringLiteral("Pregled pristupa - ") + m_title;
    // Characters that file names cannot hold are replaced by a dash, so the title "Tačka pristupa:
    // 12" gives "Pregled pristupa - Tačka pristupa- 12".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    return name;
}

void AccessReportWindow::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // The page is set before the print dialog opens, so the dialog starts at A4 landscape and any
    // change the operator makes there is kept for printing.
    setUpReportPage(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The document is built only after the dialog is accepted, so a cancelled print builds
    // nothing.
    const std::unique_ptr<QTextDocument> doc = document();
    printReport(*doc, printer);
}

void AccessReportWindow::btnPreviewClick()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpReportPage(printer);
    // doc is built before the preview and captured by reference; the lambda runs only inside
    // preview.exec, while doc still exists, and each paint request paints the same document.
    const std::unique_ptr<QTextDocument> doc = document();
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("frmPrintPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&doc](QPrinter *target) { printReport(*doc, *target); });
    preview.exec();
}

void AccessReportWindow::btnPdfClick()
{
    const QString fileName = FileChooser::saveFile(this, QStringLiteral("Sačuvaj kao PDF"),
                                                   fileBaseName() + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    // An empty name means the operator cancelled the file chooser.
    if (fileName.isEmpty())
        return;
    const std::unique_ptr<QTextDocument> doc = document();
    QString error;
    if (!saveReportPdf(*doc, fileName, &error))
        MessageBoxes::error(this, QStringLiteral("Datoteka %1 nije sačuvana: %2").arg(fileName, error));
}

void AccessReportWindow::btnCsvClick()
{
    // The CSV comes from the grid itself, with the report's cleaned title as the suggested file
    // name.
    ListExport::saveCsv(m_grid, fileBaseName() + QStringLiteral(".csv"));
}
