// "Uvoz iz CSV" and "Dnevnik izmena" as the operator uses them: a file of persons
// previewed, refused while a row is wrong, written once corrected, and every change then
// found in the audit window, by person, by action, and in its export.
#include "tests/admin/AdminFixture.h"

#include "admin/AuditCommands.h"
#include "admin/ImportPreviewModel.h"
#include "admin/uAuditLog.h"
#include "admin/uCsvImport.h"
#include "db/AuditTrail.h"

#include <QDateEdit>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Seeds the register every test starts from: sectors S1 and S2, person P1 with PIN 12AB, and group
// G1. P1 matches the first CSV row field for field, so its preview row is "bez izmene". S2's name
// "Prodaja" lets a row give its sector by name and still be stored as S2. G1 is what P2 is later
// linked to.
void fillRegister(TempDatabase &db)
{
    db.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Uprava'), ('S2', 'Prodaja')");
    db.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora, PinKod) VALUES "
            "('P1', 'Perić', 'Ana', 'S1', '12AB')");
    db.exec("INSERT INTO tblDorvGrupe (IDGrupe, Naziv) VALUES ('G1', 'Smena A')");
}

// Collects one column's display text from every row of the grid's model, in model order; an empty
// preview gives an empty list.
QStringList previewColumn(QTableView *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out.append(grid->model()->index(r, column).data().toString());
    return out;
}

} // namespace

class TestAuditWindows : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test function gets its own database; w
    // points into it and must not be used after cleanup.
    std::unique_ptr<AdminProgram> m_program;
    TfrmDorvalen *w = nullptr;
    QTemporaryDir m_files;

    TempDatabase &db() { return m_program->db; }

    // Writes the bytes exactly as given, with no text encoding applied, so the importer sees the
    // code page and line ends the test chose. A short or failed write fails the test; the path
    // into the temporary directory is returned either way.
    QString file(const QString &name, const QByteArray &contents)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
            QTest::qFail("cannot write the file", __FILE__, __LINE__);
        return path;
    }
    // Opens the window of the command and runs body in it; closes it afterwards.
    void inWindow(const QString &command, const QString &name, const std::function<void(QWidget *)> &body)
    {
        // The handler is registered before the command runs because the window is modal and run
        // only returns once it closes. Accepting a window the body left open is what lets run
        // return.
        whenModalShown(
            [body](QWidget *window) {
                body(window);
                if (window->isVisible())
                    static_cast<QDialog *>(window)->accept();
            },
            name);
        QVERIFY(w->commands().run(command));
    }
    // Reads a column of the audit window's grid through the shared columnTexts helper.
    QStringList auditColumn(TfrmAuditLog *log, int column) { return columnTexts(log->grid(), column); }

