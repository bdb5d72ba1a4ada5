/*
 * Exercises assigning and deleting media IDs for persons in the admin program's main window. Each
 * test gets a fresh AdminProgram over a temporary database seeded by fillMediaIDs, focuses a
 * person in the master grid, and drives either the new-media-ID dialog or the delete button.
 * Focusing comes first, because the media grid and both buttons act on the focused person. Results
 * are read from Zaposleni_IDMemorija, the media grid and the boxes captured by MessageBoxes. Any
 * answer to a question is set before the click that asks it, and earlier boxes are cleared with
 * takeShown.
 */
#include "tests/admin/AdminFixture.h"

#include "admin/uNewMediaID.h"

#include "base/iButton.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"

#include <QDateEdit>
#include <QTimeEdit>

// Lets the Kind enum serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(MessageBoxes::Kind)

namespace {

// P3, P4 and P5 share the PIN 12AB and P2 has an empty one. The seeded IDNoSaPinKodom values OLD1,
// OLD2 and OLD5 match no computed PIN-bearing form, so a rebuilt value shows up as a change.
void fillMediaIDs(TempDatabase &db)
{
    db.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Uprava')");
    db.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora, PinKod) VALUES "
            "('P1', 'Perić', 'Ana', 'S1', '12AF'), ('P2', 'Jović', 'Marko', 'S1', ''), "
            "('P3', 'Ilić', 'Iva', 'S1', '12AB'), ('P4', 'Bez', 'Kljuca', 'S1', '12AB'), "
            "('P5', 'Janić', 'Jana', 'S1', '12AB')");
    // P3 holds two active media IDs, P5 one; P1, P2 and P4 none.
    db.exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja, IDNoSaPinKodom) VALUES "
            "('2A00000002B81C02', 'P3', '2021-01-01 08:00:00', 'OLD1'), "
            "('C300000003B81C02', 'P3', '2022-01-01 08:00:00', 'OLD2'), "
            "('2300000004B81C02', 'P5', '2022-01-01 08:00:00', 'OLD5')");
}

// Each assignment comes back as "IDNo|person|date-time|pin-bearing". datetime() normalises the
// stored date to "YYYY-MM-DD HH:MM:SS", and the ordering by person then IDNo keeps the comparisons
// stable.
const QString kAll = QStringLiteral("SELECT IDNo, IDZaposlenog, datetime(DatumDodeljivanja), IDNoSaPinKodom "
                                    "FROM Zaposleni_IDMemorija ORDER BY IDZaposlenog, IDNo");
// The delete button is expected to ask this question on every click, including for a person with
// an empty media list.
const QString kDeleteQuestion =
    QStringLiteral("Jeste li sigurni da želite da izbrišete postojeću dodelu Media ID-a zaposlenom?");

} // namespace

class TestMediaIDs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AdminProgram> m_program;
    TfrmDorvalen *w = nullptr;

    TempDatabase &db() { return m_program->db; }

    // Column 1 of the master grid holds person IDs. Making that row current is what makes the
    // media grid list the person's assignments.
    void focusPerson(const QString &id)
    {
        const int row = int(columnTexts(w->masterGrid(), 1).indexOf(id));
        w->masterGrid()->setCurrentIndex(w->masterGrid()->model()->index(row, 1));
    }
    // The media-ID list's "Dodaj" for that person.
    void inNewMediaID(const QString &person, const std::function<void(QWidget *)> &act)
    {
        focusPerson(person);
        // Registered before the click, because the dialog opens modally and the click returns only
        // after act closes it.
        whenModalShown(act, QStringLiteral("frmNewMediaID"));
        QTest::mouseClick(w->btnAddMedia, Qt::LeftButton);
    }
    // Reads the stored PIN-bearing form of one assignment, picked by its IDNo.
    QString pinBearingOf(const QString &mediaID)
    {
        return db().scalar("SELECT IDNoSaPinKodom FROM Zaposleni_IDMemorija WHERE IDNo = '" + mediaID + "'").toString();
    }

