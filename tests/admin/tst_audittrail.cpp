// Every write path of the editors leaves its record on the audit trail, in the
// transaction of the change: one row with what was before and after, or neither the
// change nor its row.
#include "tests/admin/AssignmentFixture.h"

#include "controllers/ControllerRecords.h"
#include "db/AuditTrail.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "widgets/CatalogueWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// Template for the records a path left: %1 takes the watermark from lastRecord(), so only newer
// rows are read, in insertion order. IFNULL turns a missing before or after into an empty column,
// so a new row compares as "Table|Key|Action||after" and a deleted one ends in "|".
const QString kRecords = QStringLiteral("SELECT Tabela, Kljuc, Akcija, IFNULL(Pre, ''), IFNULL(Posle, '') "
                                        "FROM tblDorvDnevnikIzmena WHERE ID > %1 ORDER BY ID");

// Clearing first makes the given text replace whatever the dialog pre-filled instead of being
// inserted next to it.
void setText(QWidget *window, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(window, name);
    edit->clear();
    edit->insert(text);
}

// If no item holds data, findData gives -1 and the box ends with no current item, so a misspelled
// key shows up as a wrong or missing value in the record.
void chooseData(QWidget *window, const char *name, const QString &data)
{
    auto *box = child<QComboBox>(window, name);
    box->setCurrentIndex(box->findData(data));
}

// click() emits the button's signals at once. A button that opens a modal window returns only
// after that window closes, so the handler for it must already be armed.
void press(QWidget *window, const char *name)
{
    child<QPushButton>(window, name)->click();
}

// Runs body in the modal window objectName once open() has opened it, and closes the
// window if body left it open.
void inModal(const QString &objectName, const std::function<void(QWidget *)> &body, const std::function<void()> &open)
{
    // The handler is registered before open() because open() blocks inside the modal window until
    // it closes. The cast assumes every window opened this way is a QDialog.
    whenModalShown(
        [body](QWidget *window) {
            body(window);
            // Pressing OK normally closes the dialog. If it stays open, for example because the
            // form refused the input, rejecting it lets open() return.
            if (window->isVisible())
                static_cast<QDialog *>(window)->reject();
        },
        objectName);
    open();
}

// Scans the given column top to bottom and makes the first matching cell current. That is the row
// the following btnEdit or btnDelete press is meant to act on.
void focusRow(DataGrid *grid, const QString &key, int column)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, column).data().toString() == key) {
            grid->setCurrentIndex(grid->model()->index(r, column));
            return;
        }
    }
    // qFail only records the failure and does not leave the calling path, so its later steps still
    // run against whatever row was current.
    QTest::qFail(qPrintable("no row " + key), __FILE__, __LINE__);
}

} // namespace

// Data-driven: each row of a _data function names a path in paths(), and QtTest runs init() and
// cleanup() around every row.
class TestAuditTrail : public QObject
{
    Q_OBJECT

private:
    using Path = std::function<void(TestAuditTrail &)>;

    // Rebuilt by init() for every data row, so each path starts from the fixture database plus the
    // rows init() inserts, and the records one row leaves never reach the next.
    std::unique_ptr<AssignmentProgram> m_program;
    // Points into the window that m_program owns, so it is valid only between init() and
    // cleanup().
    TfrmDorvalen *w = nullptr;

    TempDatabase &db() { return m_program->db(); }
    TdmGZ &gz() { return *w->dmGZ; }
    // IFNULL turns the MAX of an empty table into 0. The write test uses the value as a watermark,
    // and the failure test expects 0, meaning the trail is still empty after a refused change.
    int lastRecord() { return db().scalar("SELECT IFNULL(MAX(ID), 0) FROM tblDorvDnevnikIzmena").toInt(); }

