/*
 * A dialog for adding or editing one controller, working directly on the shared qControllers query
 * of TdmGZ. run clears the last saved ID and calls beginRecord, which puts the query into insert
 * or edit mode. It then fills the widgets through showRecord and runs the dialog modally. On "U
 * redu", btnOKClick checks the entry, makes sure a record is still pending, writes the fields,
 * saves through SaveController with the ID the record had before, then requeries and moves to the
 * saved row. The ControllerDialogKind flags decide how adding and editing differ, and done cancels
 * a pending record whenever the dialog closes unaccepted.
 */
#include "controllers/uController.h"

#include "controllers/ControllerModels.h"
#include "controllers/NetworkComputers.h"
#include "controllers/QueryRows.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/uDMGZ.h"
#include "link/devices/ControllersCatalogue.h"
#include "widgets/DropDownComboBox.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WaitCursor.h"
#include "widgets/uStatus.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

// Both kinds use the same dialog class; their flags set what beginRecord, showRecord, the COM port
// box and btnComputersClick do differently.
const ControllerDialogKind NewControllerDialog{QStringLiteral("frmNewController"), QStringLiteral("Nov kontroler"),
                                               true, true, false, true};
const ControllerDialogKind EditControllerDialog{QStringLiteral("frmEditController"),
                                                QStringLiteral("Izmena podataka o kontroleru"), false, false, true,
                                                false};

