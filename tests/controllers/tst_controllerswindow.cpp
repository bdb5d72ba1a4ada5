/*
 * Qt Test checks for the controllers window of the main program. Each test starts from a fresh
 * SQLite file filled by fillControllers and a newly started program whose computer list is
 * replaced by a fake one. inWindow registers a handler for the modal "frmControllers" before
 * triggering the menu action. The handler runs the test's action and then closes the window.
 * Dialogs opened from inside the window are handled the same way: whenModalShown is registered
 * before the click that opens them. Message boxes are scripted, so any box a test expects must be
 * taken with takeShown, since cleanup fails on any box left over.
 */
#include "app/uDorvalen.h"
#include "controllers/ControllerCommands.h"
#include "db/NamedQuery.h"
#include "db/uDMGZ.h"
#include "link/devices/TDevice.h"
#include "link/devices/uGlobalVars.h"
#include "tests/controllers/ControllerFixtures.h"
#include "tests/controllers/ControllerWindowDriver.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TempDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QTest>

#include <memory>

using Kind = MessageBoxes::Kind;

namespace {

// Collects each column's horizontal header text in column order, so the tests can compare the
// column titles as one list.
QStringList headers(DataGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Flattens each model row into its cell texts joined by '|', for example "5|Hala|TK71|PC1|COM3".
// Empty cells leave adjacent bars, so a contact without an access point reads "1||".
QStringList rowsOf(DataGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            cells << grid->model()->index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

// Makes column 0 of the given row current. The tests rely on this, because moving the focus in the
// controllers grid is what changes the contacts grid.
void focusRow(DataGrid *grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

} // namespace

// The controllers window as the operator reaches it, through "Konfiguracija" ->
// "Kontroleri": the catalogue, its touch contacts and their access points, and the
// device table rebuilt when the window closes.
class TestControllersWindow : public QObject
{
    Q_OBJECT

private:
    // Both objects are recreated for every test in init and released in cleanup.
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<StartedProgram> m_program;
    TfrmDorvalen *w = nullptr;

    // Opens the window from the menu, runs action in it and closes it with "Zatvori".
    void inWindow(const std::function<void(QWidget *)> &action)
    {
        // The handler must be in place before the trigger because the window is modal. By the time
        // inWindow returns, the action has run and the window is closed, which is why the tests
        // read their captured values only afterwards.
        whenModalShown(
            [action](QWidget *window) {
                action(window);
                click(window, "btnOK");
            },
            "frmControllers");
        w->Kontroleri1->trigger();
    }

    // Both grids are found by object name inside the window that the handler receives.
    static DataGrid *controllers(QWidget *window) { return child<DataGrid>(window, "gridControllers"); }
    static DataGrid *contacts(QWidget *window) { return child<DataGrid>(window, "gridContacts"); }

private slots:
    void init()
    {
        // In scripted mode boxes are recorded and answered from setNextAnswer instead of waiting
        // for the operator.
        MessageBoxes::setScripted(true);
        m_db = std::make_unique<TempDatabase>();
        // The catalogue is written before the program starts, so the program reads it, and builds
        // its device table from it, when it opens the database.
        fillControllers(*m_db);
        m_program = std::make_unique<StartedProgram>("Provider=SQLite;Data Source=" + m_db->fileName());
        w = &m_program->window();
        // With the fake list, "btnComputers" in the new-controller dialog yields "PC7", which is
        // the computer expected for an added controller.
        w->findChild<ControllerCommands *>()->useComputers(std::make_unique<FakeComputers>(QStringList{"PC7"}));
        // Waits until the main window is shown before the menu action is triggered.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void cleanup()
    {
        // The program, which holds the connection to the file, goes before the temporary database.
        m_program.reset();
        m_db.reset();
        // This catches any message box a test did not expect or did not take.
        QCOMPARE(MessageBoxes::takeShown().size(), 0);
    }

    void showsTheCatalogueAndTheFocusedControllersContacts()
    {
        QVERIFY(w->Kontroleri1->isEnabled());
        QStringList catalogue, firstContacts, thirdContacts, columns, contactColumns;
        QString title, count, group;
        inWindow([&](QWidget *window) {
            title = window->windowTitle();
            columns = headers(controllers(window));
            contactColumns = headers(contacts(window));
            catalogue = rowsOf(controllers(window));
            count = child<QLabel>(window, "lblCount")->text();
            firstContacts = rowsOf(contacts(window));
            // The third controller (ID 11, a TK96) has no contacts. Focus then returns to the
            // first row.
            focusRow(controllers(window), 2);
            thirdContacts = rowsOf(contacts(window));
            focusRow(controllers(window), 0);
        });
        QCOMPARE(title, QStringLiteral("Kontroleri i registraciona mesta"));
        QCOMPARE(columns, QStringList({"ID Kontrolera", "Naziv", "Tip", "Računar", "COM port"}));
        QCOMPARE(contactColumns, QStringList({"RB kontakta", "ID tačke pristupa", "Naziv"}));
        QCOMPARE(catalogue, QStringList({"5|Hala|TK71|PC1|COM3", "9|Kapija|TK71D|PC2|COM12", "11|Rampa|TK96|PC1|COM1"}));
        QCOMPARE(count, QStringLiteral("3"));
        QCOMPARE(firstContacts, QStringList({"1|AP1|Ulaz", "2|AP2|Izlaz"}));
        // A model without contacts shows an empty list.
        QCOMPARE(thirdContacts, QStringList());
        // After the window closes, neither query that fed its grids is left open.
        QVERIFY(!w->dataGZ().qControllers->isActive());
        QVERIFY(!w->dataGZ().viewDorvKontroleri_tackePristupa->isActive());
    }

    void addedControllerReachesTheDeviceTableOnClose()
    {
        QStringList afterAdd, newContacts;
        QString count;
        inWindow([&](QWidget *window) {
            whenModalShown(
                [](QWidget *d) {
                    // Fills the dialog's fields in order, leaving the computer empty.
                    // "btnComputers" then fills it from the fake list.
                    enter(d, {"TK71D", "7", "Ulaz", "", "COM1"});
                    click(d, "btnComputers");
                    click(d, "btnOK");
                },
                "frmNewController");
            click(window, "btnNew");
            afterAdd = rowsOf(controllers(window));
            count = child<QLabel>(window, "lblCount")->text();
            newContacts = rowsOf(contacts(window));
            // Not yet: the device table follows when the window closes.
            QCOMPARE(globals().Devices.CountDevices(), 3);
        });
        QCOMPARE(afterAdd.last(), QStringLiteral("7|Ulaz|TK71D|PC7|COM1"));
        QCOMPARE(count, QStringLiteral("4"));
        // The new TK71D starts with two contacts, neither linked to an access point.
        QCOMPARE(newContacts, QStringList({"1||", "2||"}));

        QStringList devices;
        for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
            // Builds "slot:ID|Name|Type|Computer|Port" for each filled slot. The port is a number
            // here, so COM1 shows as 1.
            if (const TDevice *d = globals().Devices.Device(slot))
                devices << QStringLiteral("%1:%2|%3|%4|%5|%6").arg(slot).arg(d->ID, d->Name, d->DevType, d->CompName)
                                   .arg(d->PortNum);
        }
        // In the order the catalogue query returns the rows.
        QStringList catalogue;
        // The first '|'-separated field of each row is the controller ID, kept in the order the
        // plain catalogue query returns it.
        for (const QString &row : m_db->rows("SELECT *\nFROM tblDorvKontroleri"))
            catalogue << row.section('|', 0, 0);
        // The k-th filled slot must be slot k and hold the k-th catalogue controller, so the table
        // is packed from slot 0 without gaps, in catalogue order.
        QCOMPARE(devices.size(), catalogue.size());
        for (int k = 0; k < catalogue.size(); ++k)
            QVERIFY2(devices[k].startsWith(QStringLiteral("%1:%2|").arg(k).arg(catalogue[k])), qPrintable(devices[k]));
        // The new controller sits at its catalogue position with its computer and numeric port.
        QVERIFY(devices.contains(QStringLiteral("%1:7|Ulaz|TK71D|PC7|1").arg(catalogue.indexOf("7"))));
    }

    void editKeepsTheFocusAndTheLinks()
    {
        QString focused;
        QStringList linked;
        inWindow([&](QWidget *window) {
            // Focuses controller 9, "Kapija", before editing it.
            focusRow(controllers(window), 1);
            whenModalShown(
                [](QWidget *d) {
                    child<QLineEdit>(d, "edtNaziv")->setText("Glavna kapija");
                    click(d, "btnOK");
                },
                "frmEditController");
            click(window, "btnEdit");
            // Reads the name from the current record of the catalogue query, which shows that the
            // focus stayed on the edited controller after the refresh.
            focused = w->dataGZ().qControllers->asString("Naziv");
            linked = rowsOf(contacts(window));
        });
        QCOMPARE(focused, QStringLiteral("Glavna kapija"));
        // The contacts of controller 9 are shown again with their link unchanged.
        QCOMPARE(linked, QStringList({"1|AP3|Garaža", "2||"}));
    }

    void deleteAsksFirst_data()
    {
        // "yes" and "no" answer the delete question. Only "yes" may change anything.
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        // A snapshot of the database before the window opens, used to prove that a "no" changes
        // nothing.
        const QStringList before = catalogueSnapshot(*m_db);
        QList<MessageBoxes::Shown> shown;
        QStringList left;
        inWindow([&](QWidget *window) {
            // The answer is queued before the click, so the question box takes it.
            MessageBoxes::setNextAnswer(yes);
            click(window, "btnDelete");
            // Taken inside the window so that cleanup does not see the question as unexpected.
            shown = MessageBoxes::takeShown();
            left = rowsOf(controllers(window));
        });
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, Kind::Question);
        QCOMPARE(shown.first().text, QStringLiteral("Jeste li sigurni da želite da izbrišete odabrani kontroler?"));
        if (!yes) {
            QCOMPARE(catalogueSnapshot(*m_db), before);
            return;
        }
        // With the first row focused, controller 5 is the one deleted. Its contacts and links go
        // with it, and the device table drops from 3 to 2 on close.
        QCOMPARE(left, QStringList({"9|Kapija|TK71D|PC2|COM12", "11|Rampa|TK96|PC1|COM1"}));
        QCOMPARE(contactsOf(*m_db, "5"), QStringList());
        QCOMPARE(orphanLinks(*m_db), 0);
        QCOMPARE(globals().Devices.CountDevices(), 2);
    }

    void linkingAContact()
    {
        QStringList offered, afterLink;
        QStringList fields;
        QString current;
        inWindow([&](QWidget *window) {
            // The first controller (5, "Hala") is focused by default, so this selects its second
            // contact, currently linked to AP2.
            focusRow(contacts(window), 1);
            whenModalShown(
                [&](QWidget *d) {
                    QCOMPARE(d->windowTitle(), QStringLiteral("Veza registracionog mesta i tačke pristupa"));
                    for (const char *name : {"edtIDKontrolera", "edtNazivKontrolera", "edtRBKontakta"})
                        fields << child<QLineEdit>(d, name)->text();
                    QVERIFY(child<QLineEdit>(d, "edtNazivKontrolera")->isReadOnly());
                    auto *list = child<QComboBox>(d, "cbbTackaPristupa");
                    offered = itemsOf(list);
                    current = list->currentText();
                    // Picking "Magacin" replaces the contact's current link, as the afterLink rows
                    // show.
                    list->setCurrentIndex(list->findText("Magacin"));
                    click(d, "btnAdd");
                },
                "frmLinkTouchContact_AccessPoint");
            // "Button1" opens the link dialog for the focused contact.
            click(window, "Button1");
            afterLink = rowsOf(contacts(window));
        });
        // The dialog shows the controller's ID, its name and the contact number.
        QCOMPARE(fields, QStringList({"5", "Hala", "2"}));
        // AP1 opens two zones and is offered once.
        QCOMPARE(offered, QStringList({"Ulaz", "Izlaz", "Garaža", "Magacin"}));
        // The access point already linked to the contact is preselected.
        QCOMPARE(current, QStringLiteral("Izlaz"));
        QCOMPARE(afterLink, QStringList({"1|AP1|Ulaz", "2|AP4|Magacin"}));
        // Exactly one link row remains for this contact in the link table, now pointing at AP4.
        QCOMPARE(m_db->rows("SELECT IDTackePristupa FROM tblDorvKontaktiKontrolera_TackePristupa WHERE IDKontakta = 11"),
                 QStringList{"AP4"});
    }

    void linkDialogWritesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("warning");
        // "btnAdd" without a chosen access point must warn. The row named "Otkaži" clicks "btnOK"
        // and must show nothing.
        QTest::newRow("U redu without an access point")
            << "btnAdd" << QStringLiteral("Polje \"Tacka pristupa\" mora biti popunjeno.");
        QTest::newRow("Otkaži") << "btnOK" << QString();
    }

    void linkDialogWritesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, warning);
        const QStringList before = catalogueSnapshot(*m_db);
        bool closed = false;
        QList<MessageBoxes::Shown> shown;
        inWindow([&](QWidget *window) {
            focusRow(controllers(window), 1);
            focusRow(contacts(window), 1); // contact 2 of controller 9 has no link
            // A QPointer becomes null if the dialog is deleted. closed therefore requires that the
            // handler ran, that the dialog still exists and that it is hidden.
            QPointer<QWidget> dialog;
            whenModalShown(
                [&](QWidget *d) {
                    dialog = d;
                    // No access point is preselected for an unlinked contact.
                    QCOMPARE(child<QComboBox>(d, "cbbTackaPristupa")->currentIndex(), -1);
                    click(d, qPrintable(button));
                },
                "frmLinkTouchContact_AccessPoint");
            click(window, "Button1");
            closed = dialog && !dialog->isVisible();
            shown = MessageBoxes::takeShown();
        });
        QVERIFY(closed);
        QCOMPARE(catalogueSnapshot(*m_db), before);
        // An empty warning means no box may appear at all.
        QCOMPARE(shown.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(shown.first().kind, Kind::Warning);
            QCOMPARE(shown.first().text, warning);
        }
    }

    void unlinking()
    {
        QStringList afterFirst;
        QStringList afterSecond;
        inWindow([&](QWidget *window) {
            // Without any focusing, the first contact of the first controller is current.
            click(window, "Button2"); // contact 1 of controller 5, linked to AP1
            afterFirst = rowsOf(contacts(window));
            focusRow(contacts(window), 0);
            click(window, "Button2"); // now without a link: nothing to remove, nothing said
            afterSecond = rowsOf(contacts(window));
        });
        QCOMPARE(afterFirst, QStringList({"1||", "2|AP2|Izlaz"}));
        // The second press changes nothing, and cleanup would fail on any box it showed.
        QCOMPARE(afterSecond, afterFirst);
        // Both contact rows of controller 5 stay. Only the first loses its access point.
        QCOMPARE(contactsOf(*m_db, "5"), QStringList({"1|1|", "2|1|AP2"}));
    }

    void unreadableCatalogueIsReportedOnce()
    {
        // Renaming the catalogue table makes every read of it fail while the rest of the database
        // stays intact.
        m_db->exec("ALTER TABLE tblDorvKontroleri RENAME TO tblDorvKontroleriStari");
        int rows = -1;
        inWindow([&](QWidget *window) {
            QTest::qWait(50); // activation changes, too, read the lists again
            rows = controllers(window)->model()->rowCount();
        });
        // The grid stays empty when the catalogue cannot be read.
        QCOMPARE(rows, 0);
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QStringList texts;
        for (const MessageBoxes::Shown &s : shown)
            texts << s.text;
        // The window's, then the device table's rebuild after it closed.
        QCOMPARE(texts, QStringList({"Greška pri čitanju kontrolera iz baze.",
                                     "Greška pri čitanju kontrolera iz baze. Tabela uređaja nije promenjena."}));
        // The failed rebuild leaves the three devices loaded at start in place.
        QCOMPARE(globals().Devices.CountDevices(), 3);
    }

    void contactButtonsWithoutContactsDoNothing()
    {
        const QStringList before = catalogueSnapshot(*m_db);
        inWindow([&](QWidget *window) {
            // A TK96 has no contacts, so both contact buttons have nothing to act on.
            focusRow(controllers(window), 2); // a TK96
            QCOMPARE(contacts(window)->model()->rowCount(), 0);
            // Fails if either click opens any modal dialog.
            expectNoModal([&] {
                click(window, "Button1");
                click(window, "Button2");
            });
        });
        // Pressing the buttons without contacts wrote nothing to the database.
        QCOMPARE(catalogueSnapshot(*m_db), before);
    }
};

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestControllersWindow)
#include "tst_controllerswindow.moc"
