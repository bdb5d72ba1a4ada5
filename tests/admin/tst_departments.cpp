/*
 * Exercises the department catalogue of the admin program through its windows. Each test builds a
 * fresh AdminProgram over a temporary database seeded by fillDepartments, opens the "Sektori" list
 * from the main window's action, and drives its grid and its new and edit dialogs with simulated
 * input. The helpers follow a fixed order: a handler for the modal window is registered first,
 * then the action or button that opens it is fired, and each handler must close what it opened so
 * the modal loop returns. Results are then checked against database rows, grid cells, the captured
 * message boxes and whether the main connection is still in a transaction.
 */
#include "tests/admin/AdminFixture.h"

#include "admin/uDepartements.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "link/devices/uGlobalVars.h"

#include <QHeaderView>

namespace {

// Seeds six departments and three persons. S1 is the only root with a NULL parent, while 7 has an
// empty-string parent, so the '<null>' marker tells the two apart. S4 sits under S2, which gives
// S1 a grandchild for the loop checks.
void fillDepartments(TempDatabase &db)
{
    // Two departments share the name "Prodaja"; "Siroce" names a parent S8 that is gone.
    db.exec("INSERT INTO Sektor (IDSektora, NazivSektora, Nadredjeni) VALUES ('S1', 'Uprava', NULL), "
            "('S2', 'Prodaja', 'S1'), ('S3', 'Prodaja', 'S1'), ('S4', 'Magacin', 'S2'), ('7', 'Sedmi', ''), "
            "('S9', 'Siroce', 'S8')");
    // P1 is in S2, P2 in S4 and P3 in S1. The counts departmentInUseText(1, 2) in
    // deleteDepartment_data match S1: one person (P3) and two direct children (S2, S3), with S4
    // only a grandchild.
    db.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES "
            "('P1', 'Perić', 'Ana', 'S2'), ('P2', 'Jović', 'Marko', 'S4'), ('P3', 'Ilić', 'Iva', 'S1')");
}

// Rows come back joined with '|'. COALESCE marks NULL as '<null>', so an empty-string parent stays
// an empty last field, as in "7|Sedmi|" versus "S1|Uprava|<null>". The text ordering puts "7" and
// "M'4" before "S1".
const QString kAllDepartments = QStringLiteral(
    "SELECT IDSektora, NazivSektora, COALESCE(Nadredjeni, '<null>') FROM Sektor ORDER BY IDSektora");
// Rows look like "P1|S2"; the tests compare them to show that persons follow a renamed department
// ID.
const QString kAllPersons = QStringLiteral("SELECT IDZaposlenog, IDSektora FROM Zaposleni ORDER BY IDZaposlenog");
// Full texts of the two warnings the dialogs must show. The tests compare whole strings, so any
// change of wording in the dialogs has to be mirrored in these constants.
const QString kFilled = QStringLiteral("\"ID sektora\" i \"Naziv sektora\" moraju biti popunjeni.");
const QString kLoop =
    QStringLiteral("\"Nadređeni sektor\" ne može biti sam sektor niti neki od njegovih podređenih sektora.");

} // namespace

// Qt Test runs init before and cleanup after every test slot and every data row, so each case
// starts from the freshly seeded database.
class TestDepartments : public QObject
{
    Q_OBJECT

private:
    // Owns the program together with its temporary database; cleanup resets it, which destroys
    // both.
    std::unique_ptr<AdminProgram> m_program;
    // Points into m_program's window, so it is valid only between init and cleanup.
    TfrmDorvalen *w = nullptr;

    TempDatabase &db() { return m_program->db; }
    // Almost every test ends by asserting this is false, showing that each save, refusal or cancel
    // path finished or rolled back its transaction.
    bool inTransaction() const { return w->dmGZ->connMain->inTransaction(); }

