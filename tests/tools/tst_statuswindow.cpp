/*
 * Drives the controller status window through Qt Test. Each test builds a StatusRun, which owns
 * the pieces the window works on and constructs the window over them: a temporary database with
 * its catalogue, a database connection, temporary settings, a device table, a simulated link and a
 * fake catalogue editor. The test fills the table or the catalogue, then calls run. It executes
 * the window modally and runs the operator's steps inside it. Afterwards the test reads the
 * outcome from the list, the table, the registry total, the message boxes recorded in scripted
 * mode and the frames the simulated link carried.
 */
#include "ToolFixtures.h"

#include "base/Settings.h"
#include "base/SettingsStore.h"
#include "db/ConnectionString.h"
#include "db/uDMGZ.h"
#include "link/devices/ControllersCatalogue.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/ControllerCatalogueEditor.h"
#include "tools/uUredjaji_status.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>

namespace {

using Kind = MessageBoxes::Kind;

// The catalogue's dialogs as the operator answers them: a confirmed new controller is
// saved as "TK71" number 50, a confirmed edit renames the controller.
class FakeCatalogueEditor : public ControllerCatalogueEditor
{
public:
    // Keeps a reference to the run's database. StatusRun declares db before editor, so the
    // database already exists when this constructor runs.
    explicit FakeCatalogueEditor(TempDatabase &db) : m_db(db) {}

    // Counts every call, confirmed or not. Only a confirmed call inserts the controller, and the
    // returned flag tells the window whether anything was saved.
    bool addController() override
    {
        ++added;
        if (confirm)
            m_db.exec("INSERT INTO tblDorvKontroleri VALUES ('50', 'Novi', 'TK71', '', '127.0.0.1', 'COM5')");
        return confirm;
    }
    // Records every id it is asked about, even when the edit is cancelled. Only a confirmed edit
    // changes the row's name.
    bool editController(const QString &id) override
    {
        edited << id;
        if (confirm)
            m_db.exec(QString("UPDATE tblDorvKontroleri SET Naziv = 'Izmenjen' WHERE IDKontrolera = '%1'").arg(id));
        return confirm;
    }

    // Tests set these before run. added and edited let a test check whether the window called the
    // editor at all.
    bool confirm = true;
    int added = 0;
    QStringList edited;

private:
    TempDatabase &m_db;
};

// Members are built in declaration order: db first, then everything that reads it, and window
// last. The window's rebuild lambda uses store and gz, so it must come after them, and it is
// destroyed before them.
struct StatusRun
{
    // Scripted message boxes are recorded rather than shown, so no dialog blocks the modal loop.
    // setNextAnswer then gives their answers.
    explicit StatusRun(const SimOptions &simOptions = {}) : net(simOptions)
    {
        gz.connectTo(ConnectionString::forSqliteFile(db.fileName()));
        MessageBoxes::setScripted(true);
    }

    // A device of the table, in the next slot.
    void device(const QString &id, const QString &name, int port, const QString &type = QStringLiteral("TK71"))
    {
        // The post-increment puts the device at the current Count and then advances it. Three
        // calls fill slots 0, 1 and 2 and leave Count at 3.
        table.Put(table.Count++, std::make_unique<TDevice>(id, name, type, "", LoopbackHost, port));
    }

    // Opens the window, runs steps in it as the operator would, and closes it with "Zatvori".
    void run(const std::function<void()> &steps)
    {
        // The hook must be armed before Execute, because Execute blocks until the window closes.
        // The scope guard clicks "Zatvori" when the lambda exits, even when a failed QVERIFY or
        // QCOMPARE returns early. Without it the window would stay open and Execute would never
        // return.
        whenModalShown(
            [&](QWidget *) {
                const auto close = qScopeGuard([&] { button("Button7")->click(); });
                steps();
            },
            "frmUredjaji_status");
        window.Execute(*net.link);
    }