private slots:
    void init()
    {
        m_program = std::make_unique<AdminProgram>(fillMediaIDs);
        w = &m_program->window();
    }

    void cleanup() { m_program.reset(); }

    // Each opening starts afresh: empty text with the focus, today, 00:00.
    void windowShowsItsFieldsInOrder()
    {
        // Both are gathered from separate openings for P1. The first opening changes the ID and
        // the time and clears the date before cancelling, so equal results show that none of it
        // carries over.
        QStringList first, second;
        QString cut;
        bool whole = true;
        // The eight values line up with expected: the two form labels, the title, the ID text, the
        // name of the focused widget, the ISO date, the time text and the OK caption.
        const auto look = [](QWidget *dialog) {
            return formLabels(dialog) << dialog->windowTitle() << child<QLineEdit>(dialog, "edtMediaID")->text()
                                      << dialog->focusWidget()->objectName()
                                      << child<QDateEdit>(dialog, "edtDate")->date().toString(Qt::ISODate)
                                      << child<QTimeEdit>(dialog, "edtTime")->text()
                                      << child<QPushButton>(dialog, "btnOK")->text();
        };
        inNewMediaID(QStringLiteral("P1"), [&](QWidget *dialog) {
            first = look(dialog);
            whole = nothingCutOff(dialog, &cut);
            type(dialog, QStringLiteral("edtMediaID"), QStringLiteral("123"));
            child<QTimeEdit>(dialog, QStringLiteral("edtTime"))->setTime(QTime(9, 30));
            click(dialog, QStringLiteral("btnClearDate"));
            click(dialog, QStringLiteral("btnCancel"));
        });
        inNewMediaID(QStringLiteral("P1"), [&](QWidget *dialog) {
            second = look(dialog);
            click(dialog, QStringLiteral("btnCancel"));
        });
        const QStringList expected{"Media ID",   "Datum i vreme", "Media ID", "",
                                   "edtMediaID", QDate::currentDate().toString(Qt::ISODate), "00:00", "U redu"};
        QCOMPARE(first, expected);
        QCOMPARE(second, expected);
        QVERIFY2(whole, qPrintable(cut));
        // Still only the three seeded rows, so cancelling stored nothing.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Zaposleni_IDMemorija").toInt(), 3);
    }

    // An empty stored value means the dialog must stay open and the table stay as it was. kind is
    // checked only when boxes is non-empty, so the Information value in the box-less rows is never
    // compared.
    void addMediaID_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("mediaID");
        QTest::addColumn<QDate>("date"); // null: cleared
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<MessageBoxes::Kind>("kind");
        QTest::addColumn<QString>("stored"); // "IDNo|date-time" of the person's new row; empty: none
        const QString wrongLength = QStringLiteral("Pogresna duzina MediaID !!!.");
        const QString notSaved = QStringLiteral("Greska u unosu, podaci nisu dodati u bazu.");
        const QDate march5(2024, 3, 5);
        const auto none = MessageBoxes::Kind::Information;
        // 15 and 17 characters lie on either side of the accepted 16 and both give the length
        // warning.
        QTest::newRow("15 characters") << "P1" << "A200000001B81C0" << march5 << QTime(0, 0) << QStringList{wrongLength}
                                       << MessageBoxes::Kind::Warning << "";
        QTest::newRow("17 characters") << "P1" << "A200000001B81C020" << march5 << QTime(0, 0)
                                       << QStringList{wrongLength} << MessageBoxes::Kind::Warning << "";
        // It could never be written into a controller.
        QTest::newRow("16, not hexadecimal") << "P1" << "GHIJKLMNOPQRSTUV" << march5 << QTime(0, 0)
                                             << QStringList{TfrmNewMediaID::kNotHexText} << MessageBoxes::Kind::Warning << "";
        // The date and the time are combined into one stored value, for example 2024-03-05 with
        // 07:45 gives "2024-03-05 07:45:00".
        QTest::newRow("midnight") << "P1" << "A200000001B81C02" << march5 << QTime(0, 0) << QStringList{} << none
                                  << "A200000001B81C02|2024-03-05 00:00:00";
        QTest::newRow("hour and minute") << "P1" << "A200000001B81C02" << march5 << QTime(7, 45) << QStringList{} << none
                                         << "A200000001B81C02|2024-03-05 07:45:00";
        // A cleared date gets past the dialog's own checks, but the save fails with the Error box.
        QTest::newRow("date cleared") << "P1" << "A200000001B81C02" << QDate() << QTime(0, 0) << QStringList{notSaved}
                                      << MessageBoxes::Kind::Error << "";
        // P3 already holds 2A00000002B81C02, so adding it again to P3 fails with the same Error
        // box.
        QTest::newRow("already the person's") << "P3" << "2A00000002B81C02" << march5 << QTime(0, 0)
                                              << QStringList{notSaved} << MessageBoxes::Kind::Error << "";
    }

    void addMediaID()
    {
        QFETCH(QString, person);
        QFETCH(QString, mediaID);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QStringList, boxes);
        QFETCH(MessageBoxes::Kind, kind);
        QFETCH(QString, stored);
        const QStringList before = db().rows(kAll);
        Seen seen;
        QStringList listedWhileOpen;
        inNewMediaID(person, [&](QWidget *dialog) {
            type(dialog, QStringLiteral("edtMediaID"), mediaID);
            // A null QDate in the data means pressing btnClearDate rather than setting a date.
            if (date.isNull())
                click(dialog, QStringLiteral("btnClearDate"));
            else
                child<QDateEdit>(dialog, QStringLiteral("edtDate"))->setDate(date);
            child<QTimeEdit>(dialog, QStringLiteral("edtTime"))->setTime(time);
            MessageBoxes::takeShown();
            click(dialog, QStringLiteral("btnOK"));
            seen.stayedOpen = dialog->isVisible();
            seen.boxes = MessageBoxes::takeShown();
            // Read while the dialog is still open: after a successful save, the media grid is
            // expected to list the new ID already.
            listedWhileOpen = columnTexts(w->mediaGrid(), 0);
            // Cancelled only when still open, so the modal loop returns in every row.
            if (seen.stayedOpen)
                click(dialog, QStringLiteral("btnCancel"));
        });
        QCOMPARE(boxTexts(seen.boxes), boxes);
        if (!boxes.isEmpty())
            QCOMPARE(seen.boxes.first().kind, kind);
        // The dialog stays open exactly in the rows that store nothing.
        QCOMPARE(seen.stayedOpen, stored.isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(db().rows(kAll), before);
            return;
        }
        // P1 and P2 have no seeded rows, so this query returns only the new assignment.
        QCOMPARE(db().rows("SELECT IDNo, datetime(DatumDodeljivanja) FROM Zaposleni_IDMemorija "
                           "WHERE IDZaposlenog = '" + person + "'"),
                 QStringList({stored}));
        // The media-ID list shows the new assignment.
        QCOMPARE(columnTexts(w->mediaGrid(), 0), QStringList({mediaID}));
        QCOMPARE(listedWhileOpen, QStringList({mediaID}));
    }

    // A mistyped check byte and a key active for someone else are saved only on Yes.
    void questionsBeforeSaving_data()
    {
        QTest::addColumn<QString>("mediaID");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("answer");
        // Keeps the last 14 characters of a valid 16-character ID and replaces the first two with
        // "00".
        const QString badCheck = QStringLiteral("00") + QStringLiteral("A200000001B81C02").mid(2);
        // This is P5's seeded assignment, so offering it to P1 raises the moved-key question.
        const QString held = QStringLiteral("2300000004B81C02");
        for (bool answer : {true, false}) {
            const char *yesNo = answer ? "Yes" : "No";
            // The expected texts come from the dialog class's own builders, so their wording is
            // not repeated here. The holder is described as "surname name (ID id)".
            QTest::newRow(qPrintable(QStringLiteral("check byte, %1").arg(yesNo)))
                << badCheck << TfrmNewMediaID::checkByteQuestion(badCheck) << answer;
            QTest::newRow(qPrintable(QStringLiteral("held by P5, %1").arg(yesNo)))
                << held << TfrmNewMediaID::movedKeyQuestion(held, "Janić Jana (ID P5)") << answer;
        }
    }

    void questionsBeforeSaving()
    {
        QFETCH(QString, mediaID);
        QFETCH(QString, question);
        QFETCH(bool, answer);
        const QStringList before = db().rows(kAll);
        Seen seen;
        inNewMediaID(QStringLiteral("P1"), [&](QWidget *dialog) {
            type(dialog, QStringLiteral("edtMediaID"), mediaID);
            // Yes must save and close the dialog; No must keep it open and write nothing anywhere.
            MessageBoxes::setNextAnswer(answer);
            seen = clickAndClose(dialog, QStringLiteral("btnOK"));
        });
        QCOMPARE(boxTexts(seen.boxes), QStringList({question}));
        QCOMPARE(seen.boxes.first().kind, MessageBoxes::Kind::Question);
        QCOMPARE(seen.stayedOpen, !answer);
        QCOMPARE(db().rows("SELECT IDNo FROM Zaposleni_IDMemorija WHERE IDZaposlenog = 'P1'"),
                 answer ? QStringList({mediaID}) : QStringList());
        if (!answer)
            QCOMPARE(db().rows(kAll), before);
    }

    void newActiveMediaIDGetsItsPinBearingForm_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("pinBearing");
        // The expected value is computed from the ID and P1's PIN 12AF. For P2, whose PIN is
        // empty, the column is expected to be empty.
        QTest::newRow("PIN 12AF") << "P1" << PinBearingMediaID("A200000001B81C02", "12AF");
        QTest::newRow("no PIN") << "P2" << "";
    }

    void newActiveMediaIDGetsItsPinBearingForm()
    {
        QFETCH(QString, person);
        QFETCH(QString, pinBearing);
        // From today 00:00 on, so active now.
        inNewMediaID(person, [&](QWidget *dialog) {
            type(dialog, QStringLiteral("edtMediaID"), QStringLiteral("A200000001B81C02"));
            click(dialog, QStringLiteral("btnOK"));
        });
        QCOMPARE(db().rows("SELECT IDZaposlenog, IDNoSaPinKodom FROM Zaposleni_IDMemorija WHERE IDNo = 'A200000001B81C02'"),
                 QStringList({person + "|" + pinBearing}));
        QVERIFY(!w->dmGZ->connMain->inTransaction());
    }

    // focusedRow is the media-grid row made current before deleting, and -1 leaves none chosen. In
    // "one of two", row 1 is deleted and the remaining 2A00000002B81C02 is expected to get the
    // form rebuilt from P3's PIN 12AB, while P5's row is untouched.
    void deleteMediaID_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<int>("focusedRow");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("after");
        const QStringList all{"2A00000002B81C02|P3|2021-01-01 08:00:00|OLD1",
                              "C300000003B81C02|P3|2022-01-01 08:00:00|OLD2",
                              "2300000004B81C02|P5|2022-01-01 08:00:00|OLD5"};
        // The one left is the person's only active media ID: it gets its PIN-bearing form.
        QTest::newRow("one of two")
            << "P3" << 1 << true
            << QStringList{"2A00000002B81C02|P3|2021-01-01 08:00:00|" + PinBearingMediaID("2A00000002B81C02", "12AB"),
                           all.at(2)};
        QTest::newRow("answered No") << "P3" << 1 << false << all;
        // P4 has no assignments: the question is still shown and nothing changes.
        QTest::newRow("empty list") << "P4" << -1 << true << all;
    }

    void deleteMediaID()
    {
        QFETCH(QString, person);
        QFETCH(int, focusedRow);
        QFETCH(bool, answer);
        QFETCH(QStringList, after);
        focusPerson(person);
        const int listed = w->mediaGrid()->model()->rowCount();
        if (focusedRow >= 0)
            w->mediaGrid()->setCurrentIndex(w->mediaGrid()->model()->index(focusedRow, 0));
        MessageBoxes::takeShown();
        MessageBoxes::setNextAnswer(answer);
        QTest::mouseClick(w->btnDeleteMedia, Qt::LeftButton);
        QCOMPARE(boxTexts(MessageBoxes::takeShown()), QStringList({kDeleteQuestion}));
        QCOMPARE(db().rows(kAll), after);
        // The grid loses one row exactly when a table row was deleted, which shows as fewer than
        // the three seeded rows in after.
        QCOMPARE(w->mediaGrid()->model()->rowCount(), listed - (after.size() < 3 ? 1 : 0));
    }

    void deleteOfAMediaIDWithAnApostrophe()
    {
        // The doubled quote stores a single apostrophe, as the grid check shows. The ID is neither
        // 16 characters nor hexadecimal, so the delete has to quote it correctly to remove the
        // row.
        db().exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) "
                  "VALUES ('zz-not-hex-''!!!x', 'P4', '2022-01-01 08:00:00')");
        focusPerson(QStringLiteral("P4"));
        QCOMPARE(columnTexts(w->mediaGrid(), 0), QStringList({"zz-not-hex-'!!!x"}));
        MessageBoxes::setNextAnswer(true);
        QTest::mouseClick(w->btnDeleteMedia, Qt::LeftButton);
        QCOMPARE(boxTexts(MessageBoxes::takeShown()), QStringList({kDeleteQuestion}));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Zaposleni_IDMemorija WHERE IDZaposlenog = 'P4'").toInt(), 0);
        QCOMPARE(w->mediaGrid()->model()->rowCount(), 0);
    }

    // The database's own text; the PIN-bearing form is not rebuilt and the list not re-read.
    void refusedDeleteShowsTheDatabasesText()
    {
        // The trigger makes every delete on the table abort with its own message, which the error
        // box must contain.
        db().exec("CREATE TRIGGER keepKeys BEFORE DELETE ON Zaposleni_IDMemorija "
                  "BEGIN SELECT RAISE(ABORT, 'media IDs are kept'); END");
        // Focused before the insert below, so the grid was read with only P5's seeded row.
        focusPerson(QStringLiteral("P5"));
        // Not active before 2099: a re-read would list it, a rebuild would not count it.
        db().exec("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) "
                  "VALUES ('E500000005B81C02', 'P5', '2099-01-01 08:00:00')");
        MessageBoxes::takeShown();
        MessageBoxes::setNextAnswer(true);
        QTest::mouseClick(w->btnDeleteMedia, Qt::LeftButton);
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeShown();
        // Two boxes are expected: the confirmation, then the error.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(1).kind, MessageBoxes::Kind::Error);
        QVERIFY2(boxes.at(1).text.contains(QLatin1String("media IDs are kept")), qPrintable(boxes.at(1).text));
        // OLD5 unchanged shows that the PIN-bearing form was not rebuilt after the failed delete.
        QCOMPARE(pinBearingOf(QStringLiteral("2300000004B81C02")), QStringLiteral("OLD5"));
        QCOMPARE(columnTexts(w->mediaGrid(), 0), QStringList({"2300000004B81C02"}));
    }
};

// QTEST_MAIN supplies main for this test object. The moc include is needed for the Q_OBJECT class
// defined in this .cpp file.
QTEST_MAIN(TestMediaIDs)
#include "tst_mediaids.moc"