    // The lambda captures by reference, which holds because inModal calls it before returning. A
    // QVERIFY failure inside it returns only from that lambda.
    void inCommand(const QString &command, const QString &window, const std::function<void(QWidget *)> &body)
    {
        inModal(window, body, [&] { QVERIFY(w->commands().run(command)); });
    }
    // The list window is already modal here, so this nests a second modal window. The list stays
    // open until the outer inModal rejects it.
    void inEditor(QWidget *list, const char *button, const QString &editor, const std::function<void(QWidget *)> &body)
    {
        inModal(editor, body, [&] { press(list, button); });
    }
    // The static_cast takes on trust that the window named is a CatalogueWindow.
    void inCatalogue(const QString &command, const QString &window, const std::function<void(CatalogueWindow *)> &body)
    {
        inCommand(command, window, [&](QWidget *list) { body(static_cast<CatalogueWindow *>(list)); });
    }
    // After fill, OK is pressed. If the dialog is still open after that, inModal rejects it and no
    // change should be saved.
    void person(const QString &command, const QString &dialog, const std::function<void(QWidget *)> &fill)
    {
        inCommand(command, dialog, [&](QWidget *d) {
            fill(d);
            press(d, "btnOK");
        });
    }
    // Switches the main view to the person list with its detail page and makes id the current
    // person. The person commands that follow, such as IzmeniOsobu1, IzbrisiOsobu1 and
    // btnAddMedia, are invoked only after this call.
    void focusPerson(const QString &id)
    {
        m_program->show(QStringLiteral("Osobe"), QStringLiteral("Detaljnije o osobi"));
        m_program->focusMaster(id);
    }