    QPushButton *button(const char *name) { return child<QPushButton>(&window, name); }
    QTableWidget *list() { return child<QTableWidget>(&window, "l1"); }
    // Collects the text of column c in row order. The tests compare it against an expected
    // QStringList.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < list()->rowCount(); ++r)
            out << list()->item(r, c)->text();
        return out;
    }
    void select(int row) { list()->selectRow(row); }

    // Reloads the settings so the registry values written through store are read fresh. A missing
    // key or an unreadable total gives -1, so it cannot be mistaken for a saved 0.
    int registryTotal()
    {
        settings.reload();
        SettingsStore s(settings.settings());
        if (!s.openKey(Settings::Devices::InfoKey, false))
            return -1;
        return s.readInteger(Settings::Devices::TotalNumber).value_or(-1);
    }

    TempDatabase db;
    AccessLists catalogue{db};
    TdmGZ gz;
    TempSettings settings;
    SettingsStore store{settings.settings()};
    TDeviceTable table;
    SimulatedLink net;
    FakeCatalogueEditor editor{db};
    // Counts how often the window calls its rebuild callback. The callback refills table and store
    // from the catalogue's controllers.
    int rebuilds = 0;
    TfrmUredjaji_status window{table, gz, settings.settings(),
                               [this] {
                                   ++rebuilds;
                                   TransferFromDB2Registry(table, *gz.qControllers, store);
                               }};
};

} // namespace

