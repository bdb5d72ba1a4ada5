/*
 * Tests the main window's controller commands on a program started by StartedProgram, with its own
 * SQLite database and a Link71 simulator as its communication server. Program starts the simulator
 * in its constructor. start() then starts the program with the server port set to the simulator's,
 * and only afterwards gives the simulator the port of the program's listener, which exists only
 * once the program runs. Each command opens a dialog that holds control until it closes, so
 * whenModalShown handlers are registered before the command is triggered, and they do the
 * operator's part. Message boxes are answered ahead with setNextAnswer and collected with
 * takeShown. The simulator's executed-frame count shows whether anything reached the controllers.
 */
#include "ToolFixtures.h"

#include "db/ConnectionString.h"
#include "link/devices/ControllersCatalogue.h"
#include "link/devices/uGlobalVars.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/StartedProgram.h"
#include "tools/uUredjaji_status.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The program started on a database of its own, its command link pointed at a simulated
// communication server on loopback.
struct Program
{
    Program()
    {
        SimOptions options;
        // Port 0 lets the system pick a free port, which the simulator then reports through
        // port().
        options.port = 0;
        sim = std::make_unique<Link71Simulator>(options);
        // A simulator that does not start ends the whole test run.
        if (!sim->start())
            qFatal("simulator did not start");
    }

    TfrmDorvalen &start()
    {
        // The test ports are kept apart from the server's, which is replaced by the simulator's.
        CommandLinkPorts ports = testPorts();
        ports.server = sim->port();
        program = std::make_unique<StartedProgram>(ConnectionString::forSqliteFile(db.fileName()), ports);
        sim->setAnswerPort(program->window().link()->Listener().serverPort());
        return program->window();
    }

    int frames() const { return sim->framesExecuted(); }

    TempDatabase db;
    AccessLists lists{db};
    std::unique_ptr<Link71Simulator> sim;
    std::unique_ptr<StartedProgram> program;
};

} // namespace

