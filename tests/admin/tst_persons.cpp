/*
 * Drives the administration program's person list through its dialogs, context menu and panel
 * buttons, then checks what reaches the database and what the list shows after each action. Each
 * test slot gets a fresh AdminProgram over a temporary database seeded by fillPersons, and init
 * and cleanup both clear the shared LastDepartment global so no test sees another's choice.
 * Dialogs are handled by arming a callback with whenModalShown and only then firing the action
 * that opens them. Message boxes are answered ahead with setNextAnswer and read back with
 * takeShown, and several tests end by checking that no transaction was left open.
 */
#include "tests/admin/AdminFixture.h"

#include "admin/PersonRecords.h"
#include "admin/PhotoBox.h"
#include "base/iButton.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "link/devices/uGlobalVars.h"

#include <QImage>
#include <QTemporaryDir>

// Lets MessageBoxes::Kind be a QTest data column, as newPerson_data adds it with addColumn and
// newPerson reads it with QFETCH.
Q_DECLARE_METATYPE(MessageBoxes::Kind)

namespace {

// Seeds the database every test starts on: two departments, four persons of whom only P1 has a
// PIN, two media-ID assignments and one group link of P1. Expected rows and counts below depend on
// exactly these rows, e.g. a single link row and four persons with no photo.
void fillPersons(TempDatabase &db)
{
    db.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Uprava'), ('S2', 'Prodaja')");
    // No P4 exists, so a person saved as P4 sorts between P3 and P5 in kAllPersons, as
    // refusedSaveKeepsTheInput_data expects.
    db.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora, PinKod) VALUES "
            "('P1', 'Perić', 'Ana', 'S1', '12AB'), ('P2', 'Jović', 'Marko', 'S1', ''), "
            "('P3', 'Ilić', 'Iva', 'S2', ''), ('P5', 'Kratki', 'Kljuc', 'S2', '')");
    // P1 holds one active media ID and belongs to a group; P5's media ID is too short
    // to carry a PIN.
    db.exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja, IDNoSaPinKodom) VALUES "
            "('A200000001B81C02', 'P1', '2020-01-01 08:00:00', 'OLD'), ('A2000001', 'P5', '2020-01-01 08:00:00', '')");
    db.exec("INSERT INTO tblDorvGrupe (IDGrupe, Naziv) VALUES ('G1', 'Radnici')");
    // Link ID 1 leaves ID 2 free for the P7 link that newPersonWithAnEarlierPersonsId inserts.
    db.exec("INSERT INTO tblDorvOsobe_Grupe (ID, IDZaposlenog, IDGrupe, Status) VALUES (1, 'P1', 'G1', 1)");
}

// The delete question names the person as the list shows it.
QString deleteQuestion(const QString &id, TempDatabase &db)
{
    // Reads surname and given name from the database rather than from the fixture, so it also
    // works for persons a test inserts itself, such as O'B; apostrophes in the ID are doubled to
    // keep the SQL literal whole. The result must match the confirmation box exactly, typographic
    // quotes included.
    return "Jeste li sigurni da želite da izbrišete odabranu osobu?\n„"
           + db.scalar("SELECT Prezime || ' ' || Ime FROM Zaposleni WHERE IDZaposlenog = '" + QString(id).replace("'", "''") + "'")
                 .toString()
           + "“?";
}

// One row per person in ID order; COALESCE turns a NULL PIN into '<null>', so a NULL and an empty
// PIN compare differently. Rows come back with '|' between columns, as the expected rows in
// refusedSaveKeepsTheInput_data show, e.g. P2's row ends in 'S1|' because its PIN is an empty
// string.
const QString kAllPersons = QStringLiteral(
    "SELECT IDZaposlenog, Prezime, Ime, IDSektora, COALESCE(PinKod, '<null>') FROM Zaposleni ORDER BY IDZaposlenog");
// Message texts compared for exact equality with the boxes shown; this one is the warning for an
// empty required field.
const QString kFilled = QStringLiteral("Polja \"ID\", \"Prezime\", \"Ime\" i \"Sektor\" moraju biti popunjena.");
// The error shown for a PIN the dialog rejects, as for 12G5, 123 and 12345 in newPerson_data, and
// for P5 whose media ID is too short.
const QString kWrongPin = QStringLiteral("Pogrešno unet PIN kod");
// Shown when the database refuses the row, e.g. a person ID that exists already, while the dialog
// stays open.
const QString kNotSaved = QStringLiteral("Greška u unosu, podaci nisu dodati u bazu.");

// The five dialog inputs in the order fillPerson enters them; department holds the department's
// ID, which is what the combo box keeps as item data.
struct Person
{
    QString id, surname, name, department, pin;
};

// Enters all five fields of the new- and edit-person dialogs by object name, so one helper serves
// both dialogs.
void fillPerson(QWidget *dialog, const Person &p)
{
    type(dialog, QStringLiteral("edtID"), p.id);
    type(dialog, QStringLiteral("edtPrezime"), p.surname);
    type(dialog, QStringLiteral("edtIme"), p.name);
    choose(dialog, QStringLiteral("cbbSektor"), p.department);
    type(dialog, QStringLiteral("edtPinKod"), p.pin);
}

