/*
 * A base dialog edits a department's ID, name and parent; the two subclasses supply the start
 * values, the stored ID, the statements of a save and the failure text. opened() rereads the
 * lookup query, fills the parent combo, sets the fields and begins a DialogTransaction. That
 * transaction lasts until OK commits it or reject() rolls it back. btnOKClick() checks the
 * required fields and parent loops, runs write() and commits. On DbError it restarts the
 * transaction and stays open, or closes if no new one begins. An ID changed by the edit dialog
 * carries over to its persons, sub-departments and the last department remembered.
 */
#include "admin/uDepartementDialog.h"

#include "admin/DepartmentComboBox.h"
#include "admin/DepartmentTree.h"
#include "db/AuditTrail.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"
#include "link/devices/uGlobalVars.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using SqlText::quoted;

// qLookup is bound to TdmGZ's department lookup query and the transaction to its main connection.
// The ID field takes at most 10 characters and the name at most 50.
TfrmDepartementDialog::TfrmDepartementDialog(TdmGZ &dmGZ, const QString &objectName, const QString &caption,
                                             const QString &okText, QWidget *parent)
    : FixedDialog(objectName, caption, parent),
      m_dmGZ(dmGZ),
      qLookup(*dmGZ.qDepartementsZaLookup),
      m_transaction(*dmGZ.connMain),
      edtIDSektora(new QLineEdit(this)),
      edtNazivSektora(new QLineEdit(this)),
      cbbNadredjeni(new DepartmentComboBox(this))
{
    edtIDSektora->setObjectName(QStringLiteral("edtIDSektora"));
    edtIDSektora->setMaxLength(10);
    edtNazivSektora->setObjectName(QStringLiteral("edtNazivSektora"));
    edtNazivSektora->setMaxLength(50);
    cbbNadredjeni->setObjectName(QStringLiteral("cbbNadredjeni"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ID Sektora"), edtIDSektora);
    form->addRow(QStringLiteral("Naziv sektora"), edtNazivSektora);
    form->addRow(QStringLiteral("Nadređeni sektor"), cbbNadredjeni);
    body()->addLayout(form);
    QPushButton *ok = addOkCancel();
    ok->setText(okText);
    connect(ok, &QPushButton::clicked, this, &TfrmDepartementDialog::btnOKClick);
}

void TfrmDepartementDialog::opened()
{
    // Read afresh each showing: another window may have added or deleted departments.
    try {
        // An active query is requeried and an inactive one opened; either way, the combo is filled
        // from whatever qLookup holds afterwards.
        if (qLookup.isActive())
            qLookup.requery();
        else
            qLookup.open();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    cbbNadredjeni->fill(qLookup);
    const Values start = startValues();
    edtIDSektora->setText(start.id);
    edtNazivSektora->setText(start.name);
    cbbNadredjeni->setDepartmentID(start.parentId);
    edtIDSektora->setFocus();
    // If no transaction begins, the dialog is rejected through the event loop, after opened() has
    // returned, rather than from inside it.
    if (!m_transaction.begin(this))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TfrmDepartementDialog::rereadLookup()
{
    try {
        qLookup.requery();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    cbbNadredjeni->fill(qLookup);
}

// The tree is built from every lookup row as an ID and parent pair; an inactive lookup gives an
// empty tree. Both the stored and the typed ID are passed, so a department being renamed is
// checked under its old and new IDs.
bool TfrmDepartementDialog::parentWouldLoop(const Values &values) const
{
    DepartmentTree tree;
    const int idField = qLookup.fieldIndex(QStringLiteral("IDSektora"));
    const int parentField = qLookup.fieldIndex(QStringLiteral("Nadredjeni"));
    for (int row = 0; qLookup.isActive() && row < qLookup.rowCount(); ++row)
        tree.add(qLookup.cell(row, idField).toString(), qLookup.cell(row, parentField).toString());
    return tree.wouldLoop(values.parentId, {storedID(), values.id});
}

// Every statement goes through the one shared action query, whose text is replaced on each call.
int TfrmDepartementDialog::run(const QString &sql)
{
    NamedQuery &qAction = *m_dmGZ.qAction;
    qAction.setText(sql);
    return qAction.execute();
}

QSqlDatabase TfrmDepartementDialog::database() const
{
    return m_dmGZ.connMain->database();
}

void TfrmDepartementDialog::btnOKClick()
{
    const Values values{edtIDSektora->text(), edtNazivSektora->text(), cbbNadredjeni->departmentID()};
    // Both fields are checked without trimming, so an ID of spaces passes this test.
    if (values.id.isEmpty() || values.name.isEmpty()) {
        MessageBoxes::warning(this, QStringLiteral("\"ID sektora\" i \"Naziv sektora\" moraju biti popunjeni."));
        return;
    }
    // The loop check runs only when a parent is chosen; no parent cannot form a loop.
    if (!values.parentId.isEmpty() && parentWouldLoop(values)) {
        MessageBoxes::warning(this, QStringLiteral("\"Nadređeni sektor\" ne može biti sam sektor niti neki od "
                                                   "njegovih podređenih sektora."));
        return;
    }
    // A DbError from commit() is handled the same way as one from write().
    try {
        write(values);
        m_transaction.commit();
    } catch (const DbError &) {
        MessageBoxes::error(this, failureText());
        // A fresh transaction lets the operator correct the fields and try again. If none begins,
        // the base QDialog::reject closes the dialog without the override's rollback.
        const bool began = m_transaction.restart(this);
        rereadLookup();
        if (!began)
            QDialog::reject();
        return;
    }
    // saved() runs only after the commit succeeds; the lookup is reread so the next opening and
    // other users of the query see the stored result.
    saved(values);
    rereadLookup();
    accept();
}

// Cancel, Escape and the close button all come here, undoing whatever this dialog's transaction
// holds.
void TfrmDepartementDialog::reject()
{
    m_transaction.rollback();
    QDialog::reject();
}

TfrmNewDepartement::TfrmNewDepartement(TdmGZ &dmGZ, QWidget *parent)
    : TfrmDepartementDialog(dmGZ, QStringLiteral("frmNewDepartement"), QStringLiteral("Novi sektor"),
                            QStringLiteral("Dodaj"), parent)
{
}

// The audit record goes to the same connection, and so into the same transaction, before the
// insert. Nadredjeni is recorded only when a parent is chosen, matching the two INSERT forms
// below.
void TfrmNewDepartement::write(const Values &values)
{
    AuditTrail::Fields stored = {{QStringLiteral("NazivSektora"), values.name}};
    if (!values.parentId.isEmpty())
        stored.append({QStringLiteral("Nadredjeni"), values.parentId});
    AuditTrail::recordNew(database(), QStringLiteral("Sektor"),
                          {{QStringLiteral("IDSektora"), values.id}}, stored);
    // The parent is the chosen department's ID itself: a parent looked up by name could
    // match several departments, or none and so insert nothing.
    if (values.parentId.isEmpty())
        run(QStringLiteral("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ( ") + quoted(values.id)
            + QStringLiteral(", ") + quoted(values.name) + QStringLiteral(" )"));
    else
        run(QStringLiteral("INSERT INTO Sektor (IDSektora, NazivSektora, Nadredjeni) VALUES ( ") + quoted(values.id)
            + QStringLiteral(", ") + quoted(values.name) + QStringLiteral(", ") + quoted(values.parentId)
            + QStringLiteral(" )"));
}

QString TfrmNewDepartement::failureText() const
{
    return QStringLiteral("Greška u transakciji. Sektor nije dodat.");
}

TfrmEditDepartement::TfrmEditDepartement(TdmGZ &dmGZ, QWidget *parent)
    : TfrmDepartementDialog(dmGZ, QStringLiteral("frmEditDepartement"), QStringLiteral("Izmena podataka o sektoru"),
                            QStringLiteral("U redu"), parent)
{
}

// Only stores the values; they reach the fields at the next opened().
void TfrmEditDepartement::setDepartement(const QString &id, const QString &name, const QString &parentId)
{
    m_shown = {id, name, parentId};
}

void TfrmEditDepartement::opened()
{
    // The stored ID is fixed when the dialog opens, so the update, the audit key and the follow-up
    // statements all target the row that was shown.
    m_oldID = m_shown.id;
    TfrmDepartementDialog::opened();
}

void TfrmEditDepartement::write(const Values &values)
{
    // The change is keyed by the old ID and lists all three new values, including an empty parent.
    AuditTrail::recordChange(database(), QStringLiteral("Sektor"),
                             {{QStringLiteral("IDSektora"), m_oldID}},
                             {{QStringLiteral("IDSektora"), values.id},
                              {QStringLiteral("NazivSektora"), values.name},
                              {QStringLiteral("Nadredjeni"), values.parentId}});
    // Without a parent, Nadredjeni becomes the empty text.
    const int changed = run(QStringLiteral("UPDATE Sektor set IDSektora = ") + quoted(values.id)
                            + QStringLiteral(", NazivSektora = ") + quoted(values.name)
                            + QStringLiteral(",  Nadredjeni = ") + quoted(values.parentId)
                            + QStringLiteral(" where IDSektora = ") + quoted(m_oldID));
    // Another workstation may have deleted or renamed it meanwhile.
    if (changed == 0)
        throw DbError(QStringLiteral("The department %1 is no longer stored.").arg(m_oldID));
    // The comparison is case-sensitive, so an ID changed only in letter case still runs both
    // follow-up updates.
    if (values.id == m_oldID)
        return;
    // The department's persons and sub-departments follow it to its new ID.
    run(QStringLiteral("UPDATE Zaposleni SET IDSektora = ") + quoted(values.id)
        + QStringLiteral(" WHERE IDSektora = ") + quoted(m_oldID));
    // Direct sub-departments are repointed to the new ID, so the tree keeps its shape after a
    // rename.
    run(QStringLiteral("UPDATE Sektor SET Nadredjeni = ") + quoted(values.id)
        + QStringLiteral(" WHERE Nadredjeni = ") + quoted(m_oldID));
}

void TfrmEditDepartement::saved(const Values &values)
{
    // The remembered last department follows a rename, but only when it named the old ID, compared
    // without regard to case.
    QString &last = globals().LastDepartment;
    if (!last.isEmpty() && last.compare(m_oldID, Qt::CaseInsensitive) == 0)
        last = values.id;
}

QString TfrmEditDepartement::failureText() const
{
    return QStringLiteral("Greška u transakciji. Sektor nije izmenjen.");
}
