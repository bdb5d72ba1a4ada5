/*
 * Binds the main window's person commands by name into the CommandTable and carries them out
 * against the person list qPersons and the media history qViewMediaIDHist of the main data module.
 * The four dialogs are built once in the constructor and reused, and both employee dialogs get the
 * departments window. Deletions go through runStatements, which writes the audit record and then
 * the statements in one transaction on the TdmGZ connection. Only when that succeeds is the
 * affected list re-read. Focus handling differs between the menu variants and the panel buttons.
 */
#include "admin/PersonCommands.h"

#include "admin/PersonRecords.h"

#include "admin/uDepartements.h"
#include "admin/uEmployeeDialog.h"
#include "admin/uNewMediaID.h"
#include "db/AuditTrail.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/PinCode.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "widgets/CommandTable.h"
#include "widgets/DataGrid.h"
#include "widgets/MainBrowser.h"
#include "widgets/MessageBoxes.h"

#include <QDialog>

using SqlText::quoted;

PersonCommands::PersonCommands(MainBrowser &browser, CommandTable &commands, QObject *parent)
    : QObject(parent),
      frmDepartements(new TfrmDepartements(browser, browser.dialogParent())),
      frmNewEmployee(new TfrmNewEmployee(browser.dataMain(), browser.dataGZ(), *frmDepartements,
                                         browser.dialogParent())),
      frmEditEmployee(new TfrmEditEmployee(browser.dataMain(), browser.dataGZ(), *frmDepartements,
                                           browser.dialogParent())),
      frmNewMediaID(new TfrmNewMediaID(browser.dataMain(), browser.dataGZ(), browser.dialogParent())),
      m_browser(browser)
{
    // Menu items (…1) and panel buttons (btn…) share the work. Both edits and the menu's delete
    // run inside keepingFocus, and the panel's delete does not. The menu's add passes keepIndex
    // true and the panel's add passes false.
    commands.add(QStringLiteral("Sektori1"), [this] { Sektori1Click(); });
    commands.add(QStringLiteral("DodajOsobu1"), [this] { addPerson(true); });
    commands.add(QStringLiteral("btnAddPerson"), [this] { addPerson(false); });
    commands.add(QStringLiteral("IzmeniOsobu1"), [this] { keepingFocus([this] { editPerson(); }); });
    commands.add(QStringLiteral("btnEditPerson"), [this] { keepingFocus([this] { editPerson(); }); });
    commands.add(QStringLiteral("IzbrisiOsobu1"), [this] { keepingFocus([this] { deletePerson(); }); });
    commands.add(QStringLiteral("btnDeletePerson"), [this] { deletePerson(); });
    commands.add(QStringLiteral("btnAddMedia"), [this] { addMediaID(); });
    commands.add(QStringLiteral("btnDeleteMedia"), [this] { deleteMediaID(); });
}

void PersonCommands::Sektori1Click()
{
    // The same window is handed to both employee dialogs, so its picker mode is set to false
    // explicitly on each opening from this command.
    frmDepartements->setPicker(false);
    frmDepartements->exec();
}

void PersonCommands::keepingFocus(const std::function<void()> &command)
{
    // The index is taken before the command and handed back after it; restoreMasterFocus deals
    // with a list that has become shorter.
    const int index = m_browser.focusedMasterIndex();
    command();
    m_browser.restoreMasterFocus(index);
}

void PersonCommands::runPersonDialog(QDialog *dialog)
{
    QWidget *list = m_browser.masterGrid();
    list->setUpdatesEnabled(false);
    dialog->exec();
    list->setUpdatesEnabled(true);
}

