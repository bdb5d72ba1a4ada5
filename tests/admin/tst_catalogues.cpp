/*
 * Runs the catalogue windows through one data-driven script, in which each row from
 * addCatalogueRows names a Catalogue describing its table, key column, editors, fill function,
 * expected rows and messages. inCatalogue opens a catalogue window from the main window and runs a
 * body inside it, and inEditor opens an editor through one of that window's buttons. Outcomes are
 * judged by comparing SQL rows read before and after, by the list query's state, and by the
 * message boxes checked with expectShown. start and stop surround every test function and every
 * data row, so each runs against freshly seeded data. A few tests check the main window's list
 * after a window closes, deletion through access links, in-place cell editing, and layouts, saving
 * a picture of each window.
 */
#include "tests/admin/CatalogueFixture.h"
#include "admin/uZones.h"

// New, edit, delete, required fields and duplicate keys in all four catalogues; groups and
// zones on their own queries; the main window after they close; every window once as a picture.
class TestCatalogues : public QObject, public CatalogueFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, so one catalogue's changes never reach
    // the next row.
    void init() { start(); }
    void cleanup() { stop(); }

    // Every _data function that calls addCatalogueRows repeats its test once per catalogue name.
    void newEditAndDelete_data() { addCatalogueRows(); }

    void newEditAndDelete()
    {
        QFETCH(QString, name);
        const Catalogue &c = catalogue(name);
        const QStringList before = m_db->rows(c.rowsSql);
        inCatalogue(c, [&](CatalogueWindow *window) {
            QCOMPARE(window->windowTitle(), window->entry().caption);
            // The first record is focused and shown so.
            QCOMPARE(focusedKey(window), QStringLiteral("X1"));
            QVERIFY(window->grid()->selectionModel()->isRowSelected(0));
            inEditor(window, c.newEditor, "btnAdd", [&](QWidget *editor) {
                // The list is frozen while an editor that closes on confirming is shown.
                QCOMPARE(window->grid()->updatesEnabled(), window->entry().newEditor.staysOpen);
                // The key N'1 carries an apostrophe, so any SQL built from it by plain
                // concatenation would fail. The last argument selects which set of field values
                // fill and row use.
                c.fill(editor, "N'1", 0);
                click(editor, "btnOK");
            });
            // withRow gives the seeded rows plus the expected one, so the comparison also shows
            // that no other row changed.
            QCOMPARE(m_db->rows(c.rowsSql), withRow(before, c.row("N'1", 0)));
            QVERIFY(window->grid()->updatesEnabled());
            QCOMPARE(focusedKey(window), QStringLiteral("N'1"));

            inEditor(window, c.editEditor, "btnEdit", [&](QWidget *editor) {
                QCOMPARE(child<QLineEdit>(editor, "edID")->text(), QStringLiteral("N'1"));
                c.fill(editor, "N'2", 1);
                click(editor, "btnOK");
                QVERIFY(!editor->isVisible());
            });
            QCOMPARE(m_db->rows(c.rowsSql), withRow(before, c.row("N'2", 1)));
            QCOMPARE(focusedKey(window), QStringLiteral("N'2"));

            // Answering no leaves the row in place; the second click answers yes and deletes it,
            // and both questions are checked together below.
            MessageBoxes::setNextAnswer(false);
            click(window, "btnDelete");
            QCOMPARE(m_db->rows(c.rowsSql), withRow(before, c.row("N'2", 1)));
            MessageBoxes::setNextAnswer(true);
            click(window, "btnDelete");
            QCOMPARE(m_db->rows(c.rowsSql), before);
            // The question names the record: its name, or its ID where it has none.
            const QString named = c.deleteQuestion + "\n„" + (c.table == "tblDorvVremenskiIntervali" ? "N'2" : nameOf(1)) + "“?";
            expectShown({{Kind::Question, named}, {Kind::Question, named}});
            click(window, "btnClose");
        });
        // The list's query is open only while its window is shown.
        QVERIFY(!child<CatalogueWindow>(w, c.window)->grid()->boundModel()->query()->isActive());
    }

    void emptyRequiredFieldKeepsTheEditorOpen_data() { addCatalogueRows(); }

    void emptyRequiredFieldKeepsTheEditorOpen()
    {
        QFETCH(QString, name);
        const Catalogue &c = catalogue(name);
        const QStringList before = m_db->rows(c.rowsSql);
        inCatalogue(c, [&](CatalogueWindow *window) {
            NamedQuery *list = window->grid()->boundModel()->query();
            const int rows = list->rowCount();
            inEditor(window, c.newEditor, "btnAdd", [&](QWidget *editor) {
                // A key of blanks counts as empty, so the editor warns and stays open.
                c.fill(editor, "  ", 0);
                click(editor, "btnOK");
                expectShown({{Kind::Warning, c.requiredWarning}});
                QVERIFY(editor->isVisible());
                QCOMPARE(m_db->rows(c.rowsSql), before);
                // Nothing is left pending in the list's query.
                QCOMPARE(list->state(), NamedQuery::Browse);
                QCOMPARE(list->rowCount(), rows);
                // What was typed is still there: the ID alone completes the record.
                setText(editor, "edID", "N1");
                click(editor, "btnOK");
            });
            QCOMPARE(m_db->rows(c.rowsSql), withRow(before, c.row("N1", 0)));

            focusRecord(window, "X1");
            const QStringList stored = m_db->rows(c.rowsSql);
            inEditor(window, c.editEditor, "btnEdit", [&](QWidget *editor) {
                // Clearing the ID of the existing X1 is refused in the same way, and X1 stays as
                // stored.
                setText(editor, "edID", "");
                click(editor, "btnOK");
                expectShown({{Kind::Warning, c.requiredWarning}});
                QVERIFY(editor->isVisible());
            });
            QCOMPARE(m_db->rows(c.rowsSql), stored);
            QCOMPARE(list->state(), NamedQuery::Browse);
        });
    }

    void duplicateKeyShowsTheErrorAndStoresNothing_data() { addCatalogueRows(); }

    void duplicateKeyShowsTheErrorAndStoresNothing()
    {
        QFETCH(QString, name);
        const Catalogue &c = catalogue(name);
        const QStringList before = m_db->rows(c.rowsSql);
        inCatalogue(c, [&](CatalogueWindow *window) {
            NamedQuery *list = window->grid()->boundModel()->query();
            const int rows = list->rowCount();
            inEditor(window, c.newEditor, "btnAdd", [&](QWidget *editor) {
                // The lower-case x1 collides with the seeded X1, so the insert fails with
                // InputError, reported after the editor has closed.
                c.fill(editor, "x1", 0); // keys compare without regard to case
                click(editor, "btnOK");
            });
            expectShown({{Kind::Error, InputError}});
            QCOMPARE(m_db->rows(c.rowsSql), before);
            QCOMPARE(list->state(), NamedQuery::Browse);
            QCOMPARE(list->rowCount(), rows);

            focusRecord(window, "X2");
            inEditor(window, c.editEditor, "btnEdit", [&](QWidget *editor) {
                // Renaming X2's key to X1 collides as well. Here the editor closes and the
                // catalogue's own editError is shown, with the list back in Browse.
                c.fill(editor, "X1", 1);
                click(editor, "btnOK");
                QVERIFY(!editor->isVisible());
            });
            expectShown({{Kind::Error, c.editError}});
            QCOMPARE(m_db->rows(c.rowsSql), before);
            QCOMPARE(list->state(), NamedQuery::Browse);
        });
    }

    void editOfARecordDeletedMeanwhileStoresNothing_data() { addCatalogueRows(); }

    // Another workstation deleted the record while the list showed it: the change
    // reaches no row, and that is reported, not taken for a success.
    void editOfARecordDeletedMeanwhileStoresNothing()
    {
        QFETCH(QString, name);
        const Catalogue &c = catalogue(name);
        inCatalogue(c, [&](CatalogueWindow *window) {
            focusRecord(window, "X1");
            // The row is deleted behind the window's back with plain SQL while the list still
            // shows it focused.
            m_db->exec("DELETE FROM " + c.table + " WHERE " + c.keyColumn + " = 'X1'");
            const QStringList before = m_db->rows(c.rowsSql);
            inEditor(window, c.editEditor, "btnEdit", [&](QWidget *editor) {
                c.fill(editor, "X1", 1);
                click(editor, "btnOK");
            });
            expectShown({{Kind::Error, c.editError}});
            QCOMPARE(m_db->rows(c.rowsSql), before);
        });
    }

    void closingGroupsOrZonesRereadsTheMainList_data()
    {
        // view is the main window's view, chosen with selectView; name is the catalogue opened.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("name");
        QTest::newRow("groups") << "Grupe" << "groups";
        QTest::newRow("zones") << "Zone" << "zones";
    }

    void closingGroupsOrZonesRereadsTheMainList()
    {
        QFETCH(QString, view);
        QFETCH(QString, name);
        const Catalogue &c = catalogue(name);
        selectView(view);
        const int before = w->masterQuery()->rowCount();
        inCatalogue(c, [&](CatalogueWindow *window) {
            inEditor(window, c.newEditor, "btnAdd", [&](QWidget *editor) {
                c.fill(editor, "N1", 0);
                click(editor, "btnOK");
            });
            // The main window's list follows only once the window closes.
            QCOMPARE(w->masterQuery()->rowCount(), before);
        });
        // After closing, the main list has exactly one more row, and column 1 contains the new key
        // N1.
        QCOMPARE(w->masterQuery()->rowCount(), before + 1);
        QStringList ids;
        for (int r = 0; r < w->masterGrid()->model()->rowCount(); ++r)
            ids.append(w->masterGrid()->model()->index(r, 1).data().toString());
        QVERIFY(ids.contains("N1"));
    }

    void deleteRemovesOnlyTheFocusedOfSeveralSelectedZones()
    {
        inCatalogue(catalogue("zones"), [&](CatalogueWindow *window) {
            DataGrid *grid = window->grid();
            focusRecord(window, "X1");
            // In the order of IDZone the rows are X1, X2, Z1, Z2, so row 2 is Z1. The Ctrl-click
            // adds Z1 to the selection with X1 and moves the focus to it.
            const int z1 = 2; // X1, X2, Z1, Z2 in the order of IDZone
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              grid->visualRect(grid->model()->index(z1, 1)).center());
            QCOMPARE(grid->selectedQueryRows().size(), 2);
            QCOMPARE(focusedKey(window), QStringLiteral("Z1"));
            const QString name = m_db->scalar("SELECT Naziv FROM tblDorvZone WHERE IDZone = 'Z1'").toString();
            MessageBoxes::setNextAnswer(true);
            click(window, "btnDelete");
            // The question names only the focused zone and adds the text on its links to access
            // points, zoneAccessPointLinksText(1).
            expectShown({{Kind::Question, "Jeste li sigurni da želite da izbrišete odabranu zonu?\n„" + name + "“?\n"
                                              + zoneAccessPointLinksText(1)}});
        });
        // Only Z1 is gone; X1, still selected, is kept.
        QCOMPARE(m_db->rows("SELECT IDZone FROM tblDorvZone ORDER BY 1"), QStringList({"X1", "X2", "Z2"}));
    }

    // Controller 1 opens zone Z1 through access point X1; person P1 reaches the zone
    // directly or through group X1. Deleting the zone, the group or the access point
    // through its window takes P1's key out of the controller's list.
    void deleteThroughTheWindowTakesTheKeysOut_data()
    {
        // The zone and access point rows link P1 to Z1 directly; the group row links group X1,
        // which P1 belongs to, to Z1.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        const QString direct = "INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone, IDVremenskogintervala, "
                               "UkljucenIPinKod) VALUES (1, 'P1', 'Z1', 1, 0)";
        QTest::newRow("zone") << "zones" << direct;
        QTest::newRow("group") << "groups"
                               << "INSERT INTO tblDorvGrupe_Zone (ID, IDGrupe, IDZone, IDVremenskogintervala, "
                                  "UkljucenIPinKod) VALUES (1, 'X1', 'Z1', 1, 0)";
        QTest::newRow("access point") << "access points" << direct;
    }

    void deleteThroughTheWindowTakesTheKeysOut()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        // This builds the chain the terminal view follows: P1's media ID, P1 in group X1, the zone
        // link under test, controller '1', its contact 1, and that contact mapped to access point
        // X1. Before any deletion, the view lists exactly that media ID for the controller.
        m_db->exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) VALUES "
                   "('A200000001B81C02', 'P1', '2020-01-01 00:00:00')");
        m_db->exec("INSERT INTO tblDorvOsobe_Grupe (ID, IDZaposlenog, IDGrupe, Status) VALUES (1, 'P1', 'X1', 1)");
        m_db->exec(link);
        m_db->exec("INSERT INTO tblDorvKontroleri (IDKontrolera, Naziv, Tip) VALUES ('1', 'Vrata', 'TK71')");
        m_db->exec("INSERT INTO tblDorvKontakti (IDKontakta, idkontrolera, RBTouchKontakta, MerodavnaTabela) "
                   "VALUES (1, '1', '1', 1)");
        m_db->exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa (IDKontakta, IDTackePristupa) VALUES (1, 'X1')");
        const QString list = "SELECT IDNo FROM viewDorvPodaciZaTerminale WHERE idkontrolera = '1'";
        QCOMPARE(m_db->rows(list), QStringList({"A200000001B81C02"}));
        const Catalogue &c = catalogue(name);
        inCatalogue(c, [&](CatalogueWindow *window) {
            // The zone deleted is Z1; the group and access point deleted are both keyed X1.
            focusRecord(window, name == "zones" ? "Z1" : "X1");
            MessageBoxes::setNextAnswer(true);
            click(window, "btnDelete");
            // The confirmation boxes are taken off the recorded list; their texts are not checked
            // in this test.
            MessageBoxes::takeShown();
        });
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM " + c.table + " WHERE " + c.keyColumn + " = "
                              + (name == "zones" ? "'Z1'" : "'X1'")).toInt(), 0);
        QCOMPARE(m_db->rows(list), QStringList());
    }

    void groupCellsAreEditedInPlace()
    {
        inCatalogue(catalogue("groups"), [&](CatalogueWindow *window) {
            DataGrid *grid = window->grid();
            NamedQuery *list = window->grid()->boundModel()->query();
            focusRecord(window, "X1");
            const QModelIndex name = grid->model()->index(grid->currentIndex().row(), 1);
            // The first double-click only switches the grid to cell selection; the second one
            // opens the cell's line editor inside the viewport.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
            QVERIFY(grid->cellSelection());
            // The next double-click opens the cell's editor.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
            auto *cell = grid->viewport()->findChild<QLineEdit *>();
            QVERIFY(cell && cell->isVisible());
            cell->selectAll();
            QTest::keyClicks(cell, "Nova");
            QTest::keyClick(cell, Qt::Key_Return);
            // The editor hands its text over once the key press is done with.
            QTRY_COMPARE(list->state(), NamedQuery::Edit);
            // Leaving the row stores it and goes back to row selection.
            focusRecord(window, "X2");
            QCOMPARE(list->state(), NamedQuery::Browse);
            QVERIFY(!grid->cellSelection());
            QCOMPARE(m_db->scalar("SELECT Naziv FROM tblDorvGrupe WHERE IDGrupe = 'X1'").toString(), QStringLiteral("Nova"));

            // An empty key is refused; a duplicate one fails when the row is left.
            grid->setCellSelection(true);
            // Column 0 of the current row, X2 after the move above, is the group key.
            const QModelIndex key = grid->model()->index(grid->currentIndex().row(), 0);
            QVERIFY(!grid->model()->setData(key, QString()));
            expectShown({{Kind::Warning, "Polja \"ID grupe\" and \"Naziv grupe\" moraju biti popunjena."}});
            // The duplicate key is accepted into the pending edit; the error only comes when the
            // row is left, after which the edit is dropped and the cell shows X2 again.
            QVERIFY(grid->model()->setData(key, "X1"));
            focusRecord(window, "X1");
            expectShown({{Kind::Error, InputError}});
            QCOMPARE(list->state(), NamedQuery::Browse);
            QCOMPARE(key.data().toString(), QStringLiteral("X2"));
        });
        // Only the name change from the in-place edit was stored: X1 is now "Nova" and X2 kept its
        // key.
        QCOMPARE(m_db->rows("SELECT IDGrupe || '|' || Naziv FROM tblDorvGrupe ORDER BY 1"),
                 QStringList({"X1|Nova", "X2|Druga"}));
    }

    void windowsShowEveryFieldInside_data() { addCatalogueRows(); }

    void windowsShowEveryFieldInside()
    {
        QFETCH(QString, name);
        const Catalogue &c = catalogue(name);
        // Saves a picture of the window into the temporary directory, named after its objectName.
        // Then every direct child that is visible must lie fully within the window's rectangle;
        // nested widgets are not checked.
        const auto check = [](QWidget *window) {
            window->grab().save(QDir::temp().filePath("dorvalen-" + window->objectName() + ".png"));
            for (QWidget *part : window->findChildren<QWidget *>()) {
                if (!part->isVisibleTo(window) || part->parentWidget() != window)
                    continue;
                QVERIFY2(window->rect().contains(part->geometry()), qPrintable(part->objectName()));
            }
        };
        inCatalogue(c, [&](CatalogueWindow *window) {
            check(window);
            // A record is focused first so that the edit editor opens on existing data; the same
            // check runs on the window and on both editors.
            focusRecord(window, "X1");
            inEditor(window, c.newEditor, "btnAdd", check);
            inEditor(window, c.editEditor, "btnEdit", check);
        });
    }
};

QTEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
