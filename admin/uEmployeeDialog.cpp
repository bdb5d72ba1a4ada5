/*
 * Creates or edits a person on the shared person query, inside a dialog transaction on the main
 * connection that begins each time the dialog opens. opened() reads the person list and the
 * department lookup first. It then lets the subclass put the row into insert or edit state through
 * startRow, fills the fields and only then begins the transaction. btnOKClick validates the
 * fields, makes a first PIN call, checks for leftovers under the ID, then posts and commits, and
 * finally lets the subclass save the PIN again. After any failed step recover rolls back, restores
 * the row through resumeRow and begins a new transaction, so the operator can retry. The new and
 * edit variants differ only in startRow, resumeRow and savePinAgain, and the new variant also
 * restores the list's focus on cancel.
 */
#include "admin/uEmployeeDialog.h"

#include "admin/PersonRecords.h"

#include "admin/DepartmentComboBox.h"
#include "admin/PhotoBox.h"
#include "admin/uDepartements.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "link/devices/uGlobalVars.h"
#include "widgets/FileChooser.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Shared by the first PIN check and by the edit variant's second PIN save.
const QString kWrongPin = QStringLiteral("Pogrešno unet PIN kod");

// setMaxLength limits what can be typed: 50 characters for the ID and names, 20 for the PIN.
QLineEdit *textBox(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, the button does not become the dialog's default when it gets focus, so
    // Enter in a text box does not press it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// qPersons and qLookup are references to the data modules' query objects, so row state set here is
// visible to every other user of those queries.
TfrmEmployeeDialog::TfrmEmployeeDialog(TdmMain &dmMain, TdmGZ &dmGZ, TfrmDepartements &departements,
                                       const QString &objectName, const QString &caption,
                                       const QString &loadPhotoText, QWidget *parent)
    : FixedDialog(objectName, caption, parent),
      m_dmGZ(dmGZ),
      qPersons(*dmMain.qPersons),
      qLookup(*dmGZ.qDepartementsZaLookup),
      m_departements(departements),
      m_transaction(*dmMain.connMain),
      edtID(textBox(this, QStringLiteral("edtID"), 50)),
      edtPrezime(textBox(this, QStringLiteral("edtPrezime"), 50)),
      edtIme(textBox(this, QStringLiteral("edtIme"), 50)),
      cbbSektor(new DepartmentComboBox(this)),
      btnSektor(button(this, QStringLiteral("btnSektor"), QStringLiteral("..."))),
      imgFotografija(new PhotoBox(this)),
      btnLoadPhoto(button(this, QStringLiteral("btnLoadPhoto"), loadPhotoText)),
      btnRemovePhoto(button(this, QStringLiteral("btnRemovePhoto"), QStringLiteral("Ukloni"))),
      edtPinKod(textBox(this, QStringLiteral("edtPinKod"), 20))
{
    cbbSektor->setObjectName(QStringLiteral("cbbSektor"));
    imgFotografija->setObjectName(QStringLiteral("imgFotografija"));
    btnSektor->setFixedWidth(30);

    auto *department = new QHBoxLayout;
    department->addWidget(cbbSektor, 1);
    department->addWidget(btnSektor);
    auto *photoButtons = new QVBoxLayout;
    photoButtons->addWidget(btnLoadPhoto);
    photoButtons->addWidget(btnRemovePhoto);
    photoButtons->addStretch();
    auto *photo = new QHBoxLayout;
    photo->addWidget(imgFotografija);
    photo->addLayout(photoButtons);
    photo->addStretch();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ID"), edtID);
    form->addRow(QStringLiteral("Prezime"), edtPrezime);
    form->addRow(QStringLiteral("Ime"), edtIme);
    form->addRow(QStringLiteral("Sektor"), department);
    form->addRow(QStringLiteral("Slika"), photo);
    form->addRow(QStringLiteral("Pin kod"), edtPinKod);
    body()->addLayout(form);

    // The button returned by addOkCancel is wired to btnOKClick, and the dialog closes only when
    // btnOKClick calls accept().
    connect(addOkCancel(), &QPushButton::clicked, this, &TfrmEmployeeDialog::btnOKClick);
    connect(btnSektor, &QPushButton::clicked, this, &TfrmEmployeeDialog::btnDepartementClick);
    connect(btnLoadPhoto, &QPushButton::clicked, this, &TfrmEmployeeDialog::btnLoadPhotoClick);
    connect(btnRemovePhoto, &QPushButton::clicked, this, &TfrmEmployeeDialog::btnRemovePhotoClick);
}

void TfrmEmployeeDialog::opened()
{
    // The row is read before the transaction begins: with an embedded database a read
    // inside it would hold back the department dialogs' writes until the person is saved.
    try {
        // A list that is already open is left as it is, so the focused row that the edit variant
        // works on stays focused.
        if (!qPersons.isActive())
            qPersons.open();
        // Read afresh: a department added or deleted since the last showing must show so.
        if (qLookup.isActive())
            qLookup.requery();
        else
            qLookup.open();
        // startRow runs before showRow, so the fields show the row's insert or edit state,
        // including the preset department of a new person.
        startRow();
        cbbSektor->fill(qLookup);
        showRow();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        // Queued, so the reject runs only after opened() has returned.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Cleared on every showing, so post writes the photo only when it was loaded or removed during
    // this showing.
    m_photoChanged = false;
    edtID->setFocus();
    // The transaction begins last, after all reads; if it cannot begin, the dialog is rejected.
    if (!m_transaction.begin(this))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TfrmEmployeeDialog::showRow()
{
    // For a new row the ID field is empty, and mayTakeId and post rely on that to tell a new
    // person from a renamed one.
    m_shownId = qPersons.asString(QStringLiteral("ID"));
    edtID->setText(m_shownId);
    edtPrezime->setText(qPersons.asString(QStringLiteral("Prezime")));
    edtIme->setText(qPersons.asString(QStringLiteral("Ime")));
    cbbSektor->setDepartmentID(qPersons.asString(QStringLiteral("IDSektora")));
    imgFotografija->setBytes(qPersons.asBytes(QStringLiteral("Fotografija")));
    edtPinKod->setText(qPersons.asString(QStringLiteral("PinKod")));
}

QString TfrmEmployeeDialog::chosenDepartmentID() const
{
    return cbbSektor->departmentID();
}

QString TfrmEmployeeDialog::enteredId() const
{
    return edtID->text();
}

// Order: required fields, a first PIN call, leftovers under the ID, then post with commit, then
// the second PIN save. Each step stops the save on failure, and only the last one needs recover()
// from here.
void TfrmEmployeeDialog::btnOKClick()
{
    const QString id = edtID->text();
    const QString pin = edtPinKod->text();
    if (id.isEmpty() || edtPrezime->text().isEmpty() || edtIme->text().isEmpty() || chosenDepartmentID().isEmpty()) {
        MessageBoxes::warning(this, QStringLiteral("Polja \"ID\", \"Prezime\", \"Ime\" i \"Sektor\" moraju biti "
                                                   "popunjena."));
        return;
    }
    // This first SavePinCode call runs before anything is written; any result other than PinSaved
    // stops the save with the wrong-PIN box.
    if (SavePinCode(m_dmGZ, id, pin, false, false) != PinSaved) {
        MessageBoxes::error(this, kWrongPin);
        return;
    }
    if (!mayTakeId(id))
        return;
    // On failure post has already shown its box and called recover().
    if (!post(id, pin))
        return;
    if (!savePinAgain(id, pin)) {
        recover();
        return;
    }
    // The list is re-read before the dialog closes, so it shows the saved row.
    rereadPersons();
    accept();
}

bool TfrmEmployeeDialog::post(const QString &id, const QString &pin)
{
    try {
        qPersons.setValue(QStringLiteral("ID"), id);
        qPersons.setValue(QStringLiteral("Prezime"), edtPrezime->text());
        qPersons.setValue(QStringLiteral("Ime"), edtIme->text());
        qPersons.setValue(QStringLiteral("IDSektora"), chosenDepartmentID());
        qPersons.setValue(QStringLiteral("PinKod"), pin);
        if (m_photoChanged) {
            const QByteArray photo = imgFotografija->bytes();
            // A removed photo is written as a null QByteArray variant, which gives NULL rather
            // than zero bytes.
            qPersons.setValue(QStringLiteral("Fotografija"),
                              photo.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(photo));
        }
        qPersons.post();
        // What the person holds follows a changed ID, as a department's persons do.
        if (!m_shownId.isEmpty() && m_shownId != id)
            PersonRecords::carryToNewId(qPersons.connection()->database(), m_shownId, id);
        // The commit comes after the carry, so a DbError in either step goes to recover() with
        // nothing committed by this method.
        m_transaction.commit();
        return true;
    } catch (const DbError &) {
        MessageBoxes::error(this, QStringLiteral("Greška u unosu, podaci nisu dodati u bazu."));
        recover();
        return false;
    }
}

// The check is case-insensitive: a person stored as "a12" and saved as "A12" keeps the ID without
// a database query.
bool TfrmEmployeeDialog::mayTakeId(const QString &id)
{
    // The person keeps what is already under the ID; only another ID may hold an
    // earlier person's media IDs and links.
    if (!m_shownId.isEmpty() && m_shownId.compare(id, Qt::CaseInsensitive) == 0)
        return true;
    try {
        const PersonRecords::Leftovers leftovers = PersonRecords::leftoversOf(qPersons.connection()->database(), id);
        // With no leftovers the ID is taken without a question; otherwise the operator's answer
        // decides.
        return !leftovers.any() || MessageBoxes::question(this, PersonRecords::leftoversQuestion(id, leftovers));
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        return false;
    }
}

// A rollback, then the row back in insert or edit state if posting left it otherwise, then a new
// transaction.
void TfrmEmployeeDialog::recover()
{
    m_transaction.rollback();
    // A row that was posted but not committed, or saved but not finished, is no longer
    // being entered: put it back in insert or edit state for the next attempt.
    if (qPersons.state() != NamedQuery::Insert && qPersons.state() != NamedQuery::Edit) {
        try {
            resumeRow();
        } catch (const DbError &e) {
            MessageBoxes::error(this, e.text());
            // QDialog::reject is called directly, skipping this class's override, so the query is
            // not cancelled and the transaction is not rolled back a second time.
            QDialog::reject();
            return;
        }
    }
    if (!m_transaction.begin(this))
        reject();
}

// Overridden so that Escape and every other reject path drop the pending row and end the
// transaction before the dialog closes.
void TfrmEmployeeDialog::reject()
{
    qPersons.cancel();
    m_transaction.rollback();
    QDialog::reject();
}

void TfrmEmployeeDialog::rereadPersons()
{
    // A failed re-read is only reported; the dialog's result does not depend on it.
    try {
        qPersons.requery();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
}

void TfrmEmployeeDialog::btnDepartementClick()
{
    // The picker flag is set only while the department dialog runs, so the main window's own use
    // of that dialog behaves as usual.
    m_departements.setPicker(true);
    const bool chosen = m_departements.exec() == QDialog::Accepted;
    m_departements.setPicker(false);
    if (!chosen)
        return;
    try {
        // Re-read because departments may have been added or deleted in the picker. On failure the
        // combo box is refilled from whatever the lookup still holds.
        qLookup.requery();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    cbbSektor->fill(qLookup);
    // Selects the department focused when "Zatvori" was pressed; that is empty when the list had
    // no rows.
    cbbSektor->setDepartmentID(m_departements.chosenDepartmentID());
}

void TfrmEmployeeDialog::btnLoadPhotoClick()
{
    const QString fileName = FileChooser::openImageFile(this, QStringLiteral("Slika"));
    // An empty file name means the chooser was cancelled, and the photo is left as it was.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBoxes::error(this, file.errorString());
        return;
    }
    imgFotografija->setBytes(file.readAll());
    // Set only after a successful read, so a file that failed to open leaves the stored photo
    // untouched.
    m_photoChanged = true;
}

void TfrmEmployeeDialog::btnRemovePhotoClick()
{
    // An empty byte array here makes post write NULL into the photo field.
    imgFotografija->setBytes({});
    m_photoChanged = true;
}

TfrmNewEmployee::TfrmNewEmployee(TdmMain &dmMain, TdmGZ &dmGZ, TfrmDepartements &departements, QWidget *parent)
    : TfrmEmployeeDialog(dmMain, dmGZ, departements, QStringLiteral("frmNewEmployee"), QStringLiteral("Nova osoba"),
                         QStringLiteral("Dodeli"), parent)
{
}

void TfrmNewEmployee::startRow()
{
    // The focus is remembered before insert() so that reject can return to this row.
    m_focusedBefore = qPersons.currentRow();
    qPersons.insert();
    const QString last = globals().LastDepartment;
    // A new person starts in the department saved last, when there is one.
    if (!last.isEmpty())
        qPersons.setValue(QStringLiteral("IDSektora"), last);
}

// The typed values stay in the boxes, and post sets every field from them again on the fresh
// inserted row. The photo is written only if it was changed.
void TfrmNewEmployee::resumeRow()
{
    rereadPersons();
    qPersons.insert();
}

bool TfrmNewEmployee::savePinAgain(const QString &id, const QString &pin)
{
    // A failed second save only warns, because the person is already committed; it always returns
    // true, so the dialog closes.
    if (SavePinCode(m_dmGZ, id, pin, true, false) != PinSaved)
        MessageBoxes::warning(this, QStringLiteral("Pogrešno unet PIN kod, zaposleni je dodat u bazu"));
    // Remembered for the next new person's preset department.
    globals().LastDepartment = chosenDepartmentID();
    return true;
}

void TfrmNewEmployee::reject()
{
    TfrmEmployeeDialog::reject();
    // Dropping the new row must not move the list's focus to its last person.
    if (qPersons.isActive() && m_focusedBefore >= 0 && m_focusedBefore < qPersons.rowCount()) {
        try {
            qPersons.moveTo(m_focusedBefore);
        } catch (const DbError &) {
        }
    }
}

TfrmEditEmployee::TfrmEditEmployee(TdmMain &dmMain, TdmGZ &dmGZ, TfrmDepartements &departements, QWidget *parent)
    : TfrmEmployeeDialog(dmMain, dmGZ, departements, QStringLiteral("frmEditEmployee"),
                         QStringLiteral("Izmena podataka o osobi"), QStringLiteral("Dodaj"), parent)
{
}

void TfrmEditEmployee::startRow()
{
    qPersons.edit();
    // The stored ID is kept so that resumeRow can find the row again after a requery.
    m_storedID = qPersons.asString(QStringLiteral("ID"));
}

void TfrmEditEmployee::resumeRow()
{
    qPersons.requery();
    // Searches for an exact match on the ID. If the person is gone, the DbError below makes
    // recover() report it and close the dialog.
    for (int row = 0; row < qPersons.rowCount(); ++row) {
        if (qPersons.cell(row, qPersons.fieldIndex(QStringLiteral("ID"))).toString() == m_storedID) {
            qPersons.moveTo(row);
            qPersons.edit();
            return;
        }
    }
    throw DbError(QStringLiteral("The person %1 is no longer stored.").arg(m_storedID));
}

bool TfrmEditEmployee::savePinAgain(const QString &id, const QString &pin)
{
    // Updated before the second save because the commit has already stored the new ID. Example:
    // renamed A12 to B7, the PIN save fails, and resumeRow looks for B7.
    m_storedID = id;
    if (SavePinCode(m_dmGZ, id, pin, true, true) != PinSaved) {
        MessageBoxes::error(this, kWrongPin);
        return false;
    }
    return true;
}