class TestStatusWindow : public QObject
{
    Q_OBJECT

private slots:
    // "ID u DB" names the catalogue entry that matches the row in every field.
    void listShowsTheTableWithItsCatalogueMatch_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("database open") << true;
        QTest::newRow("database closed") << false;
    }

    // Row 2's name "Hala 2" differs from the catalogue's "Hala", so even with the database open
    // its "ID u DB" is "--". The apostrophe in row 3 must still match, giving "3". Closing
    // connMain before the window opens leaves every row "--".
    void listShowsTheTableWithItsCatalogueMatch()
    {
        QFETCH(bool, connected);
        StatusRun r;
        r.catalogue.controller("1", "TK71", "COM3", "Ulaz");
        r.catalogue.controller("2", "TK71", "COM3", "Hala");
        r.catalogue.controller("3", "TK71", "COM3", "Kod O'Briena");
        r.device("1", "Ulaz", 3);
        r.device("2", "Hala 2", 3);
        r.device("3", "Kod O'Briena", 3);
        if (!connected)
            r.gz.connMain->close();
        QStringList captions;
        r.run([&] {
            // The captions are read while the window is open, and the width checks run in the same
            // pass.
            for (int c = 0; c < r.list()->columnCount(); ++c)
                captions << r.list()->horizontalHeaderItem(c)->text();
            // No caption is cut, and the columns fill the list.
            const QFontMetrics metrics = r.list()->horizontalHeader()->fontMetrics();
            int total = 0;
            for (int c = 0; c < r.list()->columnCount(); ++c) {
                // Each column is at least its caption's text width plus 12 pixels. A failure names
                // the caption.
                QVERIFY2(r.list()->columnWidth(c) >= metrics.horizontalAdvance(captions[c]) + 12, qPrintable(captions[c]));
                total += r.list()->columnWidth(c);
            }
            QVERIFY(total >= r.list()->viewport()->width());
            // Saves a screenshot to the temp directory for inspection only; nothing asserts on it.
            r.window.grab().save(QDir::temp().filePath("dorvalen-status.png"));
        });
        QCOMPARE(captions, QStringList({"ID kontrolera", "Naziv", "Tip", "Računar", "COM port", "ID u DB", "Status",
                                        "Stanje", "Vreme odgovora"}));
        // Before any check, every row's state is "nije provereno" and its status is "--".
        QCOMPARE(r.column(TfrmUredjaji_status::ColState), QStringList(3, "nije provereno"));
        QCOMPARE(r.column(TfrmUredjaji_status::ColName), QStringList({"Ulaz", "Hala 2", "Kod O'Briena"}));
        QCOMPARE(r.column(TfrmUredjaji_status::ColComPort), QStringList({"COM3", "COM3", "COM3"}));
        QCOMPARE(r.column(TfrmUredjaji_status::ColIdInDb),
                 connected ? QStringList({"1", "--", "3"}) : QStringList({"--", "--", "--"}));
        QCOMPARE(r.column(TfrmUredjaji_status::ColStatus), QStringList({"--", "--", "--"}));
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    void anEmptySlotInTheTableIsPassedOver()
    {
        StatusRun r;
        r.device("1", "Ulaz", 3);
        // Count 3 with only slots 0 and 2 filled leaves slot 1 empty. The list shows only "1" and
        // "3".
        r.table.Count = 3;
        r.table.Put(2, std::make_unique<TDevice>("3", "Rampa", "TK71", "", LoopbackHost, 4));
        r.run([] {});
        QCOMPARE(r.column(TfrmUredjaji_status::ColID), QStringList({"1", "3"}));
    }

    void fromDatabase_data()
    {
        QTest::addColumn<bool>("emptyFirst");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("yes: the catalogue only") << true << QStringList{"10", "11", "12", "13"};
        QTest::newRow("no: appended") << false << QStringList{"1", "2", "3", "10", "11", "12", "13"};
    }

    // btnOK asks FromDatabaseQuestion. Yes empties the list before adding the four catalogue rows;
    // no appends them after the three existing ones. The mid call keeps the last four rows, for
    // example mid(3) of the seven ids.
    void fromDatabase()
    {
        QFETCH(bool, emptyFirst);
        QFETCH(QStringList, ids);
        StatusRun r;
        for (const char *id : {"10", "11", "12", "13"})
            r.catalogue.controller(id, "TK71D", "COM4");
        for (int i = 1; i <= 3; ++i)
            r.device(QString::number(i), "Stari", 2);
        r.run([&] {
            MessageBoxes::setNextAnswer(emptyFirst);
            r.button("btnOK")->click();
        });
        QCOMPARE(r.column(TfrmUredjaji_status::ColID), ids);
        QCOMPARE(r.column(TfrmUredjaji_status::ColIdInDb).mid(ids.size() - 4), QStringList({"10", "11", "12", "13"}));
        QCOMPARE(r.column(TfrmUredjaji_status::ColComPort).last(), QString("COM4"));
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Kind::Question);
        QCOMPARE(shown[0].text, TfrmUredjaji_status::FromDatabaseQuestion);
        // A working copy: the table is as it was.
        QCOMPARE(r.table.CountDevices(), 3);
    }

    void savingAnEmptyList()
    {
        StatusRun r;
        r.device("1", "Ulaz", 3);
        // Saves one device to the registry first, so the total of 0 at the end shows that the
        // empty list was really written.
        SaveDevicesToRegistry(r.table, r.store);
        r.run([&] {
            // Button9 and then Button8 leave both the table and the registry with no device, and
            // no message box is shown.
            r.button("Button9")->click();
            r.button("Button8")->click();
        });
        QCOMPARE(r.table.CountDevices(), 0);
        QCOMPARE(r.table.Count, 0);
        QCOMPARE(r.registryTotal(), 0);
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    void savingTakesThePortFromTheComPort_data()
    {
        QTest::addColumn<QString>("comPort");
        QTest::addColumn<int>("port");
        QTest::newRow("COM12") << "COM12" << 12;
        QTest::newRow("COM3") << "COM3" << 3;
        QTest::newRow("com7") << "com7" << 7;
    }

    // The saved port number comes from the digits after "COM", whatever their case: "COM12" gives
    // 12 and "com7" gives 7. The other fields come from the catalogue row, and the computer is the
    // loopback host.
    void savingTakesThePortFromTheComPort()
    {
        QFETCH(QString, comPort);
        QFETCH(int, port);
        StatusRun r;
        r.catalogue.controller("21", "TK71 2.1", comPort, "Kapija");
        r.run([&] {
            MessageBoxes::setNextAnswer(true);
            r.button("btnOK")->click();
            r.button("Button8")->click();
        });
        QCOMPARE(r.table.Count, 1);
        const TDevice &d = *r.table.Device(0);
        QCOMPARE(int(d.PortNum), port);
        QCOMPARE(d.ID, QString("21"));
        QCOMPARE(d.Name, QString("Kapija"));
        QCOMPARE(d.DevType, QString("TK71 2.1"));
        QCOMPARE(d.CompName, LoopbackHost);
        QCOMPARE(r.registryTotal(), 1);
    }

    // A row the frames cannot carry is refused, with the row named, and nothing is saved
    // or sent.
    void rowsTheFramesCannotCarryAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("comPort");
        QTest::addColumn<QString>("named");
        QTest::newRow("three digits") << "4" << "COM100" << "COM100";
        QTest::newRow("not COM") << "4" << "LPT1" << "LPT1";
        QTest::newRow("ID not a number") << "A4" << "COM4" << "A4";
        QTest::newRow("ID negative") << "-4" << "COM4" << "-4";
    }

    void rowsTheFramesCannotCarryAreRefused()
    {
        QFETCH(QString, id);
        QFETCH(QString, comPort);
        QFETCH(QString, named);
        StatusRun r;
        r.catalogue.controller(id, "TK71", comPort);
        r.device("1", "Ulaz", 3);
        SaveDevicesToRegistry(r.table, r.store);
        // The question box of btnOK is drained, so only the three later boxes are counted. The
        // first is a warning naming the bad row, the second repeats it, and the third says the
        // list was not saved. The table and registry keep the earlier device "1", and no frame is
        // sent.
        r.run([&] {
            MessageBoxes::setNextAnswer(true);
            r.button("btnOK")->click();
            MessageBoxes::takeShown();
            r.select(0);
            r.button("Button5")->click();
            r.button("Button8")->click();
        });
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 3);
        QVERIFY2(shown[0].kind == Kind::Warning && shown[0].text.contains(named), qPrintable(shown[0].text));
        QCOMPARE(shown[1].text, shown[0].text);
        QCOMPARE(shown[2].text, QString("Lista nije snimljena."));
        QCOMPARE(r.table.Device(0)->ID, QString("1"));
        QCOMPARE(r.registryTotal(), 1);
        QCOMPARE(r.net.link->Link().Count(), 0);
        QVERIFY(r.net.frames().isEmpty());
    }

    // 100 catalogue rows, ports COM1 to COM20 from 1 + i % 20. Three "no" answers append the
    // catalogue three times, giving 300 rows. Saving keeps the first 255: two full copies (rows 0
    // to 199) and the third copy's IDs 1 to 55, so slot 254 holds "55".
    void moreRowsThanTheTableHoldsSavesTheFirst255()
    {
        StatusRun r;
        QStringList values;
        for (int i = 1; i <= 100; ++i)
            values << QString("('%1', 'K%1', 'TK71', '', '127.0.0.1', 'COM%2')").arg(i).arg(1 + i % 20);
        r.db.exec("INSERT INTO tblDorvKontroleri VALUES " + values.join(", "));
        int rows = 0;
        r.run([&] {
            for (int i = 0; i < 3; ++i) {
                MessageBoxes::setNextAnswer(false);
                r.button("btnOK")->click();
            }
            rows = r.list()->rowCount();
            r.button("Button8")->click();
        });
        QCOMPARE(rows, 300);
        QCOMPARE(r.table.Count, 255);
        QCOMPARE(r.table.CountDevices(), 255);
        QCOMPARE(r.table.Device(254)->ID, QString("55"));
        QCOMPARE(r.registryTotal(), 255);
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.last().kind, Kind::Information);
        QCOMPARE(shown.last().text, QString("Lista ima 300 kontrolera, a tabela uređaja prima najviše 255; "
                                            "snimljeno je prvih 255."));
    }

    // "Provera statusa" asks every row at once. A controller that answers shows its
    // tokens, "odgovara" and the time; one that stays silent for the time-out is
    // "ne odgovara"; one its computer never got to, after a silent one whose answers may
    // still come, stays "nije provereno".
    void statusCheckAsksEveryRow_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("all answer") << 0 << QStringList{"ST 4 7", "ST 3 1", "ST 3 2"}
                                    << QStringList{"odgovara", "odgovara", "odgovara"}
                                    << QStringList{FrameST(4, 7), FrameST(3, 1), FrameST(3, 2)};
        QTest::newRow("second silent") << 1 << QStringList{"ST 4 7", "--", "--"}
                                       << QStringList{"odgovara", "ne odgovara", "nije provereno"}
                                       << QStringList{FrameST(4, 7), FrameST(3, 1)};
    }

    // The answer time-out is set to 300 ms so a silent controller ends the check quickly. The
    // frames carry the port and then the controller ID: device "7" on port 4 is FrameST(4, 7). In
    // "second silent" only two frames go out. The third row, on the same computer after the silent
    // one, is never asked and keeps no time.
    void statusCheckAsksEveryRow()
    {
        QFETCH(int, stopAfter);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, states);
        QFETCH(QStringList, frames);
        SimOptions options;
        options.stopAfter = stopAfter;
        StatusRun r(options);
        r.net.link->Engine().setAnswerTimeout(300);
        r.device("7", "Kapija", 4);
        r.device("1", "Ulaz", 3);
        r.device("2", "Hala", 3);
        QStringList times;
        bool enabledDuring = true;
        r.run([&] {
            r.button("Button5")->click();
            // Read right after the click, while the check is running: "Provera statusa" stays
            // disabled until checking() is false again.
            enabledDuring = r.button("Button5")->isEnabled();
            QTRY_VERIFY_WITH_TIMEOUT(!r.window.checking(), 10000);
            QVERIFY(r.button("Button5")->isEnabled());
            times = r.column(TfrmUredjaji_status::ColTime);
        });
        QVERIFY(!enabledDuring);
        QCOMPARE(r.column(TfrmUredjaji_status::ColStatus), statuses);
        QCOMPARE(r.column(TfrmUredjaji_status::ColState), states);
        QCOMPARE(r.net.frames(), frames);
        const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        for (int row = 0; row < states.size(); ++row)
            QCOMPARE(clock.match(times[row]).hasMatch(), states[row] != "nije provereno");
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    // With no row selected an answer goes to the row of the controller it names.
    void statusAnswerWithoutASelection_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("port decides") << "ST 5 7" << QStringList{"--", "--", "ST 5 7"};
        QTest::newRow("controller only") << "ST 9 1" << QStringList{"ST 9 1", "--", "--"};
        QTest::newRow("unknown controller") << "ST 4 8" << QStringList{"--", "--", "--"};
    }

    // The answer goes straight to the link's dispatcher as the text, its tokens and true. "ST 5 7"
    // names controller 7 on port 5, which is row 2 and not row 1 (port 4). "ST 9 1" has no port
    // match, but controller 1 has one row. Controller 8 has none, so nothing changes.
    void statusAnswerWithoutASelection()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, statuses);
        StatusRun r;
        r.device("1", "Ulaz", 3);
        r.device("7", "Kapija", 4);
        r.device("7", "Kapija 2", 5);
        r.run([&] {
            QVERIFY(r.list()->selectionModel()->selectedRows().isEmpty());
            r.net.link->Dispatch().Dispatch({answer, answer.split(' '), true});
        });
        QCOMPARE(r.column(TfrmUredjaji_status::ColStatus), statuses);
    }

    // Each snapshot lists the enabled flags of eight buttons in a fixed order. Two snapshots are
    // taken without the editor: no selection, then row 0 selected. Two more are taken with the
    // editor: row 0 selected, then no selection. Selection alone enables "Izbriši". The editor
    // adds "Ručni unos", and "Izmeni" also needs a selection.
    void buttonsFollowTheSelection()
    {
        StatusRun r;
        r.device("1", "Ulaz", 3);
        r.device("2", "Hala", 3);
        QList<bool> without, withEditor;
        auto states = [&] {
            QList<bool> out;
            for (const char *name : {"Button2", "Button4", "Button3", "Button5", "Button1", "btnOK", "Button8", "Button9"})
                out << r.button(name)->isEnabled();
            return out;
        };
        QStringList afterRemoval;
        r.run([&] {
            without << states();
            r.select(0);
            without << states();
            r.window.setCatalogueEditor(&r.editor);
            withEditor << states();
            r.list()->clearSelection();
            withEditor << states();
            r.select(0);
            // Removing row 0 changes only the list; the table still holds both devices. The editor
            // is cleared before the window closes.
            r.button("Button3")->click();
            afterRemoval = r.column(TfrmUredjaji_status::ColID);
            r.window.setCatalogueEditor(nullptr);
        });
        // Ručni unos, Izmeni, Izbriši, Provera statusa, .ini, and the four always there.
        // "Provera statusa" asks every row: enabled whenever there are rows.
        QCOMPARE(without, (QList<bool>{false, false, false, true, false, true, true, true,
                                       false, false, true, true, false, true, true, true}));
        QCOMPARE(withEditor, (QList<bool>{true, true, true, true, false, true, true, true,
                                          true, false, false, true, false, true, true, true}));
        QCOMPARE(afterRemoval, QStringList{"2"});
        QCOMPARE(r.table.CountDevices(), 2);
    }

    // "Ručni unos" ends with the table and the list rebuilt from the catalogue, whether
    // the operator saved the new controller or cancelled.
    void manualEntryRebuildsFromTheCatalogue_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("saved") << true << QStringList{"1", "2", "50"};
        QTest::newRow("Otkaži") << false << QStringList{"1", "2"};
    }

    // The device "9", known only to the list, disappears in both cases: the rebuild takes the
    // table from the catalogue once, saved or not. Row 1 is controller "2", whose COM12 gives port
    // 12.
    void manualEntryRebuildsFromTheCatalogue()
    {
        QFETCH(bool, confirm);
        QFETCH(QStringList, ids);
        StatusRun r;
        r.catalogue.controller("1", "TK71");
        r.catalogue.controller("2", "TK71 2.1", "COM12");
        r.device("9", "Samo u listi", 3);
        r.editor.confirm = confirm;
        r.window.setCatalogueEditor(&r.editor);
        r.run([&] { r.button("Button2")->click(); });
        QCOMPARE(r.editor.added, 1);
        QCOMPARE(r.rebuilds, 1);
        QCOMPARE(r.column(TfrmUredjaji_status::ColID), ids);
        QCOMPARE(r.table.Count, int(ids.size()));
        QCOMPARE(r.table.Device(1)->PortNum, quint8(12));
        QCOMPARE(r.registryTotal(), int(ids.size()));
    }

    void editOpensTheDialogOnTheSelectedController_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("known");
        QTest::newRow("in the catalogue") << "2" << true;
        QTest::newRow("not in the catalogue") << "9" << false;
    }

    // For an ID the catalogue has, the editor is called, the rebuild runs once, and the list shows
    // the catalogue names, the edited one "Izmenjen". An unknown ID calls neither the editor nor
    // the rebuild, keeps the list, and names the ID in a message.
    void editOpensTheDialogOnTheSelectedController()
    {
        QFETCH(QString, id);
        QFETCH(bool, known);
        StatusRun r;
        r.catalogue.controller("1", "TK71");
        r.catalogue.controller("2", "TK71");
        r.device(id, "Hala", 3);
        r.window.setCatalogueEditor(&r.editor);
        r.run([&] {
            r.select(0);
            r.button("Button4")->click();
        });
        QCOMPARE(r.editor.edited, known ? QStringList{id} : QStringList{});
        QCOMPARE(r.rebuilds, known ? 1 : 0);
        if (known) {
            QCOMPARE(r.column(TfrmUredjaji_status::ColName), QStringList({"Kontroler 1", "Izmenjen"}));
            QVERIFY(MessageBoxes::takeShown().isEmpty());
        } else {
            QCOMPARE(r.column(TfrmUredjaji_status::ColID), QStringList{"9"});
            QCOMPARE(MessageBoxes::takeShown().first().text, QString("Kontroler sa ID 9 ne postoji u bazi."));
        }
    }
};

QTEST_MAIN(TestStatusWindow)
#include "tst_statuswindow.moc"
