/*
 * Drives the main window TfrmDorvalen through its startup under the Qt test harness. Each test
 * writes a connection string into its own settings file and scripts the login answers
 * (answerLogin) and any modal dialog (whenModalShown). It then shows the window and checks the
 * data modules' queries, the command link, the stored settings and the message boxes that
 * MessageBoxes recorded. init gives every test fresh globals, a new registry file and a temporary
 * database with one sector and one employee, and cleanup drops them again. Answers and dialog
 * handlers are set up before start(), since the sequence is expected to run once the window is
 * shown.
 */
#include "widgets/MessageBoxes.h"
#include "base/SettingsStore.h"
#include "base/SingleInstance.h"
#include "app/uDorvalen.h"
#include "link/devices/uGlobalVars.h"
#include "db/NamedQuery.h"
#include "db/SchemaUpgrade.h"
#include "db/uDMGZ.h"
#include "db/uDMProperties.h"
#include "db/uDMMain.h"
#include "tests/support/FakeTdsServer.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TempDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>


class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Holds every per-test registry file and the database files that are not m_db, for the whole
    // test case.
    QTemporaryDir m_dir;
    // Recreated in init and released in cleanup, so no test sees another test's rows.
    std::unique_ptr<TempDatabase> m_db;

    // A fresh store reads from the root key, which the Password and SleepTime checks rely on;
    // ConnectionString needs openKey("DataBase") first.
    SettingsStore store() { return SettingsStore(registry()); }
    void setConnectionString(const QString &cs)
    {
        SettingsStore s = store();
        // The second argument is true here, where the key may have to be made; the reads below
        // pass false.
        s.openKey("DataBase", true);
        s.writeString("ConnectionString", cs);
    }
    // The caller owns the window, so it is destroyed when the test's unique_ptr goes out of scope.
    std::unique_ptr<TfrmDorvalen> start()
    {
        auto w = std::make_unique<TfrmDorvalen>(testPorts());
        w->show();
        return w;
    }

