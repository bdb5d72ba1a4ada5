/*
 * Builds a demo SQLite register with 60 persons and starts the program on it. It then drives the
 * access report window and the media holder search through the main window's actions. Each test
 * opens its window with inWindow and checks the grid and heading against AccessReport::read, run
 * on a second connection named "expected" to the same file. Exports are steered by FileChooser's
 * scripted next file name, and pdfPages counts the pages in the written file. initTestCase must
 * run first, because every test shares m_dir, m_program and m_db.
 */
#include "admin/AccessReportWindow.h"
#include "admin/MediaHolderWindow.h"
#include "db/AccessReport.h"
#include "db/ConnectionString.h"
#include "db/schema/DemoData.h"
#include "widgets/DataGrid.h"
#include "widgets/FileChooser.h"
#include "widgets/ListExport.h"
#include "widgets/MessageBoxes.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/StartedProgram.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Reads the whole file and returns -1 when it cannot be opened or does not begin with the PDF
// header. Otherwise it returns the number of page dictionaries found in the raw text.
int pdfPages(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The negative lookahead leaves out "/Type /Pages", the page tree node. A file holding two
    // "/Type /Page" objects and one "/Type /Pages" object therefore gives 2.
    return int(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

} // namespace

// The access report and the key search, opened from the main window on the demo register.
class TestAccessReportWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the database file and every exported PDF and CSV. QTemporaryDir removes it when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_file;
    // The running program under test, created once in initTestCase and shared by all tests.
    std::unique_ptr<StartedProgram> m_program;
    // A connection of its own, named "expected", used for the reference reports and for the
    // fixture lookups done through scalar.
    QSqlDatabase m_db;

    // Runs body in the window that command opens, then closes it.
    template <typename Window>
    void inWindow(const QString &command, const QString &name, const std::function<void(Window *)> &body)
    {
        // The handler is registered before the action is triggered below, so that it is in place
        // when the named modal window appears.
        whenModalShown(
            [body](QWidget *window) {
                // qobject_cast gives null if the shown widget is not a Window.
                // listsAgreeWithTheReport guards against that with QVERIFY(w). The window is
                // rejected only if the body left it visible, and the cast assumes it is a QDialog.
                body(qobject_cast<Window *>(window));
                if (window->isVisible())
                    static_cast<QDialog *>(window)->reject();
            },
            name);
        // The command is found by object name among the main window's children and started like a
        // menu entry.
        m_program->window().findChild<QAction *>(command)->trigger();
    }

    // The reference for one door or one person, read straight from the database, to compare with
    // what the grid shows.
    AccessReport::Table expected(AccessReport::Scope scope, const QString &id)
    {
        return AccessReport::read(m_db, scope, id);
    }

    // Returns the first column of the first row. A failing or empty query stops the whole run with
    // qFatal and prints the SQL, so every later test depends on the demo data holding such a row.
    QString scalar(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql) || !q.next())
            qFatal("%s", qPrintable(sql));
        return q.value(0).toString();
    }