    // Every write path by name, each as the operator takes it.
    static const QHash<QString, Path> &paths()
    {
        // The function-local static is built on the first call and shared by every row. The
        // lambdas take the test object as a parameter and hold no state of their own.
        static const QHash<QString, Path> all = {
            {"new person",
             [](TestAuditTrail &t) {
                 t.person("DodajOsobu1", "frmNewEmployee", [](QWidget *d) {
                     setText(d, "edtID", "P9");
                     setText(d, "edtPrezime", "Novak");
                     setText(d, "edtIme", "Eva");
                     chooseData(d, "cbbSektor", "S1");
                     // The expected record shows this PIN as PinKod=****, so a PIN never reaches
                     // the trail in clear text.
                     setText(d, "edtPinKod", "12AB");
                 });
             }},
            {"person renamed",
             [](TestAuditTrail &t) {
                 t.focusPerson("P2");
                 t.person("IzmeniOsobu1", "frmEditEmployee", [](QWidget *d) { setText(d, "edtPrezime", "Jovanović"); });
             }},
            {"person's PIN",
             [](TestAuditTrail &t) {
                 t.focusPerson("P3");
                 // P3 starts without a PIN, so the expected before value is an empty PinKod=, and
                 // the new one appears masked.
                 t.person("IzmeniOsobu1", "frmEditEmployee", [](QWidget *d) { setText(d, "edtPinKod", "1a2b"); });
             }},
            {"person deleted",
             [](TestAuditTrail &t) {
                 t.focusPerson("P4");
                 // Scripts a yes to the delete confirmation. eachWritePathLeavesOneRecord accepts
                 // only Question boxes afterwards, so this confirmation passes.
                 MessageBoxes::setNextAnswer(true);
                 QVERIFY(t.w->commands().run("IzbrisiOsobu1"));
             }},
            {"media ID given",
             [](TestAuditTrail &t) {
                 t.focusPerson("P1");
                 t.inCommand("btnAddMedia", "frmNewMediaID", [](QWidget *d) {
                     // The date and time fields combine into the one DatumDodeljivanja value
                     // 2024-03-01 07:30:00 that the record expects.
                     setText(d, "edtMediaID", "A200000001B81C02");
                     child<QDateEdit>(d, "edtDate")->setDate(QDate(2024, 3, 1));
                     child<QTimeEdit>(d, "edtTime")->setTime(QTime(7, 30));
                     press(d, "btnOK");
                 });
             }},
            {"media ID taken",
             [](TestAuditTrail &t) {
                 t.focusPerson("P2");
                 // P2 holds the media ID 0100000000000001 that init() inserts, so that is the
                 // assignment being removed.
                 MessageBoxes::setNextAnswer(true);
                 QVERIFY(t.w->commands().run("btnDeleteMedia"));
             }},
            {"department added",
             [](TestAuditTrail &t) {
                 // The department list and its editor are nested modals. The editor's OK does the
                 // write, and the list is rejected once the body returns.
                 t.inCommand("Sektori1", "frmDepartements", [&](QWidget *list) {
                     t.inEditor(list, "btnAdd", "frmNewDepartement", [](QWidget *d) {
                         setText(d, "edtIDSektora", "S7");
                         setText(d, "edtNazivSektora", "Nabavka");
                         chooseData(d, "cbbNadredjeni", "S1");
                         press(d, "btnOK");
                     });
                 });
             }},
            {"department renamed",
             [](TestAuditTrail &t) {
                 t.inCommand("Sektori1", "frmDepartements", [&](QWidget *list) {
                     // The old name Proizvodnja in the expected record comes from the fixture's
                     // S1, not from init().
                     focusRow(child<DataGrid>(list, "gridDepartements"), "S1", 0);
                     t.inEditor(list, "btnEdit", "frmEditDepartement", [](QWidget *d) {
                         setText(d, "edtNazivSektora", "Pogon");
                         press(d, "btnOK");
                     });
                 });
             }},
            {"department deleted",
             [](TestAuditTrail &t) {
                 t.inCommand("Sektori1", "frmDepartements", [&](QWidget *list) {
                     // S8 is the department init() inserts, and its full before-image appears in
                     // the expected record.
                     focusRow(child<DataGrid>(list, "gridDepartements"), "S8", 0);
                     MessageBoxes::setNextAnswer(true);
                     press(list, "btnDelete");
                 });
             }},
            {"group added",
             [](TestAuditTrail &t) {
                 t.inCatalogue("Grupe1", "frmGroups", [&](CatalogueWindow *list) {
                     t.inEditor(list, "btnAdd", "frmNewGroup", [](QWidget *d) {
                         setText(d, "edID", "G7");
                         // The non-ASCII name checks that the record keeps UTF-8 text. The
                         // expected strings are built with fromUtf8 for the same reason.
                         setText(d, "edName", "Noćna");
                         press(d, "btnOK");
                     });
                 });
             }},
            {"group renamed",
             [](TestAuditTrail &t) {
                 t.inCatalogue("Grupe1", "frmGroups", [&](CatalogueWindow *list) {
                     focusRow(list->grid(), "G1", 0);
                     t.inEditor(list, "btnEdit", "frmEditGroup", [](QWidget *d) {
                         setText(d, "edName", "Smena Č");
                         press(d, "btnOK");
                     });
                 });
             }},
            {"group deleted",
             [](TestAuditTrail &t) {
                 t.inCatalogue("Grupe1", "frmGroups", [&](CatalogueWindow *list) {
                     // G6 and its name Gosti come from the fixture, as the expected before-image
                     // shows.
                     focusRow(list->grid(), "G6", 0);
                     MessageBoxes::setNextAnswer(true);
                     press(list, "btnDelete");
                 });
             }},
            {"access point added",
             [](TestAuditTrail &t) {
                 t.inCatalogue("Tackepristupa1", "frmAccessPoints", [&](CatalogueWindow *list) {
                     t.inEditor(list, "btnAdd", "frmNewAccessPoint", [](QWidget *d) {
                         setText(d, "edID", "T1");
                         setText(d, "edName", "Kapija");
                         chooseData(d, "cxLookupcmbZone", "Z1");
                         press(d, "btnOK");
                     });
                 });
             }},
            {"access point changed",
             [](TestAuditTrail &t) {
                 t.inCatalogue("Tackepristupa1", "frmAccessPoints", [&](CatalogueWindow *list) {
                     // T2 is linked to Z1 by init(), which is why the record's before value
                     // carries IDZone=Z1 alongside the name.
                     focusRow(list->grid(), "T2", 0);
                     t.inEditor(list, "btnEdit", "frmEditAccessPoint", [](QWidget *d) {
                         setText(d, "edName", "Rampa 2");
                         chooseData(d, "cxLookupcmbZone", "Z2");
                         press(d, "btnOK");
                     });
                 });
             }},
            {"access point deleted",
             [](TestAuditTrail &t) {
                 t.inCatalogue("Tackepristupa1", "frmAccessPoints", [&](CatalogueWindow *list) {
                     // T3 is linked to Z3 by init(), so the deleted access point's before value
                     // includes IDZone=Z3.
                     focusRow(list->grid(), "T3", 0);
                     MessageBoxes::setNextAnswer(true);
                     press(list, "btnDelete");
                 });
             }},
            {"time interval added",
             [](TestAuditTrail &t) {
                 // No command opens this window. It is found as a child of the main window and
                 // exec()'d directly, and inModal waits for it by the same object name.
                 inModal("frmTimeIntervals",
                         [&](QWidget *list) {
                             t.inEditor(list, "btnAdd", "frmNewTimeInterval", [](QWidget *d) {
                                 setText(d, "edID", "I1");
                                 child<QTimeEdit>(d, "edFrom")->setTime(QTime(8, 0));
                                 child<QTimeEdit>(d, "edTo")->setTime(QTime(16, 0));
                                 press(d, "btnOK");
                             });
                         },
                         [&] { child<CatalogueWindow>(t.w, "frmTimeIntervals")->exec(); });
             }},
            {"person put in a group",
             [](TestAuditTrail &t) {
                 // The expected ID=51 follows the row 50 that init() inserts into
                 // tblDorvOsobe_Grupe.
                 t.m_program->show("Osobe", "Grupe");
                 t.m_program->focusMaster("P1");
                 AssignAnswer answer;
                 answer.choose = QStringList{"G2"};
                 // Arms the answer for the assign window before the command opens it, since
                 // running the command blocks until that window closes.
                 answerAssign("frmAssignGroups", answer);
                 QVERIFY(t.w->commands().run("DodeliGrupama1"));
             }},
            {"person taken out of a group",
             [](TestAuditTrail &t) {
                 t.m_program->show("Osobe", "Grupe");
                 t.m_program->focusMaster("P2");
                 // Selects the G1 link, row 50 from init(), whose full before-image appears in the
                 // expected record.
                 t.m_program->selectDetail({"G1"});
                 MessageBoxes::setNextAnswer(true);
                 QVERIFY(t.w->commands().run("btnUnassign"));
             }},
            {"access mode",
             [](TestAuditTrail &t) {
                 t.m_program->show("Osobe", "Zone");
                 t.m_program->focusMaster("P3");
                 t.m_program->selectDetail({"Z1"});
                 // Armed before the command, as in inModal, but no reject follows: the body
                 // presses OK and relies on that to close the window.
                 whenModalShown(
                     [](QWidget *d) {
                         // Item index 2 is expected to be saved as UkljucenIPinKod=2, replacing
                         // the 0 that init() stored in row 60.
                         child<QComboBox>(d, "cmbAccess")->setCurrentIndex(2);
                         press(d, "btnOK");
                     },
                     "frmZoneAccess");
                 QVERIFY(t.w->commands().run("btnChangeAccess"));
             }},
            {"controller added",
             [](TestAuditTrail &t) {
                 // No window is involved: the path writes the controller query directly and calls
                 // SaveController with an empty QString as its second argument.
                 NamedQuery &q = *t.gz().qControllers;
                 q.open();
                 q.insert();
                 const QList<QPair<QString, QString>> values = {
                     {"IDKontrolera", "7"}, {"Naziv", "Magacin"}, {"Tip", "TK71"}, {"Kompjuter", "PC1"}, {"ComPort", "COM1"}};
                 for (const auto &[field, value] : values)
                     q.setValue(field, value);
                 SaveController(t.gz(), QString());
                 q.close();
             }},
            {"controller deleted",
             [](TestAuditTrail &t) {
                 // The expected record carries key 8, the controller init() inserts, so it has to
                 // be the current row once the query opens.
                 NamedQuery &q = *t.gz().qControllers;
                 q.open();
                 DeleteController(t.gz());
                 q.close();
             }},
            {"contact linked", [](TestAuditTrail &t) { LinkContact(t.gz(), 5, "T2"); }},
            {"contact moved", [](TestAuditTrail &t) { LinkContact(t.gz(), 6, "T2"); }},
            {"contact unlinked", [](TestAuditTrail &t) { UnlinkContact(t.gz(), 6); }},
        };
        // The contact paths call LinkContact and UnlinkContact directly. Contact 5 starts
        // unlinked, and 6 starts linked to T3.
        return all;
    }

private slots:
    // Scripted mode is switched on before the program is built, so message boxes are recorded for
    // takeShown() and answered by setNextAnswer instead of waiting for a user.
    void init()
    {
        MessageBoxes::setScripted(true);
        m_program = std::make_unique<AssignmentProgram>();
        w = &m_program->window();
        // Each insert below supplies the before state of one path. S8 is a department that can be
        // deleted.
        db().exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S8', 'Prazan')");
        // This media ID for P2 is the one that media ID taken removes.
        db().exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja, IDNoSaPinKodom) VALUES "
                  "('0100000000000001', 'P2', '2020-01-01 08:00:00', '')");
        // T2 is changed and T3 is deleted by the access point paths.
        db().exec("INSERT INTO tblDorvTackePristupa (IDTackePristupa, Naziv) VALUES ('T2', 'Rampa'), ('T3', 'Ulaz')");
        db().exec("INSERT INTO tblDorvZone_TackePristupa (id, IDZone, IDTackePristupa, Status) VALUES "
                  "(1, 'Z1', 'T2', 1), (2, 'Z3', 'T3', 1)");
        // Row 50 is what person taken out of a group removes, and it makes the next link ID 51.
        db().exec("INSERT INTO tblDorvOsobe_Grupe (ID, IDZaposlenog, IDGrupe, Status) VALUES (50, 'P2', 'G1', 1)");
        // Row 60 holds UkljucenIPinKod 0, the before value for access mode.
        db().exec("INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone, IDVremenskogintervala, UkljucenIPinKod) "
                  "VALUES (60, 'P3', 'Z1', 1, 0)");
        // Controller 8 is the one controller deleted removes, and it owns the contacts below.
        db().exec("INSERT INTO tblDorvKontroleri (IDKontrolera, Naziv, Tip, Kompjuter, ComPort) "
                  "VALUES ('8', 'Kapija', 'TK96', 'PC1', 'COM2')");
        db().exec("INSERT INTO tblDorvKontakti (IDKontakta, idkontrolera, RBTouchKontakta, MerodavnaTabela) "
                  "VALUES (5, '8', '1', 1), (6, '8', '2', 1)");
        // Only contact 6 is linked, so contact linked adds a link for 5, while contact moved and
        // contact unlinked change or remove the link of 6.
        db().exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa (IDKontakta, IDTackePristupa) VALUES (6, 'T3')");
    }

    void cleanup()
    {
        // The program is destroyed before the shown boxes are drained, so boxes raised during
        // teardown are discarded too and never reach the next row.
        m_program.reset();
        MessageBoxes::takeShown();
    }

    void eachWritePathLeavesOneRecord_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("record");
        // Table | key | action | before | after
        const QList<QPair<const char *, const char *>> rows = {
            {"new person", "Zaposleni|P9|Novo||IDZaposlenog=P9; Prezime=Novak; Ime=Eva; IDSektora=S1; PinKod=****"},
            {"person renamed", "Zaposleni|P2|Izmena|Prezime=Jović|Prezime=Jovanović"},
            {"person's PIN", "Zaposleni|P3|Promena PIN koda|PinKod=|PinKod=****"},
            {"person deleted", "Zaposleni|P4|Brisanje|IDZaposlenog=P4; Prezime=Kostić; Ime=Luka; IDSektora=S1; "
                               "Fotografija=; PinKod=|"},
            {"media ID given", "Zaposleni_IDMemorija|P1 / A200000001B81C02|Dodela||IDNo=A200000001B81C02; "
                               "IDZaposlenog=P1; DatumDodeljivanja=2024-03-01 07:30:00"},
            {"media ID taken", "Zaposleni_IDMemorija|P2 / 0100000000000001|Ukidanje dodele|IDNo=0100000000000001; "
                               "IDZaposlenog=P2; DatumDodeljivanja=2020-01-01 08:00:00; IDNoSaPinKodom=|"},
            {"department added", "Sektor|S7|Novo||IDSektora=S7; NazivSektora=Nabavka; Nadredjeni=S1"},
            {"department renamed", "Sektor|S1|Izmena|NazivSektora=Proizvodnja|NazivSektora=Pogon"},
            {"department deleted", "Sektor|S8|Brisanje|IDSektora=S8; NazivSektora=Prazan; Nadredjeni=; "
                                   "MaticniBrojFirme=; SekIzabran=0|"},
            {"group added", "tblDorvGrupe|G7|Novo||IDGrupe=G7; Naziv=Noćna"},
            {"group renamed", "tblDorvGrupe|G1|Izmena|Naziv=Smena A|Naziv=Smena Č"},
            {"group deleted", "tblDorvGrupe|G6|Brisanje|IDGrupe=G6; Naziv=Gosti|"},
            {"access point added", "tblDorvTackePristupa|T1|Novo||IDTackePristupa=T1; Naziv=Kapija; IDZone=Z1"},
            {"access point changed", "tblDorvTackePristupa|T2|Izmena|Naziv=Rampa; IDZone=Z1|Naziv=Rampa 2; IDZone=Z2"},
            {"access point deleted", "tblDorvTackePristupa|T3|Brisanje|IDTackePristupa=T3; Naziv=Ulaz; IDZone=Z3|"},
            {"time interval added", "tblDorvVremenskiIntervali|I1|Novo||IDIntervala=I1; Od=08:00; Do=16:00"},
            {"person put in a group", "tblDorvOsobe_Grupe|P1 / G2|Dodela||IDZaposlenog=P1; IDGrupe=G2; ID=51"},
            {"person taken out of a group", "tblDorvOsobe_Grupe|P2 / G1|Ukidanje dodele|ID=50; IDZaposlenog=P2; "
                                            "IDGrupe=G1; Status=1|"},
            {"access mode", "tblDorvOsobe_Zone|P3 / Z1|Promena pristupa|UkljucenIPinKod=0|UkljucenIPinKod=2"},
            {"controller added", "tblDorvKontroleri|7|Novo||IDKontrolera=7; Naziv=Magacin; Tip=TK71; Kompjuter=PC1; "
                                 "ComPort=COM1"},
            {"controller deleted", "tblDorvKontroleri|8|Brisanje|IDKontrolera=8; Naziv=Kapija; Tip=TK96; "
                                   "TipKonekcije=; Kompjuter=PC1; ComPort=COM2|"},
            {"contact linked", "tblDorvKontaktiKontrolera_TackePristupa|5|Dodela||IDKontakta=5; IDTackePristupa=T2"},
            {"contact moved", "tblDorvKontaktiKontrolera_TackePristupa|6|Izmena|IDTackePristupa=T3|IDTackePristupa=T2"},
            {"contact unlinked", "tblDorvKontaktiKontrolera_TackePristupa|6|Ukidanje dodele|IDKontakta=6; "
                                 "IDTackePristupa=T3|"},
        };
        // QTest::newRow takes the ASCII key as the row name. The record goes through fromUtf8
        // because literals such as Jovanović hold non-ASCII bytes.
        for (const auto &[path, record] : rows)
            QTest::newRow(path) << QString(path) << QString::fromUtf8(record);
    }

    void eachWritePathLeavesOneRecord()
    {
        QFETCH(QString, path);
        QFETCH(QString, record);
        // The watermark is taken before the path runs, so kRecords later reads only what that path
        // wrote.
        const int before = lastRecord();
        paths().value(path)(*this);
        // Any box other than a question, such as an error, fails the row and shows the box's text.
        for (const MessageBoxes::Shown &box : MessageBoxes::takeShown())
            QVERIFY2(box.kind == MessageBoxes::Kind::Question, qPrintable(box.text));
        // A one-element list means exactly one record, not one record among others.
        QCOMPARE(db().rows(kRecords.arg(before)), QStringList{record});
        // This reads the whole table with no watermark, so comparing it to a single row also
        // proves the fixture and init() left no records. Vreme IS NOT NULL yields 1 when a time
        // was stored.
        const QStringList who = db().rows("SELECT Racunar, Korisnik, Vreme IS NOT NULL FROM tblDorvDnevnikIzmena");
        QCOMPARE(who, QStringList{AuditTrail::workstation() + "|" + AuditTrail::osUser() + "|1"});
    }

    // What the database refuses, either the change or its record, leaves neither.
    void aFailingChangeLeavesNeitherChangeNorRecord_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("state");
        // This trigger aborts only the insert into the trail. Rows using it check that a change
        // which would itself succeed is still undone when its record fails.
        const QString noRecords = "CREATE TRIGGER refuse BEFORE INSERT ON tblDorvDnevnikIzmena "
                                  "BEGIN SELECT RAISE(ABORT, 'bez zapisa'); END";
        // Each state query folds a row into one ordered string, so the whole table can be compared
        // as a snapshot.
        const QString persons = "SELECT IDZaposlenog || Prezime || IFNULL(PinKod, '') FROM Zaposleni ORDER BY 1";
        const QString groups = "SELECT IDGrupe || Naziv FROM tblDorvGrupe ORDER BY 1";
        const QString links = "SELECT ID || IDZaposlenog || IDGrupe FROM tblDorvOsobe_Grupe ORDER BY 1";
        // These two rows refuse the change itself rather than its record.
        QTest::newRow("person deleted, refused") << "person deleted"
                                                 << "CREATE TRIGGER refuse BEFORE DELETE ON Zaposleni "
                                                    "BEGIN SELECT RAISE(ABORT, 'ne'); END"
                                                 << persons;
        QTest::newRow("group added, refused") << "group added"
                                              << "CREATE TRIGGER refuse BEFORE INSERT ON tblDorvGrupe "
                                                 "BEGIN SELECT RAISE(ABORT, 'ne'); END"
                                              << groups;
        QTest::newRow("new person, no record") << "new person" << noRecords << persons;
        QTest::newRow("person's PIN, no record") << "person's PIN" << noRecords << persons;
        QTest::newRow("group renamed, no record") << "group renamed" << noRecords << groups;
        QTest::newRow("link, no record") << "person put in a group" << noRecords << links;
        QTest::newRow("unlink, no record") << "person taken out of a group" << noRecords << links;
        QTest::newRow("department, no record")
            << "department added" << noRecords << "SELECT IDSektora FROM Sektor ORDER BY 1";
    }

    void aFailingChangeLeavesNeitherChangeNorRecord()
    {
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        QFETCH(QString, state);
        // The trigger is created before the snapshot, and the snapshot is taken before the path
        // runs.
        db().exec(refusal);
        const QStringList stored = db().rows(state);
        paths().value(path)(*this);
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeShown();
        // Earlier boxes may be the scripted confirmation question; only the last one has to be the
        // error.
        QVERIFY(!boxes.isEmpty() && boxes.last().kind == MessageBoxes::Kind::Error);
        QCOMPARE(db().rows(state), stored);
        // Because lastRecord() reads the whole table, 0 here means no record at all survived the
        // refused transaction.
        QCOMPARE(lastRecord(), 0);
    }
};

// QTEST_MAIN generates main() for this class, and the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestAuditTrail)
#include "tst_audittrail.moc"