namespace {

const QString SaveErrorText = QStringLiteral("Greska u unosu, podaci nisu dodati u bazu.");
const QString ListingComputersText = QStringLiteral("Očitavam racunare u mreži...");
constexpr int ComPorts = 30;

// Builds "COM1" through "COM30"; its first entry, "COM1", is the default port of a new controller
// in beginRecord.
QStringList comPortNames()
{
    QStringList names;
    for (int n = 1; n <= ComPorts; ++n)
        names.append(QStringLiteral("COM%1").arg(n));
    return names;
}

// A stored value that the list does not offer is shown as one more entry, so that
// saving without a change keeps it.
void selectStored(QComboBox *list, const QString &value)
{
    // The match is exact and case sensitive, so a stored "com3" does not match "COM3" and is
    // appended as its own entry.
    int index = list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty stored value with no match leaves the index at -1, so nothing is selected and an
    // editable box shows empty text.
    if (index < 0 && !value.isEmpty()) {
        list->addItem(value);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
    if (list->isEditable())
        list->setEditText(value);
}

bool isPending(const NamedQuery &q)
{
    // Edit or Insert means the query holds an unposted record that either needs saving or must be
    // cancelled.
    return q.state() == NamedQuery::Edit || q.state() == NamedQuery::Insert;
}

} // namespace

TfrmController::TfrmController(const ControllerDialogKind &kind, TdmGZ &gz, NetworkComputers &computers,
                               QWidget *parent)
    : FixedDialog(kind.objectName, kind.caption, parent), m_kind(kind), m_gz(gz), m_computers(&computers),
      cbbTip(new QComboBox(this)), edtID(new QLineEdit(this)), edtNaziv(new QLineEdit(this)),
      cbbKompjuter(new DropDownComboBox(this)), btnComputers(new QPushButton(QStringLiteral("..."), this)),
      cbbComPort(new QComboBox(this)), frmStatus(new TfrmStatus(this))
{
    cbbTip->setObjectName(QStringLiteral("cbbTip"));
    edtID->setObjectName(QStringLiteral("edtID"));
    edtID->setMaxLength(10);
    edtNaziv->setObjectName(QStringLiteral("edtNaziv"));
    edtNaziv->setMaxLength(50);
    cbbKompjuter->setObjectName(QStringLiteral("cbbKompjuter"));
    cbbKompjuter->lineEdit()->setMaxLength(50);
    cbbKompjuter->setMinimumWidth(220);
    btnComputers->setObjectName(QStringLiteral("btnComputers"));
    btnComputers->setToolTip(QStringLiteral("Očitaj računare u mreži"));
    btnComputers->setFixedWidth(28);
    cbbComPort->setObjectName(QStringLiteral("cbbComPort"));
    cbbComPort->setEditable(kind.comPortEditable);
    // NoInsert keeps a typed port out of the list; entry still reads it through currentText.
    cbbComPort->setInsertPolicy(QComboBox::NoInsert);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tip"), cbbTip);
    form->addRow(QStringLiteral("ID"), edtID);
    form->addRow(QStringLiteral("Naziv"), edtNaziv);
    auto *computer = new QHBoxLayout;
    computer->addWidget(cbbKompjuter, 1);
    computer->addWidget(btnComputers);
    form->addRow(QStringLiteral("Računar"), computer);
    form->addRow(QStringLiteral("COM port"), cbbComPort);
    body()->addLayout(form);

    // Only btnOKClick reaches accept, and only after a successful save, so a failed save keeps the
    // dialog open.
    connect(addOkCancel(), &QPushButton::clicked, this, &TfrmController::btnOKClick);
    connect(btnComputers, &QPushButton::clicked, this, &TfrmController::btnComputersClick);
}

bool TfrmController::run()
{
    // Cleared first so that a run ending in cancel or a read error never reports the ID saved by
    // an earlier run.
    m_savedId.clear();
    try {
        beginRecord();
    } catch (const DbError &) {
        MessageBoxes::error(parentWidget(), CatalogueReadErrorText);
        return false;
    }
    showRecord();
    return exec() == QDialog::Accepted;
}

void TfrmController::beginRecord()
{
    NamedQuery &q = *m_gz.qControllers;
    q.open();
    // A record left pending elsewhere is not this dialog's to post.
    q.cancel();
    m_previousId.clear();
    // Editing with an empty query falls back to insert with no previous ID, so the save becomes an
    // add.
    if (m_kind.addsController || q.isEmpty()) {
        q.insert();
        if (m_kind.addsController)
            q.setValue(QStringLiteral("ComPort"), comPortNames().first());
    } else {
        q.edit();
        // The old ID lets SaveController find the stored row even when the user has changed the ID
        // field.
        m_previousId = q.asString(QStringLiteral("IDKontrolera"));
    }
}

void TfrmController::showRecord()
{
    NamedQuery &q = *m_gz.qControllers;
    cbbTip->clear();
    // The type list is rebuilt on each run, so an extra stored type added by selectStored does not
    // pile up across runs.
    cbbTip->addItems(ControllerModels::names());
    if (m_kind.emptyTypeEntry)
        cbbTip->addItem(QString());
    selectStored(cbbTip, q.asString(QStringLiteral("Tip")));
    edtID->setText(q.asString(QStringLiteral("IDKontrolera")));
    edtNaziv->setText(q.asString(QStringLiteral("Naziv")));
    // The computer box gets no items until btnComputersClick fills it; only its text comes from
    // the record.
    cbbKompjuter->clear();
    cbbKompjuter->setEditText(q.asString(QStringLiteral("Kompjuter")));
    cbbComPort->clear();
    cbbComPort->addItems(comPortNames());
    selectStored(cbbComPort, q.asString(QStringLiteral("ComPort")));
    edtID->setFocus();
}

ControllerEntry TfrmController::entry() const
{
    // For the editable boxes, currentText is whatever the user typed, even if it is not one of the
    // items.
    return {edtID->text(), edtNaziv->text(), cbbTip->currentText(), cbbKompjuter->currentText(),
            cbbComPort->currentText()};
}

void TfrmController::writeEntry(const ControllerEntry &e)
{
    NamedQuery &q = *m_gz.qControllers;
    q.setValue(QStringLiteral("IDKontrolera"), e.id);
    q.setValue(QStringLiteral("Naziv"), e.name);
    q.setValue(QStringLiteral("Tip"), e.type);
    q.setValue(QStringLiteral("Kompjuter"), e.computer);
    q.setValue(QStringLiteral("ComPort"), e.comPort);
}

// A save that failed after its record was posted has been rolled back in the database
// only: the record is read again and taken up once more, for the next "U redu".
void TfrmController::ensurePending()
{
    NamedQuery &q = *m_gz.qControllers;
    if (isPending(q))
        return;
    // Only after a failure has left the query without a pending record: it is reread, and the
    // edited row is looked up by its old ID.
    q.requery();
    const int row = m_previousId.isEmpty() ? -1 : rowWhere(q, QStringLiteral("IDKontrolera"), m_previousId);
    // If the edited row no longer exists, or there was no previous ID, a new record is inserted
    // and the previous ID dropped.
    if (row < 0) {
        m_previousId.clear();
        q.insert();
        return;
    }
    q.moveTo(row);
    q.edit();
}

void TfrmController::btnOKClick()
{
    const ControllerEntry e = entry();
    const QString problem = controllerEntryProblem(e);
    // A rejected entry returns before the query is touched, so the pending record stays as it was.
    if (!problem.isEmpty()) {
        MessageBoxes::warning(this, problem);
        return;
    }
    try {
        ensurePending();
        writeEntry(e);
        SaveController(m_gz, m_previousId);
    } catch (const DbError &) {
        MessageBoxes::error(this, SaveErrorText);
        try {
            // Takes the record up again so the next "U redu" has one to write; a second failure is
            // left for that next click.
            ensurePending();
        } catch (const DbError &) {
            // Tried again on the next "U redu".
        }
        return;
    }
    // Set before the requery, so the caller learns the saved ID even if reading the list again
    // fails.
    m_savedId = e.id;
    try {
        NamedQuery &q = *m_gz.qControllers;
        q.requery();
        const int row = rowWhere(q, QStringLiteral("IDKontrolera"), e.id);
        // Making the saved row current lets the caller focus it.
        if (row >= 0)
            q.moveTo(row);
    } catch (const DbError &) {
        // The controller is saved; the lists show it when they are read again.
    }
    accept();
}

void TfrmController::btnComputersClick()
{
    QStringList names;
    {
        // The WaitCursor scope ends once listing is done and the status form is closed, before the
        // list is applied.
        const WaitCursor wait;
        frmStatus->showBusy(ListingComputersText);
        names = m_computers->list();
        frmStatus->close();
    }
    // The typed computer stays unless the first one found replaces it.
    cbbKompjuter->setItemsKeepingText(names);
    // Only for kinds that select the first computer, and only when at least one was found.
    if (m_kind.selectsFirstComputer && !names.isEmpty())
        cbbKompjuter->setCurrentIndex(0);
}

void TfrmController::done(int result)
{
    NamedQuery &q = *m_gz.qControllers;
    // An accepted dialog has already saved its record; any other close cancels the pending record
    // so the shared query is not left in edit or insert mode.
    if (result != QDialog::Accepted && isPending(q))
        q.cancel();
    FixedDialog::done(result);
}