    // Opens "Konfiguracija" -> "Sektori" and runs act in it; act closes it.
    void inDepartments(const std::function<void(QWidget *)> &act)
    {
        // The handler must be registered before the trigger, because the list opens modally and
        // blocks. act then runs inside that loop, and trigger returns only after act closes the
        // list.
        whenModalShown(act, QStringLiteral("frmDepartements"));
        w->Sektori1->trigger();
    }
    // Makes current the grid row whose first cell equals id, and records a failure when there is
    // none. The edit and delete buttons act on the current row.
    static void focus(QWidget *list, const QString &id)
    {
        auto *grid = child<DataGrid>(list, QStringLiteral("gridDepartements"));
        // indexOf yields -1 when no first-column cell equals id.
        const int row = int(columnTexts(grid, 0).indexOf(id));
        if (row < 0)
            QTest::qFail(qPrintable("no department " + id), __FILE__, __LINE__);
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    // From the list, opens the new (focused empty) or edit (focused on id) dialog.
    static void openDialog(QWidget *list, const QString &focused, const std::function<void(QWidget *)> &act)
    {
        // An empty focused string selects the new dialog. Otherwise the row is focused before the
        // click, because the edit dialog shows the current row's values.
        if (focused.isEmpty()) {
            whenModalShown(act, QStringLiteral("frmNewDepartement"));
            click(list, QStringLiteral("btnAdd"));
        } else {
            focus(list, focused);
            whenModalShown(act, QStringLiteral("frmEditDepartement"));
            click(list, QStringLiteral("btnEdit"));
        }
    }
    // parent is passed as the test data gives it: a department ID such as S3, or an empty string
    // for no parent.
    static void fill(QWidget *dialog, const QString &id, const QString &name, const QString &parent)
    {
        type(dialog, QStringLiteral("edtIDSektora"), id);
        type(dialog, QStringLiteral("edtNazivSektora"), name);
        choose(dialog, QStringLiteral("cbbNadredjeni"), parent);
    }
    // Returns the first three cells of the row whose first cell is id. When the row is absent, the
    // row >= 0 condition stops the loop at once and an empty list comes back.
    static QStringList listRow(QWidget *list, const QString &id)
    {
        auto *grid = child<DataGrid>(list, QStringLiteral("gridDepartements"));
        const int row = int(columnTexts(grid, 0).indexOf(id));
        QStringList out;
        for (int c = 0; row >= 0 && c < 3; ++c)
            out.append(grid->model()->index(row, c).data().toString());
        return out;
    }

private slots:
    void init()
    {
        m_program = std::make_unique<AdminProgram>(fillDepartments);
        w = &m_program->window();
    }

    void cleanup()
    {
        m_program.reset();
        // LastDepartment is process-wide, and editDepartment sets it. Clearing it keeps one case's
        // value from reaching the next.
        globals().LastDepartment.clear();
    }

    // Every value is gathered inside the modal handlers and compared only after inDepartments
    // returns, so a failing QCOMPARE never leaves a window open.
    void windowsShowTheirFieldsInOrder()
    {
        QStringList headers, newLabels, editLabels, newButtons, editButtons, editValues, choices;
        QString cut;
        bool whole = true;
        inDepartments([&](QWidget *list) {
            auto *grid = child<DataGrid>(list, QStringLiteral("gridDepartements"));
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                headers.append(grid->model()->headerData(c, Qt::Horizontal).toString());
            // Because && short-circuits, nothingCutOff is not called again after the first
            // failure, and cut keeps that first report for the QVERIFY2 message.
            whole = whole && nothingCutOff(list, &cut);
            openDialog(list, QString(), [&](QWidget *dialog) {
                newLabels = formLabels(dialog) << dialog->windowTitle();
                newButtons << child<QPushButton>(dialog, "btnOK")->text() << child<QPushButton>(dialog, "btnCancel")->text();
                auto *combo = child<QComboBox>(dialog, QStringLiteral("cbbNadredjeni"));
                for (int i = 0; i < combo->count(); ++i)
                    choices.append(combo->itemText(i));
                whole = whole && nothingCutOff(dialog, &cut);
                click(dialog, QStringLiteral("btnCancel"));
            });
            // S4's parent is S2, and its name Prodaja is shared, so the combo shows "Prodaja (S2)"
            // rather than the bare name.
            openDialog(list, QStringLiteral("S4"), [&](QWidget *dialog) {
                editLabels = formLabels(dialog) << dialog->windowTitle();
                editButtons << child<QPushButton>(dialog, "btnOK")->text() << child<QPushButton>(dialog, "btnCancel")->text();
                editValues << child<QLineEdit>(dialog, "edtIDSektora")->text()
                           << child<QLineEdit>(dialog, "edtNazivSektora")->text()
                           << child<QComboBox>(dialog, "cbbNadredjeni")->currentText();
                whole = whole && nothingCutOff(dialog, &cut);
                click(dialog, QStringLiteral("btnCancel"));
            });
            click(list, QStringLiteral("btnClose"));
        });
        QCOMPARE(headers, QStringList({"ID Sektora", "Naziv Sektora", "Nadređeni sektor"}));
        QCOMPARE(newLabels, QStringList({"ID Sektora", "Naziv sektora", "Nadređeni sektor", "Novi sektor"}));
        QCOMPARE(newButtons, QStringList({"Dodaj", "Otkaži"}));
        QCOMPARE(editLabels, QStringList({"ID Sektora", "Naziv sektora", "Nadređeni sektor", "Izmena podataka o sektoru"}));
        QCOMPARE(editButtons, QStringList({"U redu", "Otkaži"}));
        QCOMPARE(editValues, QStringList({"S4", "Magacin", "Prodaja (S2)"}));
        // Names, with the ID where two departments share one; the empty choice first.
        QCOMPARE(choices, QStringList({"", "Magacin", "Prodaja (S2)", "Prodaja (S3)", "Sedmi", "Siroce", "Uprava"}));
        QVERIFY2(whole, qPrintable(cut));
    }

    // storedParent is the raw column value, with '<null>' standing for NULL. listedParent is what
    // the grid's third column shows: the parent's name without its ID even when the name is
    // shared, so S3 is listed as "Prodaja".
    void newDepartment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("storedParent");
        QTest::addColumn<QString>("listedParent");
        QTest::newRow("one of two parents of one name") << "S10" << "Nabavka" << "S3" << "S3" << "Prodaja";
        QTest::newRow("no parent") << "S10" << "Nabavka" << "" << "<null>" << "";
        // The ID and the name both contain single quotes, which the save must write back
        // unchanged.
        QTest::newRow("apostrophes") << "O'B" << "Prodaja 'Sever'" << "S1" << "S1" << "Uprava";
    }

