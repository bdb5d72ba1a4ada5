/*
 * Shows the department list from the shared department query in a grid, with commands to add, edit
 * and delete departments and to close. The query is opened when the dialog opens and closed in
 * done(), so the commands work on it only while the dialog is shown. Add and edit run the two
 * child dialogs and then re-read the list through rereadList, which keeps the focused row's
 * position. Delete counts the department's persons and child departments first and refuses while
 * either is nonzero. It then asks for confirmation, and records an audit entry and deletes inside
 * one transaction callback on the main connection. Closing stores the focused ID for callers that
 * use the dialog as a picker; otherwise it re-reads the main window's person list.
 */
#include "admin/uDepartements.h"

#include "admin/ActionQuery.h"
#include "admin/uDepartementDialog.h"
#include "db/AuditTrail.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "widgets/DataGrid.h"
#include "widgets/MainBrowser.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QPushButton>

#include <algorithm>

// The child dialogs are built once here and reused on every click. qDepartments is a reference
// bound to the query held by the browser's data module, so this dialog works on that same query
// object.
TfrmDepartements::TfrmDepartements(MainBrowser &browser, QWidget *parent)
    : FixedDialog(QStringLiteral("frmDepartements"), QStringLiteral("Sektori"), parent),
      frmNewDepartement(new TfrmNewDepartement(browser.dataGZ(), this)),
      frmEditDepartement(new TfrmEditDepartement(browser.dataGZ(), this)),
      m_browser(browser),
      qDepartments(*browser.dataGZ().qDepartments),
      m_grid(new DataGrid(false, this))
{
    // The model is built over qDepartments itself, and the grid shows the three listed fields with
    // readable headings.
    auto *model = new NamedQueryModel(&qDepartments, this);
    model->setColumns({{QStringLiteral("IDSektora"), QStringLiteral("ID Sektora")},
                       {QStringLiteral("NazivSektora"), QStringLiteral("Naziv Sektora")},
                       {QStringLiteral("NadredjeniS"), QStringLiteral("Nadređeni sektor")}});
    // Errors the model reports while reading are shown as an error box over this dialog.
    connect(model, &NamedQueryModel::failed, this, [this](const QString &text) { MessageBoxes::error(this, text); });
    m_grid->setObjectName(QStringLiteral("gridDepartements"));
    m_grid->bind(model);
    m_grid->setFixedSize(560, 340);
    body()->addWidget(m_grid);

    connect(addButton(QStringLiteral("btnAdd"), QStringLiteral("Dodaj")), &QPushButton::clicked, this,
            &TfrmDepartements::btnAddClick);
    connect(addButton(QStringLiteral("btnEdit"), QStringLiteral("Izmeni")), &QPushButton::clicked, this,
            &TfrmDepartements::btnEditClick);
    connect(addButton(QStringLiteral("btnDelete"), QStringLiteral("Izbriši")), &QPushButton::clicked, this,
            &TfrmDepartements::btnDeleteClick);
    QPushButton *close = addButton(QStringLiteral("btnClose"), QStringLiteral("Zatvori"));
    // As the default button, "Zatvori" answers Enter, which in picker mode hands the focused
    // department back to the caller.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &TfrmDepartements::btnCloseClick);
}