QString quotedId(const QString &id)
{
    // Doubles apostrophes so an ID can sit inside a single-quoted SQL literal, e.g. O'B becomes
    // O''B.
    return QString(id).replace(QLatin1String("'"), QLatin1String("''"));
}

} // namespace

// Qt Test class whose private slots run as test functions, each one wrapped by init and cleanup.
class TestPersons : public QObject
{
    Q_OBJECT

private:
    // Owns the program and its temporary database; reset in cleanup so each test starts from the
    // fixture again.
    std::unique_ptr<AdminProgram> m_program;
    // Set in init from the program's window and left pointing at a destroyed object once cleanup
    // resets m_program.
    TfrmDorvalen *w = nullptr;
    // Holds the files picture() writes; one directory serves the whole test object, so later calls
    // reuse the same file names.
    QTemporaryDir m_files;

    TempDatabase &db() { return m_program->db; }
    // Checked after actions to make sure none of them left the main connection inside a
    // transaction.
    bool inTransaction() const { return w->dmMain->connMain->inTransaction(); }

    // Column 1 holds the person ID, the same column focusPerson and the tests' columnTexts calls
    // read.
    void focusRow(int row) { w->masterGrid()->setCurrentIndex(w->masterGrid()->model()->index(row, 1)); }
    // An ID that is not listed gives indexOf -1 and so an invalid model index.
    void focusPerson(const QString &id) { focusRow(int(columnTexts(w->masterGrid(), 1).indexOf(id))); }
    // "Dodaj osobu" of the person list's context menu.
    void inNewPerson(const std::function<void(QWidget *)> &act)
    {
        // Armed before trigger() so the callback is already in place when the dialog opens.
        whenModalShown(act, QStringLiteral("frmNewEmployee"));
        w->DodajOsobu1->trigger();
    }
    // "Izmeni osobu" of the context menu, on the person with that ID.
    void inEditPerson(const QString &id, const std::function<void(QWidget *)> &act)
    {
        // The edit action takes no ID itself; focusing the row first is what makes the dialog open
        // on that person.
        focusPerson(id);
        whenModalShown(act, QStringLiteral("frmEditEmployee"));
        w->IzmeniOsobu1->trigger();
    }
    QString picture(const char *format)
    {
        // A 60 by 80 solid image, saved in the format named by the caller and returned as a path;
        // a second call with the same format overwrites the file.
        QImage image(60, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString name = m_files.filePath(QStringLiteral("photo.") + QLatin1String(format));
        image.save(name, format);
        return name;
    }
    QByteArray storedPhoto(const QString &id)
    {
        // A NULL Fotografija column yields an empty QByteArray.
        return db().scalar("SELECT Fotografija FROM Zaposleni WHERE IDZaposlenog = '" + quotedId(id) + "'").toByteArray();
    }
    bool panelShowsPicture()
    {
        // Looks at the main window's imgPhoto label, not the dialog's PhotoBox; a missing label
        // counts as showing no picture.
        const QLabel *photo = child<QLabel>(w, QStringLiteral("imgPhoto"));
        return photo && !photo->pixmap().isNull();
    }

private slots:
    void init()
    {
        // Cleared before the program is built so that no department chosen in an earlier test
        // carries into this one.
        globals().LastDepartment.clear();
        m_program = std::make_unique<AdminProgram>(fillPersons);
        w = &m_program->window();
    }

    void cleanup()
    {
        // The program and its database go first, then the global is cleared again.
        m_program.reset();
        globals().LastDepartment.clear();
    }

    void windowsShowTheirFieldsInOrder()
    {
        // Collects the new dialog's labels, title, button texts and initially focused widget, and
        // the edit dialog's labels, title and the values loaded for P1, then compares both as
        // ordered lists, so a reordered or renamed field fails the test.
        QStringList newSeen, editSeen;
        QString cut;
        bool whole = true;
        inNewPerson([&](QWidget *dialog) {
            newSeen = formLabels(dialog) << dialog->windowTitle() << child<QPushButton>(dialog, "btnLoadPhoto")->text()
                                         << child<QPushButton>(dialog, "btnRemovePhoto")->text()
                                         << child<QPushButton>(dialog, "btnOK")->text()
                                         << child<QPushButton>(dialog, "btnCancel")->text()
                                         << dialog->focusWidget()->objectName();
            // whole turns false as soon as either dialog fails the check, and cut is printed as
            // the failure message.
            whole = whole && nothingCutOff(dialog, &cut);
            click(dialog, QStringLiteral("btnCancel"));
        });
        inEditPerson(QStringLiteral("P1"), [&](QWidget *dialog) {
            editSeen = formLabels(dialog) << dialog->windowTitle() << child<QPushButton>(dialog, "btnLoadPhoto")->text();
            // Loaded values follow the label order except the department, which is appended last
            // as the name shown, not its ID.
            for (const char *name : {"edtID", "edtPrezime", "edtIme", "edtPinKod"})
                editSeen << child<QLineEdit>(dialog, name)->text();
            editSeen << child<QComboBox>(dialog, "cbbSektor")->currentText();
            whole = whole && nothingCutOff(dialog, &cut);
            click(dialog, QStringLiteral("btnCancel"));
        });
        const QStringList labels{"ID", "Prezime", "Ime", "Sektor", "Slika", "Pin kod"};
        // The last entry is the focused widget's object name, so the ID field must hold focus when
        // the new dialog opens; its load-photo button text differs from the edit dialog's.
        const QStringList newExpected = labels + QStringList{"Nova osoba", "Dodeli", "Ukloni", "U redu", "Otkaži", "edtID"};
        const QStringList editExpected =
            labels + QStringList{"Izmena podataka o osobi", "Dodaj", "P1", "Perić", "Ana", "12AB", "Uprava"};
        QCOMPARE(newSeen, newExpected);
        QCOMPARE(editSeen, editExpected);
        QVERIFY2(whole, qPrintable(cut));
    }

    void newPerson_data()
    {
        // Each row gives the typed ID, surname, department ID and PIN, the message texts expected,
        // the kind of the first message, and whether a row gets saved.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<MessageBoxes::Kind>("kind");
        QTest::addColumn<bool>("saved");
        const auto none = MessageBoxes::Kind::Information; // not looked at without boxes
        QTest::newRow("PIN 12AF") << "P9" << "Marić" << "S2" << "12AF" << QStringList{} << none << true;
        QTest::newRow("no PIN") << "P9" << "Marić" << "S2" << "" << QStringList{} << none << true;
        // Apostrophes in the ID and surname must reach the database unchanged, and the lookup in
        // newPerson, via quotedId, must find the row.
        QTest::newRow("apostrophes") << "O'B" << "O'Brien" << "S1" << "" << QStringList{} << none << true;
        for (const char *pin : {"12G5", "123", "12345"})
            QTest::newRow(qPrintable(QStringLiteral("PIN %1").arg(pin)))
                << "P9" << "Marić" << "S2" << pin << QStringList{kWrongPin} << MessageBoxes::Kind::Error << false;
        // An empty required field gives a warning, unlike the PIN rows' error; the given name is
        // always filled by newPerson, so it has no row of its own.
        QTest::newRow("no ID") << "" << "Marić" << "S2" << "" << QStringList{kFilled} << MessageBoxes::Kind::Warning
                               << false;
        QTest::newRow("no surname") << "P9" << "" << "S2" << "" << QStringList{kFilled} << MessageBoxes::Kind::Warning
                                    << false;
        QTest::newRow("no department") << "P9" << "Marić" << "" << "" << QStringList{kFilled}
                                       << MessageBoxes::Kind::Warning << false;
    }

    void newPerson()
    {
        QFETCH(QString, id);
        QFETCH(QString, surname);
        QFETCH(QString, department);
        QFETCH(QString, pin);
        QFETCH(QStringList, boxes);
        QFETCH(MessageBoxes::Kind, kind);
        QFETCH(bool, saved);
        // Snapshot taken first so a refused save can be checked to have changed nothing at all.
        const QStringList before = db().rows(kAllPersons);
        Seen seen;
        inNewPerson([&](QWidget *dialog) {
            fillPerson(dialog, {id, surname, QStringLiteral("Mila"), department, pin});
            seen = clickAndClose(dialog, QStringLiteral("btnOK"));
        });
        QCOMPARE(boxTexts(seen.boxes), boxes);
        if (!boxes.isEmpty())
            QCOMPARE(seen.boxes.first().kind, kind);
        // A save must close the dialog and a refusal must leave it open.
        QCOMPARE(seen.stayedOpen, !saved);
        const QStringList stored = db().rows("SELECT Prezime, Ime, IDSektora, PinKod FROM Zaposleni WHERE IDZaposlenog = '"
                                             + quotedId(id) + "'");
        if (saved) {
            // e.g. the no-PIN row expects 'Marić|Mila|S2|', with the PIN as the empty last field.
            QCOMPARE(stored, QStringList({surname + "|Mila|" + department + "|" + pin}));
            QVERIFY(columnTexts(w->masterGrid(), 1).contains(id));
            // Only a successful save sets LastDepartment; a refused one leaves the empty value
            // init set.
            QCOMPARE(globals().LastDepartment, department);
        } else {
            QCOMPARE(db().rows(kAllPersons), before);
            QCOMPARE(globals().LastDepartment, QString());
        }
        // The list grows by exactly one row on a save, four persons becoming five.
        QCOMPARE(w->masterGrid()->model()->rowCount(), before.size() + (saved ? 1 : 0));
        QVERIFY(!inTransaction());
    }

    // An ID that an earlier person left media IDs and links under: the operator is asked,
    // and the new person gets them only on Yes.
    void newPersonWithAnEarlierPersonsId_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes: saved, with them") << true;
        QTest::newRow("No: not saved") << false;
    }