    void newDepartment()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, storedParent);
        QFETCH(QString, listedParent);
        Seen seen;
        QStringList listed;
        inDepartments([&](QWidget *list) {
            openDialog(list, QString(), [&](QWidget *dialog) {
                fill(dialog, id, name, parent);
                // The result is only stored here and asserted after the list has closed.
                seen = clickAndClose(dialog, QStringLiteral("btnOK"));
            });
            listed = listRow(list, id);
            click(list, QStringLiteral("btnClose"));
        });
        QVERIFY(!seen.stayedOpen);
        QCOMPARE(boxTexts(seen.boxes), QStringList());
        // Doubling each quote turns O'B into the SQL literal 'O''B', so the check query itself is
        // not broken by the apostrophe row.
        QCOMPARE(db().rows("SELECT NazivSektora, COALESCE(Nadredjeni, '<null>') FROM Sektor WHERE IDSektora = '"
                           + QString(id).replace("'", "''") + "'"),
                 QStringList({name + "|" + storedParent}));
        QCOMPARE(listed, QStringList({id, name, listedParent}));
        QVERIFY(!inTransaction());
    }

    // departments and persons are the complete tables expected after the save, in kAllDepartments
    // and kAllPersons order.
    void editDepartment_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QStringList>("persons");
        // Clearing S2's parent in the edit dialog is expected to store an empty string
        // ("S2|Prodaja|"), not the NULL that S1 has.
        QTest::newRow("parent cleared")
            << "S2" << "S2" << "Prodaja" << ""
            << QStringList{"7|Sedmi|", "S1|Uprava|<null>", "S2|Prodaja|", "S3|Prodaja|S1", "S4|Magacin|S2", "S9|Siroce|S8"}
            << QStringList{"P1|S2", "P2|S4", "P3|S1"};
        // Renaming S2 to S2X must rewrite P1's department and S4's parent, while S3 keeps S1.
        QTest::newRow("ID renamed, persons and children follow")
            << "S2" << "S2X" << "Prodaja Sever" << "S1"
            << QStringList{"7|Sedmi|", "S1|Uprava|<null>", "S2X|Prodaja Sever|S1", "S3|Prodaja|S1", "S4|Magacin|S2X",
                           "S9|Siroce|S8"}
            << QStringList{"P1|S2X", "P2|S4", "P3|S1"};
        // S4 becomes M'4 under S3 and P2 follows it. In the ordered list, M'4 sorts between 7 and
        // S1.
        QTest::newRow("apostrophes")
            << "S4" << "M'4" << "Magacin 'Jug'" << "S3"
            << QStringList{"7|Sedmi|", "M'4|Magacin 'Jug'|S3", "S1|Uprava|<null>", "S2|Prodaja|S1", "S3|Prodaja|S1",
                           "S9|Siroce|S8"}
            << QStringList{"P1|S2", "P2|M'4", "P3|S1"};
    }

    void editDepartment()
    {
        QFETCH(QString, focused);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QStringList, departments);
        QFETCH(QStringList, persons);
        // Set to the ID being edited, so the final check shows whether it follows a rename, for
        // example from S2 to S2X.
        globals().LastDepartment = focused;
        Seen seen;
        QStringList listed;
        inDepartments([&](QWidget *list) {
            openDialog(list, focused, [&](QWidget *dialog) {
                fill(dialog, id, name, parent);
                seen = clickAndClose(dialog, QStringLiteral("btnOK"));
            });
            // The row is looked up under the new ID, so the grid must already show the saved
            // values. listed.value(1) is empty if the row is missing, which then fails the name
            // check.
            listed = listRow(list, id);
            click(list, QStringLiteral("btnClose"));
        });
        QVERIFY(!seen.stayedOpen);
        QCOMPARE(boxTexts(seen.boxes), QStringList());
        QCOMPARE(db().rows(kAllDepartments), departments);
        QCOMPARE(db().rows(kAllPersons), persons);
        QCOMPARE(listed.value(1), name);
        // The department chosen last for new persons follows a renamed ID.
        QCOMPARE(globals().LastDepartment, id);
        QVERIFY(!inTransaction());
    }

    // Each row leaves one of the two required fields empty, in both the new and the edit dialog.
    // The parent is always left empty.
    void emptyFieldsKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("new, no ID") << "" << "" << "Nabavka";
        QTest::newRow("new, no name") << "" << "S10" << "";
        QTest::newRow("edit, no ID") << "S2" << "" << "Prodaja";
        QTest::newRow("edit, no name") << "S2" << "S2" << "";
    }

    void emptyFieldsKeepTheDialogOpen()
    {
        QFETCH(QString, focused);
        QFETCH(QString, id);
        QFETCH(QString, name);
        const QStringList before = db().rows(kAllDepartments);
        Seen seen;
        inDepartments([&](QWidget *list) {
            openDialog(list, focused, [&](QWidget *dialog) {
                fill(dialog, id, name, QString());
                seen = clickAndClose(dialog, QStringLiteral("btnOK"));
            });
            click(list, QStringLiteral("btnClose"));
        });
        // The dialog must stay open with exactly one warning. QCOMPARE returns on mismatch, so
        // first() is reached only when that single box was shown.
        QVERIFY(seen.stayedOpen);
        QCOMPARE(boxTexts(seen.boxes), QStringList({kFilled}));
        QCOMPARE(seen.boxes.first().kind, MessageBoxes::Kind::Warning);
        QCOMPARE(db().rows(kAllDepartments), before);
        QVERIFY(!inTransaction());
    }

    // The chosen parent is the department itself or lies below it. The seeded chain S1 → S2 → S4
    // supplies the grandchild case. The S2N row shows that the check follows the department's
    // present descendants even when its ID field is changed.
    void parentLoopIsRefused_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("parent");
        QTest::newRow("itself") << "S2" << "S2" << "S2";
        QTest::newRow("its child") << "S2" << "S2" << "S4";
        QTest::newRow("its grandchild") << "S1" << "S1" << "S4";
        QTest::newRow("its child, under a new ID") << "S2" << "S2N" << "S4";
        // S9 still names S8 as its parent: a new S8 would adopt it.
        QTest::newRow("new, a department naming its ID") << "" << "S8" << "S9";
    }

    void parentLoopIsRefused()
    {
        QFETCH(QString, focused);
        QFETCH(QString, id);
        QFETCH(QString, parent);
        const QStringList before = db().rows(kAllDepartments);
        // Persons are snapshotted as well, because a refused edit with a changed ID must not
        // rename anyone's department.
        const QStringList persons = db().rows(kAllPersons);
        Seen seen;
        inDepartments([&](QWidget *list) {
            openDialog(list, focused, [&](QWidget *dialog) {
                // The name is fixed, so only the parent decides whether the save is refused.
                fill(dialog, id, QStringLiteral("Naziv"), parent);
                seen = clickAndClose(dialog, QStringLiteral("btnOK"));
            });
            click(list, QStringLiteral("btnClose"));
        });
        QVERIFY(seen.stayedOpen);
        QCOMPARE(boxTexts(seen.boxes), QStringList({kLoop}));
        QCOMPARE(seen.boxes.first().kind, MessageBoxes::Kind::Warning);
        QCOMPARE(db().rows(kAllDepartments), before);
        QCOMPARE(db().rows(kAllPersons), persons);
        QVERIFY(!inTransaction());
    }

    void refusedSaveKeepsTheDialogWithAFreshTransaction_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("error");
        QTest::newRow("new") << "" << "Greška u transakciji. Sektor nije dodat.";
        QTest::newRow("edit") << "S2" << "Greška u transakciji. Sektor nije izmenjen.";
    }

    // A duplicate ID is refused; the next attempt in the same dialog saves.
    void refusedSaveKeepsTheDialogWithAFreshTransaction()
    {
        QFETCH(QString, focused);
        QFETCH(QString, error);
        Seen first;
        bool heldTransaction = false;
        bool secondClosed = false;
        inDepartments([&](QWidget *list) {
            openDialog(list, focused, [&](QWidget *dialog) {
                // S1 already exists, so both the insert of a new S1 and renaming S2 to S1 are
                // refused, with an Error box carrying the row's text.
                fill(dialog, QStringLiteral("S1"), QStringLiteral("Nabavka"), QString());
                // Discards earlier boxes, so first.boxes holds only those raised by this click.
                MessageBoxes::takeShown();
                click(dialog, QStringLiteral("btnOK"));
                first.stayedOpen = dialog->isVisible();
                first.boxes = MessageBoxes::takeShown();
                // While the dialog stays open after the refusal, the connection is expected to be
                // in a transaction again, so the second OK can still save. The final check shows
                // it is gone once the dialog closes.
                heldTransaction = inTransaction();
                // Only the ID changes; the name Nabavka and the empty parent stay as typed.
                type(dialog, QStringLiteral("edtIDSektora"), QStringLiteral("S20"));
                secondClosed = !clickAndClose(dialog, QStringLiteral("btnOK")).stayedOpen;
            });
            click(list, QStringLiteral("btnClose"));
        });
        QVERIFY(first.stayedOpen);
        QCOMPARE(boxTexts(first.boxes), QStringList({error}));
        QCOMPARE(first.boxes.first().kind, MessageBoxes::Kind::Error);
        QVERIFY(heldTransaction);
        QVERIFY(secondClosed);
        // S1 must keep its name and S20 must hold Nabavka. For the edit row, this means S2 was
        // saved as S20.
        QCOMPARE(db().rows("SELECT NazivSektora FROM Sektor WHERE IDSektora IN ('S1', 'S20') ORDER BY IDSektora"),
                 QStringList({"Uprava", "Nabavka"}));
        QVERIFY(!inTransaction());
    }

    void cancellingChangesNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("new dialog") << "new";
        QTest::newRow("edit dialog") << "edit";
        QTest::newRow("delete answered No") << "delete";
    }

    void cancellingChangesNothing()
    {
        QFETCH(QString, what);
        const QStringList before = db().rows(kAllDepartments);
        QStringList listedBefore, listedAfter;
        // Starts as true, so if the handler never runs the closing QVERIFY fails instead of
        // passing.
        bool transactionAfter = true;
        inDepartments([&](QWidget *list) {
            auto *grid = child<DataGrid>(list, QStringLiteral("gridDepartements"));
            // Names in column 1 are compared before and after, to show the grid was not changed or
            // re-sorted by the cancelled action.
            listedBefore = columnTexts(grid, 1);
            if (what == QLatin1String("delete")) {
                focus(list, QStringLiteral("S4"));
                // The answer must be set before the click, since the confirmation is asked modally
                // inside it.
                MessageBoxes::setNextAnswer(false);
                click(list, QStringLiteral("btnDelete"));
            } else {
                openDialog(list, what == QLatin1String("new") ? QString() : QStringLiteral("S4"), [&](QWidget *dialog) {
                    // The values would change S4, or collide with it in the new dialog, so a save
                    // that slipped through would show in the table check.
                    fill(dialog, QStringLiteral("S4"), QStringLiteral("Promenjeno"), QStringLiteral("S1"));
                    click(dialog, QStringLiteral("btnCancel"));
                });
            }
            listedAfter = columnTexts(grid, 1);
            transactionAfter = inTransaction();
            click(list, QStringLiteral("btnClose"));
        });
        QCOMPARE(db().rows(kAllDepartments), before);
        QCOMPARE(listedAfter, listedBefore);
        QVERIFY(!transactionAfter);
    }

    void deleteDepartment_data()
    {
        // The question shows the department's name in quotes; shown lists every box expected, in
        // order.
        const QString question = QStringLiteral("Jeste li sigurni da želite da izbrišete odabrani sektor?\n„%1“?");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("databaseRefuses");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("deleted") << "S9" << false << QStringList{question.arg("Siroce")}
                                 << QStringList{"7", "S1", "S2", "S3", "S4"};
        // Here the database rejects the delete after the Yes, so an error box follows the question
        // and S9 remains.
        QTest::newRow("refused by the database")
            << "S9" << true << QStringList{question.arg("Siroce"), "Greška, podaci nisu izbrisani."}
            << QStringList{"7", "S1", "S2", "S3", "S4", "S9"};
        // Its persons would vanish from the list while keeping their keys.
        QTest::newRow("still has persons and child departments")
            << "S1" << false << QStringList{departmentInUseText(1, 2)} << QStringList{"7", "S1", "S2", "S3", "S4", "S9"};
    }

    void deleteDepartment()
    {
        QFETCH(QString, focused);
        QFETCH(bool, databaseRefuses);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, remaining);
        // The SQLite trigger makes the DELETE of just that row abort with 'in use', which sends
        // the program down its error path. It is created before the list opens.
        if (databaseRefuses)
            db().exec(QStringLiteral("CREATE TRIGGER keepDepartment BEFORE DELETE ON Sektor WHEN old.IDSektora = '%1' "
                                     "BEGIN SELECT RAISE(ABORT, 'in use'); END")
                          .arg(focused));
        QList<MessageBoxes::Shown> boxes;
        QStringList listed;
        inDepartments([&](QWidget *list) {
            focus(list, focused);
            MessageBoxes::takeShown();
            // The Yes answer is set even for the in-use row, where the expected boxes contain no
            // question.
            MessageBoxes::setNextAnswer(true);
            click(list, QStringLiteral("btnDelete"));
            boxes = MessageBoxes::takeShown();
            listed = columnTexts(child<DataGrid>(list, QStringLiteral("gridDepartements")), 0);
            click(list, QStringLiteral("btnClose"));
        });
        QCOMPARE(boxTexts(boxes), shown);
        QCOMPARE(db().rows("SELECT IDSektora FROM Sektor ORDER BY IDSektora"), remaining);
        // Sorted so the comparison does not depend on the grid's row order.
        listed.sort();
        QCOMPARE(listed, remaining);
        QVERIFY(!inTransaction());
    }

    // "Zatvori" of the catalogue re-reads the person list, whose rows show department names.
    void closingTheCatalogueRereadsThePersons()
    {
        QCOMPARE(w->masterGrid()->model()->rowCount(), 3);
        // P4 is written straight into the database, not through the UI, so the count can reach 4
        // only if closing the catalogue re-reads the person list.
        db().exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES ('P4', 'Novi', 'Neko', '7')");
        inDepartments([&](QWidget *list) { click(list, QStringLiteral("btnClose")); });
        QCOMPARE(w->masterGrid()->model()->rowCount(), 4);
    }

    // From the person dialog's "...": "Zatvori" on department 7 chooses it, keeps what was
    // typed, and leaves the person list alone.
    void pickerChoosesWithoutRereadingThePersons()
    {
        int rowsBefore = -1, rowsAfter = -1;
        QString chosen;
        QStringList typed;
        QList<MessageBoxes::Shown> boxes;
        whenModalShown(
            [&](QWidget *person) {
                type(person, QStringLiteral("edtID"), QStringLiteral("P9"));
                type(person, QStringLiteral("edtPrezime"), QStringLiteral("Marić"));
                type(person, QStringLiteral("edtIme"), QStringLiteral("Mila"));
                // Counted before the picker opens. P4 is inserted while the picker is open, so a
                // re-read on closing would make rowsAfter one larger.
                rowsBefore = w->dmMain->qPersons->rowCount();
                // The picker handler is registered before btnSektor is clicked, because the
                // catalogue opens modally from the person dialog.
                whenModalShown(
                    [&](QWidget *list) {
                        focus(list, QStringLiteral("7"));
                        db().exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) "
                                  "VALUES ('P4', 'Novi', 'Neko', '7')");
                        click(list, QStringLiteral("btnClose"));
                    },
                    QStringLiteral("frmDepartements"));
                MessageBoxes::takeShown();
                click(person, QStringLiteral("btnSektor"));
                boxes = MessageBoxes::takeShown();
                rowsAfter = w->dmMain->qPersons->rowCount();
                // The combo's data holds the department ID ("7"), while its text would be the
                // name.
                chosen = child<QComboBox>(person, QStringLiteral("cbbSektor"))->currentData().toString();
                for (const char *name : {"edtID", "edtPrezime", "edtIme"})
                    typed.append(child<QLineEdit>(person, name)->text());
                // Cancelled, so P9 is not saved.
                click(person, QStringLiteral("btnCancel"));
            },
            QStringLiteral("frmNewEmployee"));
        // The whole scenario above runs inside this click, which opens the new-person dialog
        // modally.
        QTest::mouseClick(w->btnAddPerson, Qt::LeftButton);
        QCOMPARE(chosen, QStringLiteral("7"));
        QCOMPARE(typed, QStringList({"P9", "Marić", "Mila"}));
        QCOMPARE(rowsAfter, rowsBefore);
        QCOMPARE(boxTexts(boxes), QStringList());
        // The flag is the caller's for the one picking only.
        QVERIFY(!w->findChild<TfrmDepartements *>("frmDepartements")->isPicker());
    }
};

// QTEST_MAIN supplies main, which creates the application and runs each private slot. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestDepartments)
#include "tst_departments.moc"