// An open failure is only reported; the dialog stays up with the query inactive, and edit and
// delete check for that before using it.
void TfrmDepartements::opened()
{
    try {
        qDepartments.open();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
}

// The query is closed on every way out, accept or reject, so the next opened() reads it afresh.
void TfrmDepartements::done(int result)
{
    qDepartments.close();
    FixedDialog::done(result);
}

QString TfrmDepartements::focused(const QString &field) const
{
    // Gives an empty string, not a field read, when the query is closed or has no rows.
    return qDepartments.isActive() && !qDepartments.isEmpty() ? qDepartments.asString(field) : QString();
}

// Example: row 5 focused in a 6-row list is deleted; after the requery there are 5 rows, so the
// focus moves to min(5, 4) = 4, the new last row. A row of -1, meaning nothing was focused, skips
// the move.
void TfrmDepartements::rereadList()
{
    const int row = qDepartments.currentRow();
    try {
        qDepartments.requery();
        if (!qDepartments.isEmpty() && row >= 0)
            qDepartments.moveTo(std::min(row, qDepartments.rowCount() - 1));
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
}

void TfrmDepartements::btnAddClick()
{
    // The new-department dialog's result is not checked, so the list is re-read whether or not it
    // saved.
    frmNewDepartement->exec();
    rereadList();
}

void TfrmDepartements::btnEditClick()
{
    // With no department listed there is nothing to edit.
    if (!qDepartments.isActive() || qDepartments.isEmpty())
        return;
    // The focused row's values are read before the edit dialog runs, because rereadList may move
    // the focus afterwards.
    frmEditDepartement->setDepartement(focused(QStringLiteral("IDSektora")), focused(QStringLiteral("NazivSektora")),
                                       focused(QStringLiteral("Nadredjeni")));
    if (frmEditDepartement->exec() == QDialog::Accepted)
        rereadList();
}

void TfrmDepartements::btnDeleteClick()
{
    // With no department listed there is nothing to delete.
    if (!qDepartments.isActive() || qDepartments.isEmpty())
        return;
    // The ID is taken once, here, because the counts, the question and the delete must all refer
    // to the same department.
    const QString id = focused(QStringLiteral("IDSektora"));
    NamedQuery &qAction = *m_browser.dataGZ().qAction;
    try {
        // Its persons would drop out of every list while keeping their keys, and its
        // child departments would hang from nothing.
        const int persons = ActionQuery::firstValue(qAction,
                                                    QStringLiteral("SELECT COUNT(*) AS Broj FROM Zaposleni WHERE IDSektora = ")
                                                        + SqlText::quoted(id),
                                                    QStringLiteral("Broj"))
                                .toInt();
        // Child departments are those whose Nadredjeni equals this ID.
        const int children = ActionQuery::firstValue(qAction,
                                                     QStringLiteral("SELECT COUNT(*) AS Broj FROM Sektor WHERE Nadredjeni = ")
                                                         + SqlText::quoted(id),
                                                     QStringLiteral("Broj"))
                                 .toInt();
        // Example: 3 persons and 0 children gives the warning with (3) and (0), and nothing is
        // deleted.
        if (persons > 0 || children > 0) {
            MessageBoxes::warning(this, departmentInUseText(persons, children));
            return;
        }
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        // A failed count stops before the question, so nothing is deleted without both counts
        // known.
        return;
    }
    if (!MessageBoxes::question(this,
                                QStringLiteral("Jeste li sigurni da želite da izbrišete odabrani sektor?\n„%1“?")
                                    .arg(focused(QStringLiteral("NazivSektora"))),
                                true))
        return;
    try {
        // The audit record is written first and the delete runs second, both inside the callback
        // passed to the main connection's transaction; a DbError raised there lands in the catch
        // below.
        m_browser.dataGZ().connMain->transaction([&] {
            AuditTrail::recordDeletion(m_browser.dataGZ().connMain->database(), QStringLiteral("Sektor"),
                                       {{QStringLiteral("IDSektora"), id}});
            qAction.setText(QStringLiteral("delete from Sektor where IDSektora = ") + SqlText::quoted(id));
            qAction.execute();
        });
    } catch (const DbError &) {
        MessageBoxes::error(this, QStringLiteral("Greška, podaci nisu izbrisani."));
    }
    // Re-read after both success and failure, so the grid shows what the database holds.
    rereadList();
}

QString departmentInUseText(int persons, int children)
{
    // Both counts always appear in the text, even when one is zero.
    return QStringLiteral("Odabrani sektor nije moguće izbrisati dok mu pripadaju osobe (%1) i podređeni sektori (%2).")
        .arg(persons)
        .arg(children);
}

void TfrmDepartements::btnCloseClick()
{
    // Recorded in both modes; empty when the list has no rows.
    m_chosen = focused(QStringLiteral("IDSektora"));
    // The main window's person list is re-read only when the dialog was not opened as a picker.
    if (!m_picker)
        m_browser.rereadMaster(m_browser.dataMain().qPersons);
    accept();
}