    void newPersonWithAnEarlierPersonsId()
    {
        QFETCH(bool, answer);
        // P7 has no Zaposleni row but keeps one media ID and one group link, which produce the
        // counts {1, 1} in the expected question; typing lower-case p7 still matches them.
        db().exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) VALUES "
                  "('B100000001B81C02', 'P7', '2020-01-01 08:00:00')");
        db().exec("INSERT INTO tblDorvOsobe_Grupe (ID, IDZaposlenog, IDGrupe, Status) VALUES (2, 'P7', 'G1', 1)");
        const QStringList before = db().rows(kAllPersons);
        Seen seen;
        inNewPerson([&](QWidget *dialog) {
            fillPerson(dialog, {QStringLiteral("p7"), QStringLiteral("Novak"), QStringLiteral("Mila"), QStringLiteral("S1"), QString()});
            // Answers the leftovers question, which is asked on OK before anything is saved.
            MessageBoxes::setNextAnswer(answer);
            seen = clickAndClose(dialog, QStringLiteral("btnOK"));
        });
        QCOMPARE(boxTexts(seen.boxes), QStringList({PersonRecords::leftoversQuestion("p7", {1, 1})}));
        QCOMPARE(seen.boxes.first().kind, MessageBoxes::Kind::Question);
        QCOMPARE(seen.stayedOpen, !answer);
        // On No the person count stays four and the dialog stays open; on Yes it becomes five.
        QCOMPARE(db().rows(kAllPersons).size(), before.size() + (answer ? 1 : 0));
        QVERIFY(!inTransaction());
    }

    // A department deleted while the dialog was closed is no longer offered; a person of a
    // department that no longer exists is still listed, with no department name.
    void departmentsAreReadAfreshAndMissingOnesListed()
    {
        // Opens the new-person dialog, collects the department IDs held as item data and cancels,
        // so each call shows the departments as read when that dialog opens.
        auto offered = [&] {
            QStringList ids;
            inNewPerson([&](QWidget *dialog) {
                auto *box = child<QComboBox>(dialog, QStringLiteral("cbbSektor"));
                for (int i = 0; i < box->count(); ++i)
                    ids << box->itemData(i).toString();
                click(dialog, QStringLiteral("btnCancel"));
            });
            return ids;
        };
        QVERIFY(offered().contains("S2"));
        // S2's persons move to S1 first, so deleting the department leaves nobody pointing at it.
        db().exec("UPDATE Zaposleni SET IDSektora = 'S1' WHERE IDSektora = 'S2'");
        db().exec("DELETE FROM Sektor WHERE IDSektora = 'S2'");
        QVERIFY(!offered().contains("S2"));

        // S404 exists in no Sektor row, and the count below confirms that rereading the list did
        // not create one.
        db().exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES ('P8', 'Bez', 'Sektora', 'S404')");
        // The list is reread by hand because the row went straight into the database rather than
        // through a dialog.
        w->rereadMaster(w->masterQuery());
        QVERIFY(columnTexts(w->masterGrid(), 1).contains("P8"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Sektor WHERE IDSektora = 'S404'").toInt(), 0);
    }

    void lastDepartmentIsPreselectedAndSurvivesACancel()
    {
        QString second, third;
        // Saving with S2 stores it as the last department; the second dialog must open on S2, and
        // switching it to S1 then cancelling must leave the stored choice alone, so the third
        // opens on S2 again.
        inNewPerson([&](QWidget *dialog) {
            fillPerson(dialog, {"P9", "Marić", "Mila", "S2", ""});
            click(dialog, QStringLiteral("btnOK"));
        });
        inNewPerson([&](QWidget *dialog) {
            second = child<QComboBox>(dialog, QStringLiteral("cbbSektor"))->currentData().toString();
            choose(dialog, QStringLiteral("cbbSektor"), QStringLiteral("S1"));
            click(dialog, QStringLiteral("btnCancel"));
        });
        inNewPerson([&](QWidget *dialog) {
            third = child<QComboBox>(dialog, QStringLiteral("cbbSektor"))->currentData().toString();
            click(dialog, QStringLiteral("btnCancel"));
        });
        QCOMPARE(second, QStringLiteral("S2"));
        QCOMPARE(third, QStringLiteral("S2"));
        QCOMPARE(globals().LastDepartment, QStringLiteral("S2"));
    }

    void refusedSaveKeepsTheInput_data()
    {
        // edited names the person whose edit dialog is used, correctedId the ID typed after the
        // refusal, and after the kAllPersons rows expected at the end.
        QTest::addColumn<QString>("edited"); // empty: a new person
        QTest::addColumn<QString>("correctedId"); // empty: cancelled instead
        QTest::addColumn<QStringList>("after");
        const QStringList unchanged{"P1|Perić|Ana|S1|12AB", "P2|Jović|Marko|S1|", "P3|Ilić|Iva|S2|", "P5|Kratki|Kljuc|S2|"};
        QTest::newRow("new, then cancelled") << "" << "" << unchanged;
        QTest::newRow("new, then corrected")
            << "" << "P4"
            << QStringList{"P1|Perić|Ana|S1|12AB", "P2|Jović|Marko|S1|", "P3|Ilić|Iva|S2|", "P4|Marić|Mila|S2|",
                           "P5|Kratki|Kljuc|S2|"};
        QTest::newRow("edited, then cancelled") << "P3" << "" << unchanged;
        // Editing P3 and saving as P4 replaces P3's row, so P3 is gone and P4 carries the typed
        // surname and department.
        QTest::newRow("edited, then corrected")
            << "P3" << "P4"
            << QStringList{"P1|Perić|Ana|S1|12AB", "P2|Jović|Marko|S1|", "P4|Marić|Mila|S2|", "P5|Kratki|Kljuc|S2|"};
    }

    // A person ID that exists already: the error, the dialog keeps what was typed in a
    // new transaction, and the next attempt either saves or is cancelled.
    void refusedSaveKeepsTheInput()
    {
        QFETCH(QString, edited);
        QFETCH(QString, correctedId);
        QFETCH(QStringList, after);
        Seen first;
        QStringList kept;
        bool held = false, closed = false;
        // P2 exists already, so the first OK is refused; the state is read inside the callback
        // while the dialog is still open, and then the ID is corrected or the dialog cancelled.
        const auto act = [&](QWidget *dialog) {
            fillPerson(dialog, {"P2", "Marić", "Mila", "S2", ""});
            // Drains earlier boxes so first.boxes holds only what this OK shows.
            MessageBoxes::takeShown();
            // A plain click rather than clickAndClose, so visibility, boxes and the open
            // transaction can be inspected right after the refusal.
            click(dialog, QStringLiteral("btnOK"));
            first.stayedOpen = dialog->isVisible();
            first.boxes = MessageBoxes::takeShown();
            // Read while the dialog is still open; the end of the test checks that the later save
            // or cancel closes the transaction.
            held = inTransaction();
            for (const char *name : {"edtID", "edtPrezime", "edtIme"})
                kept.append(child<QLineEdit>(dialog, name)->text());
            if (correctedId.isEmpty()) {
                click(dialog, QStringLiteral("btnCancel"));
            } else {
                type(dialog, QStringLiteral("edtID"), correctedId);
                closed = !clickAndClose(dialog, QStringLiteral("btnOK")).stayedOpen;
            }
        };
        if (edited.isEmpty())
            inNewPerson(act);
        else
            inEditPerson(edited, act);
        QVERIFY(first.stayedOpen);
        QCOMPARE(boxTexts(first.boxes), QStringList({kNotSaved}));
        QVERIFY(held);
        QCOMPARE(kept, QStringList({"P2", "Marić", "Mila"}));
        QCOMPARE(closed, !correctedId.isEmpty());
        QCOMPARE(db().rows(kAllPersons), after);
        // The list shows what is stored.
        QStringList listed;
        // Columns 1 and 2 of the list hold ID and surname, which must match the expected rows'
        // first two fields in the same order.
        for (int r = 0; r < w->masterGrid()->model()->rowCount(); ++r)
            listed.append(w->masterGrid()->model()->index(r, 1).data().toString() + "|"
                          + w->masterGrid()->model()->index(r, 2).data().toString());
        QStringList expected;
        for (const QString &row : after)
            expected.append(row.section('|', 0, 1));
        QCOMPARE(listed, expected);
        QVERIFY(!inTransaction());
    }

    void editPerson_data()
    {
        // Each row edits P1 to the given ID and PIN and expects the person row plus, for P1's
        // media ID, its owner and PIN-bearing form. PinBearingMediaID computes that form from the
        // media ID and the PIN; an emptied PIN expects an empty form instead of the fixture's
        // 'OLD'.
        const QString stored = QStringLiteral("A200000001B81C02");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("personRow");
        QTest::addColumn<QString>("pinBearing");
        QTest::newRow("PIN changed") << "P1" << "12AF" << "P1|Perić|12AF" << PinBearingMediaID(stored, "12AF");
        QTest::newRow("PIN emptied") << "P1" << "" << "P1|Perić|" << "";
        // Links and media IDs follow the person: left under the old ID, the next person
        // given it would inherit them.
        QTest::newRow("ID changed") << "P1X" << "12AB" << "P1X|Perić|12AB" << PinBearingMediaID(stored, "12AB");
    }

    void editPerson()
    {
        QFETCH(QString, id);
        QFETCH(QString, pin);
        QFETCH(QString, personRow);
        QFETCH(QString, pinBearing);
        Seen seen;
        inEditPerson(QStringLiteral("P1"), [&](QWidget *dialog) {
            type(dialog, QStringLiteral("edtID"), id);
            type(dialog, QStringLiteral("edtPinKod"), pin);
            seen = clickAndClose(dialog, QStringLiteral("btnOK"));
        });
        QVERIFY(!seen.stayedOpen);
        QCOMPARE(boxTexts(seen.boxes), QStringList());
        // LIKE 'P1%' matches both P1 and P1X, so a row left under the old ID would show up as a
        // second row.
        QCOMPARE(db().rows("SELECT IDZaposlenog, Prezime, PinKod FROM Zaposleni WHERE IDZaposlenog LIKE 'P1%'"),
                 QStringList({personRow}));
        // The media ID must carry the new ID; when the ID is unchanged this checks it stays with
        // P1.
        QCOMPARE(db().rows("SELECT IDZaposlenog, IDNoSaPinKodom FROM Zaposleni_IDMemorija WHERE IDNo = 'A200000001B81C02'"),
                 QStringList({id + "|" + pinBearing}));
        // The table holds only the fixture's one link, so it must list exactly the edited ID.
        QCOMPARE(db().rows("SELECT IDZaposlenog FROM tblDorvOsobe_Grupe"), QStringList({id}));
        QVERIFY(!inTransaction());
    }

    // The PIN saved with the row cannot be saved again (the media ID is too short for
    // its PIN-bearing form): the row stays saved, the dialog open, and the next attempt works.
    void pinNotSavedAfterAnEditKeepsTheDialog()
    {
        Seen first;
        bool closed = false;
        QStringList storedMeanwhile;
        inEditPerson(QStringLiteral("P5"), [&](QWidget *dialog) {
            type(dialog, QStringLiteral("edtPrezime"), QStringLiteral("Kraći"));
            type(dialog, QStringLiteral("edtPinKod"), QStringLiteral("12AF"));
            MessageBoxes::takeShown();
            // A plain click keeps the dialog inspectable after the PIN error.
            click(dialog, QStringLiteral("btnOK"));
            first.stayedOpen = dialog->isVisible();
            first.boxes = MessageBoxes::takeShown();
            // Read while the dialog is open: the row already holds the new surname and PIN,
            // 'Kraći|12AF'.
            storedMeanwhile = db().rows("SELECT Prezime, PinKod FROM Zaposleni WHERE IDZaposlenog = 'P5'");
            // With the PIN cleared the second OK succeeds, closing the dialog and storing an empty
            // PIN.
            type(dialog, QStringLiteral("edtPinKod"), QString());
            closed = !clickAndClose(dialog, QStringLiteral("btnOK")).stayedOpen;
        });
        QVERIFY(first.stayedOpen);
        QCOMPARE(boxTexts(first.boxes), QStringList({kWrongPin}));
        QCOMPARE(storedMeanwhile, QStringList({"Kraći|12AF"}));
        QVERIFY(closed);
        QCOMPARE(db().rows("SELECT Prezime, PinKod FROM Zaposleni WHERE IDZaposlenog = 'P5'"), QStringList({"Kraći|"}));
        QVERIFY(!inTransaction());
    }

    void photoLoadsShowsAndStoresItsBytes_data()
    {
        // The new and the edit dialog are each run with a JPEG and a BMP file.
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("format");
        QTest::newRow("new, JPEG") << "" << "jpg";
        QTest::newRow("new, BMP") << "" << "bmp";
        QTest::newRow("edited, JPEG") << "P2" << "jpg";
        QTest::newRow("edited, BMP") << "P2" << "bmp";
    }

    void photoLoadsShowsAndStoresItsBytes()
    {
        QFETCH(QString, edited);
        QFETCH(QString, format);
        // The stored photo must equal the file's bytes exactly, and both the dialog's PhotoBox and
        // the main panel must show it.
        const QString file = picture(qPrintable(format));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // New persons are saved as P9 and edits stay on the edited person, so id names the row
        // whose photo is read back.
        const QString id = edited.isEmpty() ? QStringLiteral("P9") : edited;
        bool shown = false;
        const auto act = [&](QWidget *dialog) {
            if (edited.isEmpty())
                fillPerson(dialog, {id, "Marić", "Mila", "S2", ""});
            // Answers the file dialog that btnLoadPhoto opens with the picture just written.
            FileChooser::setNextFileName(file);
            click(dialog, QStringLiteral("btnLoadPhoto"));
            shown = child<PhotoBox>(dialog, QStringLiteral("imgFotografija"))->showsPicture();
            click(dialog, QStringLiteral("btnOK"));
        };
        if (edited.isEmpty())
            inNewPerson(act);
        else
            inEditPerson(edited, act);
        QVERIFY(shown);
        QCOMPARE(storedPhoto(id), bytes);
        // No message box may appear for either format.
        QCOMPARE(MessageBoxes::takeShown().size(), 0);
        // The main window's panel must also show the stored picture once the person is focused.
        focusPerson(id);
        QVERIFY(panelShowsPicture());
    }

    void photoThatIsNoPictureShowsEmptyAndCanBeRemoved()
    {
        // Five bytes that form no image: the PhotoBox must show nothing yet still hold them, and
        // removing them must store NULL.
        db().exec("UPDATE Zaposleni SET Fotografija = X'0011223344' WHERE IDZaposlenog = 'P2'");
        bool shown = true;
        QByteArray held;
        inEditPerson(QStringLiteral("P2"), [&](QWidget *dialog) {
            auto *box = child<PhotoBox>(dialog, QStringLiteral("imgFotografija"));
            shown = box->showsPicture();
            held = box->bytes();
            click(dialog, QStringLiteral("btnRemovePhoto"));
            click(dialog, QStringLiteral("btnOK"));
        });
        QVERIFY(!shown);
        QCOMPARE(held, QByteArray::fromHex("0011223344"));
        QVERIFY(db().scalar("SELECT Fotografija FROM Zaposleni WHERE IDZaposlenog = 'P2'").isNull());
        // None of the four fixture persons had a photo, so after P2's removal the NULL count is
        // four again.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Zaposleni WHERE Fotografija IS NULL").toInt(), 4);
    }

    // The context menu's add and edit note the focused index and focus it again; the
    // list does not redraw while the dialog is open.
    // A saved new person takes the focus, with the panel showing it; a cancelled one and
    // an edit keep the focused index.
    void addFocusesTheNewPersonEditKeepsTheFocusedIndex()
    {
        // Row 2 is focused before the add, so a save that leaves the focus there would fail the
        // checks below.
        focusRow(2);
        bool drawing = true;
        inNewPerson([&](QWidget *dialog) {
            // Read inside the callback: the list must not redraw while the dialog is open, and
            // must redraw again afterwards.
            drawing = w->masterGrid()->updatesEnabled();
            fillPerson(dialog, {"A1", "Prvi", "Neko", "S1", ""});
            click(dialog, QStringLiteral("btnOK"));
        });
        QVERIFY(!drawing);
        QVERIFY(w->masterGrid()->updatesEnabled());
        // A1 sorts before P1 and takes the focus; the panel's edtID shows it, and the grid's
        // current row equals focusedMasterIndex.
        QCOMPARE(w->masterQuery()->asString("ID"), QStringLiteral("A1"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("edtID"))->text(), QStringLiteral("A1"));
        QCOMPARE(w->masterGrid()->currentIndex().row(), w->focusedMasterIndex());

        focusPerson(QStringLiteral("P2"));
        const int index = w->focusedMasterIndex();
        inNewPerson([&](QWidget *dialog) {
            fillPerson(dialog, {"A2", "Drugi", "Neko", "S1", ""});
            click(dialog, QStringLiteral("btnCancel"));
        });
        QCOMPARE(w->focusedMasterIndex(), index);
        QCOMPARE(w->masterQuery()->asString("ID"), QStringLiteral("P2"));
        inEditPerson(QStringLiteral("P2"), [&](QWidget *dialog) {
            // Renaming P2 to Z9 moves it to the end: A1, P1, P3, P5, Z9. The kept index 2 now
            // holds P3, which the panel shows.
            type(dialog, QStringLiteral("edtID"), QStringLiteral("Z9"));
            click(dialog, QStringLiteral("btnOK"));
        });
        QCOMPARE(w->focusedMasterIndex(), index);
        QCOMPARE(w->masterQuery()->asString("ID"), QStringLiteral("P3"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("edtID"))->text(), QStringLiteral("P3"));
    }

    void deleteThroughTheContextMenu_data()
    {
        // listed limits who exists before the delete; focusedAfter is the ID expected in focus
        // afterwards, empty when nobody is left. Deleting the last person moves focus to the one
        // before, e.g. P5 to P3, while others move to the next one, e.g. P2 to P3.
        QTest::addColumn<QStringList>("listed"); // the persons listed before
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("focusedAfter");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all{"P1", "P2", "P3", "P5"};
        QTest::newRow("first, with links") << all << "P1" << true << "P2" << QStringList{"P2", "P3", "P5"};
        QTest::newRow("middle") << all << "P2" << true << "P3" << QStringList{"P1", "P3", "P5"};
        QTest::newRow("last: the one before") << all << "P5" << true << "P3" << QStringList{"P1", "P2", "P3"};
        QTest::newRow("only: nobody") << QStringList{"P3"} << "P3" << true << "" << QStringList{};
        QTest::newRow("answered No") << all << "P2" << false << "P2" << all;
    }

    void deleteThroughTheContextMenu()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, deleted);
        QFETCH(bool, answer);
        QFETCH(QString, focusedAfter);
        QFETCH(QStringList, remaining);
        const QStringList others = QStringList({"P1", "P2", "P3", "P5"});
        // Persons not in listed are deleted straight from the database and the list reread, so the
        // 'only' row starts with P3 alone.
        for (const QString &id : others) {
            if (!listed.contains(id))
                db().exec("DELETE FROM Zaposleni WHERE IDZaposlenog = '" + id + "'");
        }
        w->rereadMaster(w->masterQuery());
        focusPerson(deleted);
        // Built before the delete, while the person's name can still be read.
        const QString question = deleteQuestion(deleted, db());
        MessageBoxes::takeShown();
        MessageBoxes::setNextAnswer(answer);
        w->IzbrisiOsobu1->trigger();
        QCOMPARE(boxTexts(MessageBoxes::takeShown()), QStringList({question}));
        QCOMPARE(db().rows("SELECT IDZaposlenog FROM Zaposleni ORDER BY IDZaposlenog"), remaining);
        QCOMPARE(columnTexts(w->masterGrid(), 1), remaining);
        // currentRow below zero means nothing is focused, which is compared as an empty ID.
        QCOMPARE(w->masterQuery()->currentRow() >= 0 ? w->masterQuery()->asString("ID") : QString(), focusedAfter);
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("edtID"))->text(), focusedAfter);
        // The person's links go with the person; the media-ID assignments stay.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM tblDorvOsobe_Grupe").toInt(), answer && deleted == "P1" ? 0 : 1);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Zaposleni_IDMemorija").toInt(), 2);
    }

    void deleteOfAnIdWithAnApostrophe()
    {
        // The ID is doubled inside the SQL literal but plain in the list; the delete must find the
        // row, leaving the four fixture persons.
        db().exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES ('O''B', 'O''Brien', 'Pat', 'S1')");
        w->rereadMaster(w->masterQuery());
        focusPerson(QStringLiteral("O'B"));
        const QString question = deleteQuestion("O'B", db());
        MessageBoxes::setNextAnswer(true);
        w->IzbrisiOsobu1->trigger();
        QCOMPARE(boxTexts(MessageBoxes::takeShown()), QStringList({question}));
        QCOMPARE(db().rows("SELECT IDZaposlenog FROM Zaposleni ORDER BY IDZaposlenog"),
                 QStringList({"P1", "P2", "P3", "P5"}));
    }

    // On the "Detaljnije o osobi" tab the assign and unassign commands (menu and buttons)
    // are the new-person dialog and the panel's plain delete.
    void assignAndUnassignOnThePersonDetailsTab()
    {
        // The test relies on this tab being current right after startup.
        QCOMPARE(w->currentDetailTab(), QStringLiteral("Detaljnije o osobi"));
        bool shown = false;
        whenModalShown([&](QWidget *dlg) {
            shown = true;
            // A cancelled dialog must leave the four persons as they were.
            child<QPushButton>(dlg, QStringLiteral("btnCancel"))->click();
        }, QStringLiteral("frmNewEmployee"));
        w->Aktivnost1->trigger();
        QVERIFY(shown);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Zaposleni").toInt(), 4);

        focusPerson(QStringLiteral("P3"));
        const QString question = deleteQuestion("P3", db());
        MessageBoxes::takeShown();
        MessageBoxes::setNextAnswer(true);
        // Asks the same question as the context-menu delete and, on Yes, removes P3.
        w->Aktivnost2->trigger();
        QCOMPARE(boxTexts(MessageBoxes::takeShown()), QStringList({question}));
        QCOMPARE(db().rows("SELECT IDZaposlenog FROM Zaposleni ORDER BY IDZaposlenog"),
                 QStringList({"P1", "P2", "P5"}));
    }

    // The panel's "Izbriši": a delete the database refuses shows the database's text and
    // leaves the list as it was.
    void refusedDeleteShowsTheDatabasesText()
    {
        // Makes the database abort any delete of P2 with its own message.
        db().exec("CREATE TRIGGER keepP2 BEFORE DELETE ON Zaposleni WHEN old.IDZaposlenog = 'P2' "
                  "BEGIN SELECT RAISE(ABORT, 'P2 has a history'); END");
        focusPerson(QStringLiteral("P2"));
        MessageBoxes::takeShown();
        MessageBoxes::setNextAnswer(true);
        // A real mouse click on the panel button, not a menu action.
        QTest::mouseClick(w->btnDeletePerson, Qt::LeftButton);
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeShown();
        // Two boxes: the confirmation answered Yes, then the error, and only the second must carry
        // the database's text.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(1).kind, MessageBoxes::Kind::Error);
        QVERIFY2(boxes.at(1).text.contains(QLatin1String("P2 has a history")), qPrintable(boxes.at(1).text));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Zaposleni").toInt(), 4);
        QCOMPARE(w->masterQuery()->asString("ID"), QStringLiteral("P2"));
        // Checks the dmGZ module's connection, not dmMain's as inTransaction() does.
        QVERIFY(!w->dmGZ->connMain->inTransaction());
    }
};

// Creates the application object and runs every private slot of TestPersons; the moc include
// supplies its meta-object.
QTEST_MAIN(TestPersons)
#include "tst_persons.moc"