// The controller commands of the main window: "Aktivnosti" -> "Upiši u kontrolere" and the
// debug toolbar's "Status kontrolera".
class TestControllerTools : public QObject
{
    Q_OBJECT

private slots:
    void writeToAllAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes: every controller written") << true;
        QTest::newRow("No: nothing") << false;
    }

    void writeToAllAfterTheQuestion()
    {
        QFETCH(bool, yes);
        Program p;
        p.lists.controller("1", "TK71");
        p.lists.grant("1", 1, {"A200000001B81C02"});
        TfrmDorvalen &w = p.start();
        bool opened = false;
        QString summary;
        if (yes) {
            // Both handlers are set before the trigger: the progress dialog only marks that it
            // opened, and the summary dialog, waited for up to 60 s, is read and closed.
            whenModalShown([&](QWidget *) { opened = true; }, "frmWriteProgress");
            whenModalShown(
                [&](QWidget *dialog) {
                    summary = child<QPlainTextEdit>(dialog, "txtReport")->toPlainText();
                    child<QPushButton>(dialog, "btnClose")->click();
                },
                "frmWriteSummary", 60000);
        }
        // The answer is queued before the trigger, because the question comes up during the
        // trigger.
        MessageBoxes::setNextAnswer(yes);
        w.Upisiukontrolere1->trigger();
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        // The only box shown is the question, whether it is answered Yes or No.
        QCOMPARE(shown[0].text, WriteAllQuestionText);
        QCOMPARE(opened, yes);
        // One slot of four words, 251 empty slots by their last word.
        QCOMPARE(p.frames(), yes ? 255 : 0);
        if (yes) {
            QCOMPARE(summary, QStringLiteral("Upisani kontroleri (1):\n  1 - Kontroler 1\nNisu upisani (0):"));
            // The media ID "A200000001B81C02" is split into four words, so word 0 holds 0xA200 and
            // word 3 holds 0x1C02.
            QCOMPARE(p.sim->memoryWord(3, 1, 0), quint16(0xA200));
            QCOMPARE(p.sim->memoryWord(3, 1, 3), quint16(0x1C02));
        }
    }

    void statusWindowFromTheToolbar()
    {
        Program p;
        p.lists.controller("1", "TK71", "COM3");
        p.lists.controller("7", "TK71 2.1", "COM4");
        TfrmDorvalen &w = p.start();
        // The debug controls are shown so that btnStatus, on the debug toolbar, can be clicked.
        w.showDebugControls(true);
        QStringList ids;
        QString status;
        whenModalShown(
            [&](QWidget *dialog) {
                auto *l1 = child<QTableWidget>(dialog, "l1");
                for (int r = 0; r < l1->rowCount(); ++r)
                    ids << l1->item(r, TfrmUredjaji_status::ColID)->text();
                // Row 1 is controller 7. Button5 asks for its status, and QTRY_COMPARE waits for
                // the answer to arrive in the status column.
                l1->selectRow(1);
                child<QPushButton>(dialog, "Button5")->click();
                QTRY_COMPARE(l1->item(1, TfrmUredjaji_status::ColStatus)->text(), QString("ST 4 7"));
                status = l1->item(1, TfrmUredjaji_status::ColStatus)->text();
                // Button7 closes the status window, so the mouse click below returns.
                child<QPushButton>(dialog, "Button7")->click();
            },
            "frmUredjaji_status");
        QTest::mouseClick(w.btnStatus, Qt::LeftButton);
        QCOMPARE(ids, QStringList({"1", "7"}));
        QCOMPARE(status, QString("ST 4 7"));
        // The status query ends without any message box.
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    // "Ručni unos" and "Izmeni" open the catalogue's dialogs; cancelled, they still end with
    // the device table and the list rebuilt from the catalogue.
    void catalogueDialogsFromTheStatusWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Ručni unos") << "Button2" << "frmNewController";
        QTest::newRow("Izmeni") << "Button4" << "frmEditController";
    }

    void catalogueDialogsFromTheStatusWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        Program p;
        p.lists.controller("1", "TK71", "COM3");
        p.lists.controller("7", "TK71 2.1", "COM4");
        TfrmDorvalen &w = p.start();
        w.showDebugControls(true);
        int savedDevices = 0;
        bool dialogShown = false;
        QStringList ids;
        whenModalShown(
            [&](QWidget *status) {
                auto *l1 = child<QTableWidget>(status, "l1");
                // A saved list of one controller, then the dialog on it.
                l1->selectRow(0);
                // Button3 and then Button8 leave a saved list of the one selected controller,
                // which the device count below confirms.
                child<QPushButton>(status, "Button3")->click();
                child<QPushButton>(status, "Button8")->click();
                savedDevices = globals().Devices.CountDevices();
                l1->selectRow(0);
                // The inner handler is registered inside the outer one, before the button that
                // opens the catalogue dialog is clicked.
                whenModalShown(
                    [&](QWidget *controller) {
                        dialogShown = true;
                        child<QPushButton>(controller, "btnCancel")->click();
                    },
                    dialog);
                child<QPushButton>(status, button)->click();
                // The IDs are read after the cancelled dialog, so they show the list as rebuilt.
                for (int r = 0; r < l1->rowCount(); ++r)
                    ids << l1->item(r, TfrmUredjaji_status::ColID)->text();
                child<QPushButton>(status, "Button7")->click();
            },
            "frmUredjaji_status");
        QTest::mouseClick(w.btnStatus, Qt::LeftButton);
        QCOMPARE(savedDevices, 1);
        QVERIFY(dialogShown);
        QCOMPARE(ids, QStringList({"1", "7"}));
        // The device table is back to both catalogue controllers even though the dialog was
        // cancelled.
        QCOMPARE(globals().Devices.CountDevices(), 2);
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    void anEmptyCatalogueOpensNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Status kontrolera") << "btnStatus";
        QTest::newRow("Upiši u kontrolere") << "Upisiukontrolere1";
        QTest::newRow("Aktivnosti: Status kontrolera") << "Statuskontrolera1";
        QTest::newRow("Aktivnosti: Čitanje/pisanje u kontrolere") << "Citanjepisanje1";
    }

    // With no controllers in the catalogue, each of the four commands must show exactly one error
    // box, NoControllersText, and send no frame.
    void anEmptyCatalogueOpensNothing()
    {
        QFETCH(QString, command);
        Program p;
        TfrmDorvalen &w = p.start();
        // The test requires run() to return true for each of these command names.
        QVERIFY(w.commands().run(command));
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
        QCOMPARE(shown[0].text, NoControllersText);
        QCOMPARE(p.frames(), 0);
    }
};

QTEST_MAIN(TestControllerTools)
#include "tst_controllertools.moc"
