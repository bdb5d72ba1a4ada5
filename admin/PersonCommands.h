#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class CommandTable;
class MainBrowser;
class NamedQuery;
class QDialog;
class QSqlDatabase;
class TfrmDepartements;
class TfrmEditEmployee;
class TfrmNewEmployee;
class TfrmNewMediaID;

// The main window's commands for the register of persons: "Konfiguracija" -> "Sektori",
// adding, editing and deleting persons from the context menu and the person panel, and
// the media IDs under the panel's list. The windows are made once, here.
class PersonCommands : public QObject
{
    Q_OBJECT

public:
    PersonCommands(MainBrowser &browser, CommandTable &commands, QObject *parent);

    TfrmDepartements *const frmDepartements;
    TfrmNewEmployee *const frmNewEmployee;
    TfrmEditEmployee *const frmEditEmployee;
    TfrmNewMediaID *const frmNewMediaID;

private:
    void Sektori1Click();
    // The new person takes the focus once saved; otherwise, with keepIndex, the row at the
    // index focused before does.
    void addPerson(bool keepIndex);
    void editPerson();
    void deletePerson();
    void addMediaID();
    void deleteMediaID();

    // The context menu's rule: the focused row's index before, the same index (or the
    // row before it, when the list got shorter) afterwards, the detail list re-read.
    // The row of the person list holding id; -1 when none does.
    int personRow(const QString &id) const;
    void keepingFocus(const std::function<void()> &command);
    // The master list does not redraw while a person dialog is open.
    void runPersonDialog(QDialog *dialog);
    bool hasFocusedPerson() const;
    // Runs statements on TdmGZ's action query in one transaction of their own, with their
    // record on the audit trail (made first, by record); false, after an error box with
    // the database's text, when the database refused one.
    bool runStatements(const QStringList &statements, const std::function<void(const QSqlDatabase &)> &record);
    void reread(NamedQuery *query);

    MainBrowser &m_browser;
};