int PersonCommands::personRow(const QString &id) const
{
    NamedQuery *persons = m_browser.dataMain().qPersons;
    // With the query closed, or without an ID column, field stays -1 and the loop never runs, so
    // the result is -1. IDs are compared ignoring case.
    const int field = persons->isActive() ? persons->fieldIndex(QStringLiteral("ID")) : -1;
    for (int row = 0; field >= 0 && row < persons->rowCount(); ++row) {
        if (persons->cell(row, field).toString().compare(id, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

bool PersonCommands::hasFocusedPerson() const
{
    NamedQuery *persons = m_browser.dataMain().qPersons;
    // A person counts as focused only when the list is open and has a current row.
    return persons->isActive() && persons->currentRow() >= 0;
}

void PersonCommands::reread(NamedQuery *query)
{
    try {
        // A failed re-read is shown and swallowed; the change that preceded it is already
        // committed.
        query->requery();
    } catch (const DbError &e) {
        MessageBoxes::error(m_browser.dialogParent(), e.text());
    }
}

bool PersonCommands::runStatements(const QStringList &statements, const std::function<void(const QSqlDatabase &)> &record)
{
    TdmGZ &gz = m_browser.dataGZ();
    try {
        // The audit record is written inside the same transaction as the statements, so the record
        // and the statements stand or fail together. Statements run in list order through the
        // shared qAction, each replacing its text.
        gz.connMain->transaction([&] {
            record(gz.connMain->database());
            for (const QString &sql : statements) {
                gz.qAction->setText(sql);
                gz.qAction->execute();
            }
        });
        return true;
    } catch (const DbError &e) {
        MessageBoxes::error(m_browser.dialogParent(), e.text());
        return false;
    }
}

void PersonCommands::addPerson(bool keepIndex)
{
    // Taken before the dialog, so the earlier position can be restored when the new person is not
    // found.
    const int index = m_browser.focusedMasterIndex();
    runPersonDialog(frmNewEmployee);
    if (frmNewEmployee->result() == QDialog::Accepted) {
        // After a save, the new person's row is looked up by the entered ID; when the list holds
        // it, that row takes the focus and the old index is ignored.
        const int row = personRow(frmNewEmployee->enteredId());
        if (row >= 0) {
            m_browser.restoreMasterFocus(row);
            return;
        }
    }
    // Reached on cancel, or when the entered ID is not in the list.
    if (keepIndex)
        m_browser.restoreMasterFocus(index);
}

void PersonCommands::editPerson()
{
    if (hasFocusedPerson())
        runPersonDialog(frmEditEmployee);
}

void PersonCommands::deletePerson()
{
    // With nobody listed there is nobody to delete.
    if (!hasFocusedPerson())
        return;
    NamedQuery *persons = m_browser.dataMain().qPersons;
    const QString id = persons->asString(QStringLiteral("ID"));
    const QString name = QStringLiteral("%1 %2").arg(persons->asString(QStringLiteral("Prezime")),
                                                     persons->asString(QStringLiteral("Ime")));
    if (!MessageBoxes::question(m_browser.dialogParent(),
                                QStringLiteral("Jeste li sigurni da želite da izbrišete odabranu osobu?\n„%1“?").arg(name),
                                true))
        return;
    // The person's links go too: left under the ID, they would open doors for whoever
    // is given that ID next. The record is the person's.
    if (runStatements(PersonRecords::deleteStatements(id), [&](const QSqlDatabase &db) {
            // One audit record, keyed by IDZaposlenog, stands for all three statements from
            // deleteStatements.
            AuditTrail::recordDeletion(db, QStringLiteral("Zaposleni"), {{QStringLiteral("IDZaposlenog"), id}});
        }))
        reread(persons);
}

void PersonCommands::addMediaID()
{
    // A media ID is always given to someone.
    if (hasFocusedPerson())
        frmNewMediaID->exec();
}

void PersonCommands::deleteMediaID()
{
    if (!MessageBoxes::question(
            m_browser.dialogParent(),
            QStringLiteral("Jeste li sigurni da želite da izbrišete postojeću dodelu Media ID-a zaposlenom?"), true))
        return;
    NamedQuery *persons = m_browser.dataMain().qPersons;
    NamedQuery *media = m_browser.dataMain().qViewMediaIDHist;
    // The person comes from the person list and the media ID from the current row of the media
    // history; each is empty when its list has no current row.
    const QString personID = hasFocusedPerson() ? persons->asString(QStringLiteral("ID")) : QString();
    // The PIN is read before deleting, for SavePinCode afterwards.
    const QString pin = hasFocusedPerson() ? persons->asString(QStringLiteral("PinKod")) : QString();
    const QString mediaID = media->isActive() && media->currentRow() >= 0 ? media->asString(QStringLiteral("IDNo"))
                                                                         : QString();
    if (!runStatements({QStringLiteral("DELETE FROM zaposleni_IDmemorija where idzaposlenog = ") + quoted(personID)
                        + QStringLiteral(" and idNO = ") + quoted(mediaID)},
                       [&](const QSqlDatabase &db) {
                           AuditTrail::recordDeletion(db, QStringLiteral("Zaposleni_IDMemorija"),
                                                      {{QStringLiteral("IDZaposlenog"), personID},
                                                       {QStringLiteral("IDNo"), mediaID}},
                                                      AuditTrail::Action::Unlink);
                       }))
        return;
    // A failed rebuild is not reported: the assignment is gone either way.
    SavePinCode(m_browser.dataGZ(), personID, pin, false, true);
    // Re-read so the deleted assignment leaves the grid.
    reread(media);
}