private slots:
    void initTestCase()
    {
        // Test mode points the standard locations at test folders, so the user's own settings and
        // data are never touched.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        // Scripted boxes are recorded instead of blocking, and tests inspect them with takeShown.
        MessageBoxes::setScripted(true);
        globals() = TGlobalVars();
        // The static counter gives each test and each data row its own file (1.reg, 2.reg, …), so
        // settings never leak from one test into the next.
        static int run = 0;
        globals().Registry = SettingsStore::openFile(m_dir.filePath(QString::number(++run) + ".reg"));
        m_db = std::make_unique<TempDatabase>();
        // The seeded employee 'Ilić' is what the tests expect qPersons to show after a good start.
        m_db->exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S1', 'Uprava')");
        m_db->exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES ('7', 'Ilić', 'Ana', 'S1')");
    }

    void cleanup()
    {
        m_db.reset();
        // Clears the stored Link and settings so nothing from this window survives into the next
        // test.
        globals() = TGlobalVars();
    }

    void firstLoginAcceptsTheInitialPasswordAndOpensTheLists()
    {
        setConnectionString("Provider=SQLite;Data Source=" + m_db->fileName());
        answerLogin("tinsmoke");
        auto w = start();
        // Polls because the startup sequence completes through the event loop after show().
        QTRY_VERIFY(w->dmMain->qPersons->isActive());
        QCOMPARE(w->dmMain->qPersons->asString("Prezime"), QStringLiteral("Ilić"));
        QVERIFY(w->dmMain->qViewMediaIDHist->isActive());
        // The first login stores the password it was given, at the root of the settings.
        QCOMPARE(store().readString("Password"), std::optional<QString>("tinsmoke"));
        QVERIFY(w->link() && w->link()->Listener().isListening());
        QCOMPARE(globals().Link, w->link());
        QCOMPARE(MessageBoxes::takeShown().size(), 0);

        // Showing the window again does not repeat the sequence.
        w->hide();
        w->show();
        // Gives a repeated sequence time to open its login dialog before checking that none
        // appeared.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void wrongPasswordAsksAgainAndCaseCounts()
    {
        setConnectionString("Provider=SQLite;Data Source=" + m_db->fileName());
        // The first answer differs only in case and is rejected, and the listed retry "tinsmoke"
        // is accepted.
        answerLogin("Tinsmoke", false, {"tinsmoke"});
        auto w = start();
        QTRY_VERIFY(w->dmMain->qPersons->isActive());
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        // Exactly one box is shown, the rejection, and then the start goes on normally.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("Neispravna lozinka."));
    }

    void cancelledLoginEndsTheProgramWithoutFurtherDialogs()
    {
        // No connection string is stored, and the cancel must end the program before anything asks
        // for one.
        answerLogin(QString(), true);
        auto w = start();
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(!w->link());
        QCOMPARE(MessageBoxes::takeShown().size(), 0);
    }

    void unreachableDatabaseWarnsOnceAndLeavesTheListsEmpty()
    {
        // The path lies inside m_dir but no file is made there, so the connection fails.
        setConnectionString("Provider=SQLite;Data Source=" + m_dir.filePath("missing.sqlite"));
        answerLogin("tinsmoke");
        auto w = start();
        // Waits for the link, showing that startup goes on past the failed connection.
        QTRY_VERIFY(w->link());
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        // The program's text first, then the database's own reason (it names the file).
        QVERIFY(shown.first().text.startsWith(QStringLiteral("Nije uspostavljena konekcija sa bazom podataka.\n\n")));
        QVERIFY2(shown.first().text.contains("missing.sqlite"), qPrintable(shown.first().text));
        QVERIFY(!w->dmMain->qPersons->isActive());
        // The string stays stored for the operator to mend.
        SettingsStore s = store();
        s.openKey("DataBase", false);
        QVERIFY(s.readString("ConnectionString")->endsWith("missing.sqlite"));
    }

    void anOlderEmbeddedDatabaseIsOfferedTheUpgrade_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void anOlderEmbeddedDatabaseIsOfferedTheUpgrade()
    {
        QFETCH(bool, yes);
        const QString file = m_dir.filePath(yes ? "old-yes.sqlite" : "old-no.sqlite");
        // Removes a copy left by an earlier run of the same row before copying the release-1
        // fixture.
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(DORVALEN_TEST_DATA "/release1.sqlite"), file));
        // Makes the copy writable for its owner, since the upgrade writes to the file.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        setConnectionString("Provider=SQLite;Data Source=" + file);
        answerLogin("tinsmoke");
        // This answers the upgrade question and not the login dialog, which answerLogin handles.
        MessageBoxes::setNextAnswer(yes);
        auto w = start();
        QTRY_VERIFY(w->dmMain->qPersons->isActive());
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        // Yes gives the question plus a confirmation; no gives only the question.
        QCOMPARE(shown.size(), yes ? 2 : 1);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Question);
        QVERIFY2(shown[0].text.contains("starijom verzijom programa (verzija šeme 1, program koristi 2)"), qPrintable(shown[0].text));
        if (yes) {
            QCOMPARE(shown[1].kind, MessageBoxes::Kind::Information);
            QVERIFY(shown[1].text.startsWith("Baza podataka je dovedena na tekuću verziju."));
            QVERIFY(QFile::exists(file + ".pre-upgrade"));
        }
        // The connections are open again, on the file as it now is.
        QCOMPARE(SchemaUpgrade::version(w->dmMain->connMain->database()), yes ? 2 : 1);
        QVERIFY(w->dmGZ->connMain->isOpen());
        QVERIFY(w->dmProperties->connMain->isOpen());
    }

    void aRefusedLoginShowsTheProgramsTextAndTheServersReason()
    {
        // The fake server refuses every login with this text, which must reach the warning
        // unchanged.
        FakeTdsServer server(FakeTdsServer::Refuse, "Login failed for user 'operater1'.");
        // The password contains '}', and the server-side check below shows that it arrives intact
        // through the connection string.
        setConnectionString(QString("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;Initial Catalog=Šifre;User ID=operater1;"
                                    "Password=p}w;Persist Security Info=True")
                                .arg(server.port()));
        answerLogin("tinsmoke");
        auto w = start();
        QTRY_VERIFY(w->link());
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, MessageBoxes::Kind::Warning);
        QVERIFY(shown.first().text.startsWith(QStringLiteral("Nije uspostavljena konekcija sa bazom podataka.\n\n")));
        QVERIFY2(shown.first().text.contains("Login failed for user 'operater1'."), qPrintable(shown.first().text));
        QCOMPARE(server.login().value("password").toString(), QString("p}w"));
        QVERIFY(!w->dmMain->qPersons->isActive());
    }

    // The settings are read in order, SleepTime then DebugCtrls, stopping at the first missing or
    // non-integer value. In "sleep as text", "250" is a string, so SleepTime keeps its default of
    // 1000 and DebugCtrls stays false although it is stored as 1.
    void linkSettingsAreReadUntilTheFirstFailure_data()
    {
        QTest::addColumn<QVariant>("sleepTime");
        QTest::addColumn<QVariant>("debugCtrls");
        QTest::addColumn<int>("expectedSleep");
        QTest::addColumn<bool>("expectedDebug");
        QTest::newRow("both") << QVariant(250) << QVariant(1) << 250 << true;
        QTest::newRow("debug missing") << QVariant(250) << QVariant() << 250 << false;
        QTest::newRow("sleep missing") << QVariant() << QVariant(1) << 1000 << false;
        QTest::newRow("sleep as text") << QVariant("250") << QVariant(1) << 1000 << false;
        QTest::newRow("debug as text") << QVariant(40) << QVariant("1") << 40 << false;
    }

    void linkSettingsAreReadUntilTheFirstFailure()
    {
        QFETCH(QVariant, sleepTime);
        QFETCH(QVariant, debugCtrls);
        QFETCH(int, expectedSleep);
        QFETCH(bool, expectedDebug);
        setConnectionString("Provider=SQLite;Data Source=" + m_db->fileName());
        SettingsStore s = store();
        // An empty key name with false opens the root, where the link settings live.
        s.openKey(QString(), false);
        for (const auto &[name, value] : {std::pair{QStringLiteral("SleepTime"), sleepTime},
                                          std::pair{QStringLiteral("DebugCtrls"), debugCtrls}}) {
            // Integers are written as integers, other valid values as strings, and invalid values
            // not at all, which gives the missing cases.
            if (value.metaType().id() == QMetaType::Int)
                s.writeInteger(name, value.toInt());
            else if (value.isValid())
                s.writeString(name, value.toString());
        }
        answerLogin("tinsmoke");
        auto w = start();
        QTRY_VERIFY(w->dmMain->qPersons->isActive());
        QCOMPARE(globals().SleepTime, expectedSleep);
        QCOMPARE(globals().DebugCtrls, expectedDebug);
        // The debug toolbar follows the DebugCtrls value that was read.
        QCOMPARE(w->findChild<QWidget *>("tbDebug")->isVisible(), expectedDebug);
    }

    void withoutAStoredStringTheDialogChoosesAndStoresIt()
    {
        answerLogin("tinsmoke");
        const QString file = m_db->fileName();
        // Types the bare file path into the server box and confirms it, which stands in for the
        // operator choosing the database.
        whenModalShown(
            [file](QWidget *dialog) {
                child<QComboBox>(dialog, "cbbServer")->setEditText(file);
                child<QPushButton>(dialog, "btnOK")->click();
            },
            "frmDlgConnect");
        auto w = start();
        QTRY_VERIFY(w->dmMain->qPersons->isActive());
        QCOMPARE(w->dmMain->qPersons->asString("Prezime"), QStringLiteral("Ilić"));
        // No connection string is stored, yet the dialog must prevent the "no connection" warning.
        QCOMPARE(MessageBoxes::takeShown().size(), 0); // no "Ne postoji konekcija sa bazom podataka."
        SettingsStore s = store();
        s.openKey("DataBase", false);
        // The stored string is the SQLite prefix plus the typed path, so the dialog builds the
        // full string.
        QCOMPARE(s.readString("ConnectionString"), std::optional<QString>("Provider=SQLite;Data Source=" + file));
    }

    void theDatabaseCommandStoresTheStringAndReconnects()
    {
        setConnectionString("Provider=SQLite;Data Source=" + m_db->fileName());
        answerLogin("tinsmoke");
        auto w = start();
        QTRY_VERIFY(w->dmMain->qPersons->isActive());

        // A second database whose only employee differs, so the switch is visible in qPersons.
        TempDatabase other;
        other.exec("INSERT INTO Sektor (IDSektora, NazivSektora) VALUES ('S2', 'Prodaja')");
        other.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora) VALUES ('8', 'Lukić', 'Boris', 'S2')");
        const QString file = other.fileName();
        whenModalShown(
            [file](QWidget *dialog) {
                child<QComboBox>(dialog, "cbbServer")->setEditText(file);
                child<QPushButton>(dialog, "btnOK")->click();
            },
            "frmDlgConnect");
        // The result is checked right after trigger() without polling, so the dialog and the
        // reconnect finish before it returns.
        w->Database1->trigger();
        QCOMPARE(w->dmMain->qPersons->asString("Prezime"), QStringLiteral("Lukić"));
        QCOMPARE(globals().ConnectionString, "Provider=SQLite;Data Source=" + file);
        SettingsStore s = store();
        s.openKey("DataBase", false);
        QCOMPARE(s.readString("ConnectionString"), std::optional<QString>(globals().ConnectionString));
        QCOMPARE(MessageBoxes::takeShown().size(), 0);
        // Destroys the window, and its connection to other's file, before other is destroyed at
        // the end of the scope.
        w.reset();
    }

    void theOptionsCommandShowsTheDebugToolbarAtOnce()
    {
        setConnectionString("Provider=SQLite;Data Source=" + m_db->fileName());
        answerLogin("tinsmoke");
        auto w = start();
        QTRY_VERIFY(w->dmMain->qPersons->isActive());
        QWidget *toolbar = w->findChild<QWidget *>("tbDebug");
        // DebugCtrls was never stored, so the toolbar starts hidden.
        QVERIFY(!toolbar->isVisible());
        whenModalShown(
            [](QWidget *dialog) {
                child<QLineEdit>(dialog, "edtSleepTime")->setText("1500");
                child<QCheckBox>(dialog, "chkDebugCtrls")->setChecked(true);
                child<QPushButton>(dialog, "btnOK")->click();
            },
            "frmOptions");
        w->Opcije1->trigger();
        // The toolbar appears at once, without a restart.
        QVERIFY(toolbar->isVisible());
        QCOMPARE(globals().SleepTime, 1500);
        QCOMPARE(store().readInteger("SleepTime"), std::optional<int>(1500));
    }

    void aSecondCopyIsRefused()
    {
        // The process id keeps the name apart from other test runs on the same machine.
        const QString name = QStringLiteral("DorvalenTest%1").arg(QCoreApplication::applicationPid());
        {
            SingleInstance first(name);
            QVERIFY(first.acquire());
            SingleInstance second(name);
            // While first holds the name, a second holder is refused.
            QVERIFY(!second.acquire());
        }
        // Leaving the block released first, so the name can be taken again.
        SingleInstance again(name);
        QVERIFY(again.acquire());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