private slots:
    void init()
    {
        // fillRegister is handed over as the seed, so every test sees the same sectors, person and
        // group.
        m_program = std::make_unique<AdminProgram>(fillRegister);
        w = &m_program->window();
    }

    void cleanup() { m_program.reset(); }

    void theMenuOffersBothWindows()
    {
        QStringList captions;
        // These are the object names of the two menu actions; the test checks that both exist, are
        // enabled and carry the expected captions.
        for (const char *name : {"UvozizCSV1", "Dnevnikizmena1"}) {
            auto *action = w->findChild<QAction *>(name);
            QVERIFY(action && action->isEnabled());
            captions.append(action->text());
        }
        QCOMPARE(captions, QStringList({"Uvoz iz CSV", "Dnevnik izmena"}));
    }

    // Traced through the first file: P1 is identical to the stored row (bez izmene). P2 is new,
    // and its sector is given as "Prodaja" (novo). P3 names the unknown sector S7 (greška). P4's
    // PIN 12G4 contains a non-hex digit (greška). That gives the summary 1 new, 0 changed, 1
    // unchanged and 2 errors, and any error keeps btnImport disabled.
    void anOperatorImportsPersonsAndFindsEveryChange()
    {
        // Windows-1250, commas, captions of the lists, in an order of their own.
        const QString wrong = file("osobe.csv", "Ime,Prezime,ID,Sektor,PIN kod\r\n"
                                                "Ana,Peri\xE6,P1,S1,12AB\r\n"
                                                "Marko,Jovi\xE6,P2,Prodaja,\r\n"
                                                "Iva,Ili\xE6,P3,S7,\r\n"
                                                "\x8Aime,\x8Ai\xE6,P4,S2,12G4\r\n");
        // The corrected file differs only in P3's sector, now S1, and P4's PIN, now 12F4. Writing
        // it stores P2, P3 and P4 and leaves P1 as it was, which is the "Upisano redova: 3."
        // message.
        const QString right = file("osobe2.csv", "Ime,Prezime,ID,Sektor,PIN kod\r\n"
                                                 "Ana,Peri\xE6,P1,S1,12AB\r\n"
                                                 "Marko,Jovi\xE6,P2,Prodaja,\r\n"
                                                 "Iva,Ili\xE6,P3,S1,\r\n"
                                                 "\x8Aime,\x8Ai\xE6,P4,S2,12F4\r\n");
        // The results are captured by reference and compared only after the modal window closes,
        // so a failed comparison cannot leave the window open.
        QStringList verdicts, notes, shownPins, summary;
        bool refusedWhileWrong = false, allowedOnceRight = false, disabledAfter = false;
        QString cut;
        bool whole = true;
        inWindow("UvozizCSV1", "frmCsvImport", [&](QWidget *window) {
            auto *import = static_cast<TfrmCsvImport *>(window);
            auto *grid = child<QTableView>(window, "gridPreview");
            FileChooser::setNextFileName(wrong);
            import->btnFileClick();
            verdicts = previewColumn(grid, 1);
            notes = previewColumn(grid, 7);
            summary.append(child<QLabel>(window, "lblSummary")->text());
            summary.append(child<QLabel>(window, "lblFile")->text());
            refusedWhileWrong = !child<QPushButton>(window, "btnImport")->isEnabled();
            // The window gets a fixed size before the layout check, so nothingCutOff judges the
            // same geometry on every run.
            window->resize(900, 400);
            whole = nothingCutOff(window, &cut);
            FileChooser::setNextFileName(right);
            import->btnFileClick();
            // Column 6 masks a PIN that is present as "****" and leaves an empty PIN empty.
            shownPins = previewColumn(grid, 6);
            allowedOnceRight = child<QPushButton>(window, "btnImport")->isEnabled();
            click(window, "btnImport");
            // After writing, the button turns off, so the same preview cannot be written twice
            // from this window.
            disabledAfter = !child<QPushButton>(window, "btnImport")->isEnabled();
        });
        QCOMPARE(verdicts, QStringList({"bez izmene", "novo", "greška", "greška"}));
        QCOMPARE(notes.mid(2), QStringList({"nepoznat sektor S7", "PIN kod mora imati tačno 4 heksadecimalne cifre"}));
        QCOMPARE(summary, QStringList({"Novo: 1, izmena: 0, bez izmene: 1, greška: 2",
                                       "Kodna strana: Windows-1250; razdvajač: \",\"; redova: 4"}));
        QVERIFY(whole);
        QVERIFY(refusedWhileWrong);
        QCOMPARE(shownPins, QStringList({"****", "", "", "****"}));
        QVERIFY(allowedOnceRight);
        QVERIFY(disabledAfter);
        QCOMPARE(boxTexts(MessageBoxes::takeShown()), QStringList{"Upisano redova: 3."});
        // P2 is stored with sector S2, resolved from the name "Prodaja" in the file.
        QCOMPARE(db().rows("SELECT IDZaposlenog, Prezime, Ime, IDSektora, PinKod FROM Zaposleni ORDER BY 1"),
                 QStringList({"P1|Perić|Ana|S1|12AB", "P2|Jović|Marko|S2|", "P3|Ilić|Iva|S1|", "P4|Šić|Šime|S2|12F4"}));
        // The main window's list is re-read after the import and shows all four persons.
        QCOMPARE(columnTexts(w->masterGrid(), 1), QStringList({"P1", "P2", "P3", "P4"}));

        // More of P2's history: a group and a media ID.
        db().exec("INSERT INTO tblDorvOsobe_Grupe (ID, IDZaposlenog, IDGrupe, Status) VALUES (1, 'P2', 'G1', 1)");
        // A raw insert writes no audit entry, so each direct change is paired with a hand-written
        // one: table, key, action, before text, after text.
        AuditTrail::write(db().db(), {"tblDorvOsobe_Grupe", "P2 / G1", AuditTrail::Action::Link, "", "ID=1"});
        AuditTrail::write(db().db(), {"Zaposleni_IDMemorija", "P2 / 0100000000000001", AuditTrail::Action::Link, "",
                                      "IDNo=0100000000000001"});
        AuditTrail::write(db().db(), {"tblDorvGrupe", "G1", AuditTrail::Action::Change, "Naziv=A", "Naziv=Smena A"});

        QStringList all, byId, byName, byGroup, byAction, tables, afterExport;
        QByteArray exported;
        const QString csv = m_files.filePath("dnevnik.csv");
        inWindow("Dnevnikizmena1", "frmAuditLog", [&](QWidget *window) {
            auto *log = static_cast<TfrmAuditLog *>(window);
            // Column 4 holds the record key and column 3 the table caption shown to the operator.
            all = auditColumn(log, 4);
            tables = auditColumn(log, 3);
            whole = whole && nothingCutOff(window, &cut);
            child<QLineEdit>(window, "edtRecord")->setText("P2");
            log->applyFilter();
            byId = auditColumn(log, 4);
            // The surname typed in lower case finds the same entries as the ID P2, so the record
            // filter also matches a person's name without regard to case.
            child<QLineEdit>(window, "edtRecord")->setText("jović");
            log->applyFilter();
            byName = auditColumn(log, 4);
            child<QLineEdit>(window, "edtRecord")->setText("G1");
            log->applyFilter();
            byGroup = auditColumn(log, 4);
            child<QLineEdit>(window, "edtRecord")->clear();
            auto *actions = child<QComboBox>(window, "cbbAction");
            // No applyFilter call follows: choosing the action in the combo box refilters by
            // itself.
            actions->setCurrentIndex(actions->findData("Dodela"));
            byAction = auditColumn(log, 4);
            FileChooser::setNextFileName(csv);
            click(window, "btnExport");
            // The date is moved only after the export, so the export holds the action-filtered
            // list; an empty list then shows that the date filter also applies as soon as it
            // changes.
            child<QDateEdit>(window, "dtpFrom")->setDate(QDate::currentDate().addDays(1));
            afterExport = auditColumn(log, 4);
        });
        QVERIFY2(whole, qPrintable(cut));
        // Newest first: the three imported persons, then what was added by hand.
        QCOMPARE(all, QStringList({"G1", "P2 / 0100000000000001", "P2 / G1", "P4", "P3", "P2"}));
        // The grid shows captions such as "Osobe", while the export at the end uses raw table
        // names such as Zaposleni_IDMemorija.
        QCOMPARE(tables.mid(0, 4), QStringList({"Grupe", "Media ID", "Osobe u grupama", "Osobe"}));
        QCOMPARE(byId, QStringList({"P2 / 0100000000000001", "P2 / G1", "P2"}));
        QCOMPARE(byName, byId);
        QCOMPARE(byGroup, QStringList({"G1", "P2 / G1"}));
        QCOMPARE(byAction, QStringList({"P2 / 0100000000000001", "P2 / G1"}));
        QCOMPARE(afterExport, QStringList());
        QFile saved(csv);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        exported = saved.readAll();
        QVERIFY(exported.startsWith("\xEF\xBB\xBF" "Vreme;Korisnik;Racunar;Tabela;Kljuc;Akcija;Pre;Posle\r\n"));
        // The header plus the two "Dodela" rows give three CRLF line ends, so the export contains
        // only the filtered entries.
        QCOMPARE(exported.count("\r\n"), 3);
        QVERIFY(exported.contains(";Zaposleni_IDMemorija;P2 / 0100000000000001;Dodela;;IDNo=0100000000000001\r\n"));
    }

    // Nothing in the program removes or changes a record: the import of the same file
    // twice leaves what the first one wrote, and adds nothing.
    void importingTheSameFileTwiceChangesNothing()
    {
        // This file uses semicolons, LF line ends and column names rather than captions in its
        // header. P7 is not in the seeded register, so the first round sees it as new.
        const QString persons = file("p.csv", "IDZaposlenog;Prezime;Ime;IDSektora;PinKod\nP7;Novak;Eva;S2;0A0B\n");
        for (int round = 0; round < 2; ++round) {
            inWindow("UvozizCSV1", "frmCsvImport", [&](QWidget *window) {
                FileChooser::setNextFileName(persons);
                static_cast<TfrmCsvImport *>(window)->btnFileClick();
                // In the second round the row is already stored, so the button may be off; the
                // guard lets both rounds run, and the single "Novo" audit row shows that the
                // second round wrote nothing.
                if (child<QPushButton>(window, "btnImport")->isEnabled())
                    click(window, "btnImport");
            });
        }
        QCOMPARE(db().rows("SELECT Kljuc, Akcija FROM tblDorvDnevnikIzmena"), QStringList{"P7|Novo"});
    }
};

QTEST_MAIN(TestAuditWindows)
#include "tst_auditwindows.moc"