private slots:
    // Creates the database file, opens the reference connection and switches FileChooser to
    // scripted names, in that order, before the program is started on the same file.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath("demo.sqlite");
        DemoOptions demo;
        // Sixty persons give the first door a list long enough to run over several PDF pages,
        // which pdfAndPreview relies on.
        demo.persons = 60;
        DemoData::createFile(m_file, demo);
        m_db = QSqlDatabase::addDatabase("QSQLITE", "expected");
        m_db.setDatabaseName(m_file);
        QVERIFY(m_db.open());
        FileChooser::setScripted(true);
        m_program = std::make_unique<StartedProgram>(ConnectionString::forSqliteFile(m_file));
    }

    // The program goes first, then the handle in m_db is cleared. Only then is removeDatabase
    // called, because Qt warns when a connection is removed while a QSqlDatabase copy of it still
    // exists.
    void cleanupTestCase()
    {
        m_program.reset();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase("expected");
    }

    // The list shows what the report module computes, each way round, with the heading.
    void listsAgreeWithTheReport()
    {
        inWindow<AccessReportWindow>("Pregledpristupa1", "frmPregledPristupa", [this](AccessReportWindow *w) {
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QString("Pregled pristupa"));
            const auto *heading = child<QLabel>(w, "lblHeading");
            // Opens on the first door.
            QCOMPARE(ListExport::shown(*w->grid()).rows, expected(AccessReport::Scope::Door, "TP1").rows);
            QVERIFY(heading->text().contains("Kapija - ulaz (TP1)"));
            QVERIFY(heading->text().contains("Kontroleri i kontakti: Kapija (1, TK71 2.1): kontakt 1 (tabela 1), "
                                             "kontakt 2 (tabela 1)"));
            // For TP4 the captions are compared as well as the rows, and the expected list must
            // not be empty, so an empty-to-empty match cannot pass.
            w->showDoor("TP4");
            const AccessReport::Table door = expected(AccessReport::Scope::Door, "TP4");
            QVERIFY(!door.rows.isEmpty());
            QCOMPARE(ListExport::shown(*w->grid()).rows, door.rows);
            QCOMPARE(ListExport::shown(*w->grid()).captions, door.captions);
            // A door that no controller serves grants nothing, and says why.
            w->showDoor("TP6");
            QCOMPARE(w->grid()->model()->rowCount(), 0);
            QVERIFY(heading->text().contains("ne služi nijedan touch kontakt"));

            // The smallest person ID that has a zone link. The test needs that person to reach at
            // least two doors.
            const QString person = scalar("SELECT MIN(IDZaposlenog) FROM tblDorvOsobe_Zone");
            w->showPerson(person);
            const AccessReport::Table doors = expected(AccessReport::Scope::Person, person);
            QVERIFY(doors.rows.size() >= 2);
            QCOMPARE(ListExport::shown(*w->grid()).rows, doors.rows);
            QVERIFY(heading->text().contains(QString("(%1)").arg(person)));
        });
    }

    // PDF of a door: the heading names the door; a long list runs over several pages,
    // a short one on fewer. The preview lays out the same pages.
    void pdfAndPreview()
    {
        inWindow<AccessReportWindow>("Pregledpristupa1", "frmPregledPristupa", [this](AccessReportWindow *w) {
            w->showDoor("TP1");
            const QString longPdf = m_dir.filePath("tp1.pdf");
            // Each export takes the next scripted name, so it must be set before every click. A
            // missing file makes pdfPages return -1, which fails the check and prints the count.
            FileChooser::setNextFileName(longPdf);
            w->btnPdfClick();
            const int longPages = pdfPages(longPdf);
            QVERIFY2(longPages >= 2, qPrintable(QString::number(longPages)));

            w->showDoor("TP4");
            QVERIFY(w->grid()->model()->rowCount() > 0);
            const QString shortPdf = m_dir.filePath("tp4.pdf");
            FileChooser::setNextFileName(shortPdf);
            w->btnPdfClick();
            const int shortPages = pdfPages(shortPdf);
            QVERIFY2(shortPages >= 1 && shortPages < longPages, qPrintable(QString::number(shortPages)));
            // After the TP4 export, the document holds the TP4 heading and the database path in
            // native separators.
            QVERIFY(w->document()->toPlainText().contains("Tačka pristupa: Magacin - rampa (TP4)"));
            QVERIFY(w->document()->toPlainText().contains("Baza podataka: " + QDir::toNativeSeparators(m_file)));

            // Back on TP1, so the preview should lay out the same number of pages as the long PDF.
            w->showDoor("TP1");
            int previewPages = 0;
            whenModalShown(
                [&](QWidget *preview) {
                    auto *pages = preview->findChild<QPrintPreviewWidget *>();
                    // If the preview dialog holds no QPrintPreviewWidget, -1 is recorded, and the
                    // comparison with longPages fails.
                    previewPages = pages ? pages->pageCount() : -1;
                    static_cast<QDialog *>(preview)->reject();
                },
                "frmPrintPreview");
            w->btnPreviewClick();
            QCOMPARE(previewPages, longPages);
            // No message box may have been raised by the two exports or the preview.
            QVERIFY(MessageBoxes::takeShown().isEmpty());
        });
    }

    // CSV of the report is what its list shows.
    void csv()
    {
        inWindow<AccessReportWindow>("Pregledpristupa1", "frmPregledPristupa", [this](AccessReportWindow *w) {
            w->showDoor("TP2");
            // Filters column 6 on "bez PIN", so the CSV must follow the filtered list rather than
            // the full report.
            w->grid()->setFilterText(6, "bez PIN");
            const QString file = m_dir.filePath("tp2.csv");
            FileChooser::setNextFileName(file);
            w->btnCsvClick();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The first three bytes are dropped before decoding, so the text begins at the header
            // line.
            const QString text = QString::fromUtf8(f.readAll().mid(3));
            const ListExport::Shown shown = ListExport::shown(*w->grid());
            QVERIFY(!shown.rows.isEmpty());
            // Every line, the last included, ends in CRLF. Five shown rows therefore give six line
            // ends: one for the header and one per row.
            QCOMPARE(text.count("\r\n"), shown.rows.size() + 1);
            QVERIFY(text.startsWith(shown.captions.join(';') + "\r\n"));
        });
    }

    // Three inputs and the text each must produce: one rejected for its form, one for its check
    // byte, and one valid but unassigned.
    void keySearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");

        QTest::newRow("not a media ID") << "12 34" << "Media ID ima 16 heksadecimalnih cifara";
        QTest::newRow("wrong check byte") << "0000000001B81C01" << "Kontrolni bajt 00 ne odgovara";
        QTest::newRow("nobody's") << "A200000001B81C02" << "Medij A200000001B81C02 nije dodeljen nikome.";
    }

    void keySearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, says);
        inWindow<MediaHolderWindow>("KoNosiMedij1", "frmKoNosiMedij", [&](MediaHolderWindow *w) {
            child<QLineEdit>(w, "edtMediaID")->setText(typed);
            // A real mouse click on the search button, whereas holderAndHistory calls
            // btnSearchClick directly.
            QTest::mouseClick(child<QPushButton>(w, "btnSearch"), Qt::LeftButton);
            QVERIFY2(w->holderText().contains(says), qPrintable(w->holderText()));
        });
    }

    // A key handed on: its holder now, since when, and both assignments; the PIN-bearing
    // form, typed in lower case with spaces, finds the same key.
    void holderAndHistory()
    {
        // A media ID with more than one row in Zaposleni_IDMemorija, meaning it was handed on.
        // scalar takes the first such ID.
        const QString key = scalar("SELECT IDNo FROM Zaposleni_IDMemorija GROUP BY IDNo HAVING COUNT(*) > 1");
        const QString holder = scalar(QString("SELECT Prezime FROM viewMediaIDActive WHERE IDNo = '%1'").arg(key));
        // Some key whose PIN-bearing form is not empty. The next query maps that form back to the
        // key's own ID.
        const QString pinned = scalar("SELECT a.IDNoSaPinKodom FROM viewMediaIDActive a WHERE a.IDNoSaPinKodom <> ''");
        const QString pinnedKey = scalar(QString("SELECT IDNo FROM viewMediaIDActive WHERE IDNoSaPinKodom = '%1'").arg(pinned));
        inWindow<MediaHolderWindow>("KoNosiMedij1", "frmKoNosiMedij", [&](MediaHolderWindow *w) {
            auto *edit = child<QLineEdit>(w, "edtMediaID");
            // Lower case checks that the search does not depend on letter case.
            edit->setText(key.toLower());
            w->btnSearchClick();
            QVERIFY2(w->holderText().contains(QString("Medij %1 nosi %2").arg(key, holder)), qPrintable(w->holderText()));
            // Both assignments of the key appear in the history grid, the earlier one and the
            // current one.
            QCOMPARE(w->grid()->model()->rowCount(), 2);

            QString spaced;
            // Splits the PIN-bearing form into lower-cased pairs, each followed by a space. For
            // example, "AB12" becomes "ab 12 ", with a trailing space.
            for (int i = 0; i < pinned.size(); i += 2)
                spaced += pinned.mid(i, 2).toLower() + ' ';
            edit->setText(spaced);
            w->btnSearchClick();
            QVERIFY2(w->holderText().contains(QString("je oblik sa PIN kodom medija %1").arg(pinnedKey)),
                     qPrintable(w->holderText()));
        });
    }
};

QTEST_MAIN(TestAccessReportWindow)
#include "tst_accessreportwindow.moc"
