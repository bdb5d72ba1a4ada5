/*
 * Drives the connection dialog TfrmDlgConnect through its widgets, which are found by object name,
 * against a throwaway settings store and, where a connection is tried, a temporary database file,
 * a closed loopback port or a fake server browser. Before every test, message boxes are put in
 * scripted mode, so a click that would open one records it instead; each test then drains that
 * record with takeShown to count and check what was shown. The helpers type and fieldsOf write and
 * read the four texts. storedString and storeString reach the saved connection string directly
 * under the DataBase key, either to see what the dialog stored or to seed what it loads when
 * shown.
 */
#include "widgets/DropDownComboBox.h"
#include "widgets/MessageBoxes.h"
#include "base/SettingsStore.h"
#include "base/GetField.h"
#include "link/devices/uGlobalVars.h"
#include "db/DbConnection.h"
#include "app/uDlgConnect.h"
#include "tests/support/FakeSqlBrowser.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TempSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

using Shown = QList<MessageBoxes::Shown>;

namespace {

// Login form that "U redu" and SaveConnectionString are expected to produce; %1 to %4 take server,
// database, user name and password, in the same order as the members of Fields.
const QString kLoginForm = QStringLiteral(
    "Provider=SQLOLEDB.1;Data Source=%1;Initial Catalog=%2;User ID=%3;Password=%4;Persist Security Info=True");
// The exact information text expected after a successful "Test"; a failure must show anything but
// this.
const QString kSuccess = QStringLiteral("Konekcija sa izabranom bazom podataka je uspešno uspostavljena.");

// The four texts of the dialog.
struct Fields
{
    QString server, database, user, password;
    // The defaulted comparison lets one QCOMPARE check all four texts at once, and toString below
    // supplies the failure message.
    bool operator==(const Fields &) const = default;
};

// QTest finds this overload by argument lookup when a QCOMPARE of Fields fails and prints the
// texts joined by '|'. The buffer comes from qstrdup because QTest releases it with delete[].
char *toString(const Fields &f)
{
    const QStringList texts{f.server, f.database, f.user, f.password};
    return qstrdup(qPrintable(texts.join(QLatin1Char('|'))));
}

// Reads the texts in the order of Fields; for the two editable combo boxes, currentText is their
// edit text.
Fields fieldsOf(TfrmDlgConnect &dlg)
{
    return {child<QComboBox>(&dlg, "cbbServer")->currentText(), child<QComboBox>(&dlg, "cbbDatabase")->currentText(),
            child<QLineEdit>(&dlg, "edtUserName")->text(), child<QLineEdit>(&dlg, "edtPassword")->text()};
}

// Fills the fields in the same order fieldsOf reads them, by setting texts rather than sending key
// events.
void type(TfrmDlgConnect &dlg, const Fields &f)
{
    child<QComboBox>(&dlg, "cbbServer")->setEditText(f.server);
    child<QComboBox>(&dlg, "cbbDatabase")->setEditText(f.database);
    child<QLineEdit>(&dlg, "edtUserName")->setText(f.user);
    child<QLineEdit>(&dlg, "edtPassword")->setText(f.password);
}

// Reloads first, so that what the dialog wrote through its own settings object is visible here.
// The key is opened with false, unlike the true in storeString, and a missing key and a missing
// value both yield an empty string, so an empty result cannot tell "never stored" from "stored
// empty".
QString storedString(TempSettings &temp)
{
    temp.reload();
    SettingsStore store(temp.settings());
    if (!store.openKey("DataBase", false))
        return {};
    return store.readString("ConnectionString").value_or(QString());
}

// Seeds the string a dialog reads when shown; opening the key with true lets it be written into an
// empty store.
void storeString(TempSettings &temp, const QString &connectionString)
{
    SettingsStore store(temp.settings());
    store.openKey("DataBase", true);
    store.writeString("ConnectionString", connectionString);
}

// A loopback port where nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port; the server is destroyed on return, so nothing
    // listens on the port when a test uses it.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// Registers Fields with the meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Fields)

class TestDlgConnect : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every test function and data row, so the button clicks in each test record
        // their boxes instead of blocking on them.
        MessageBoxes::setScripted(true);
    }

    // With an empty settings store, the dialog shows its built-in defaults, keeps the SSPI box
    // hidden and unchecked, and refuses "U redu" until a database name is present.
    void nothingStored()
    {
        TempSettings temp;
        TfrmDlgConnect dlg(temp.settings());
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Baza podataka"));
        QCOMPARE(fieldsOf(dlg), (Fields{"(local)", "", "brenmark", "tinsmoke"}));
        QLineEdit *password = child<QLineEdit>(&dlg, "edtPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCheckBox *sspi = child<QCheckBox>(&dlg, "chkSSPI");
        QVERIFY(sspi->isHidden());
        QVERIFY(!sspi->isChecked());
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());

        // No database yet: refused, and again until one is entered.
        QPushButton *ok = child<QPushButton>(&dlg, "btnOK");
        // Two clicks give two boxes: a refusal leaves the dialog open with result Rejected, so it
        // can be clicked again and refuses again.
        ok->click();
        ok->click();
        const Shown shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].kind, MessageBoxes::Kind::Error);
        QCOMPARE(shown[1].text, QStringLiteral("Popunite sva polja."));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        child<QComboBox>(&dlg, "cbbDatabase")->setEditText("Dorv");
        ok->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The accepted string is built from the three defaults plus the database typed afterwards.
        QCOMPARE(dlg.BuildConnectionString(), kLoginForm.arg("(local)", "Dorv", "brenmark", "tinsmoke"));
        // "U redu" stores nothing: whoever showed the dialog does.
        QVERIFY(storedString(temp).isEmpty());
    }

    // Each row pairs the typed fields and SSPI state with the string "U redu" must accept, or with
    // empty where both buttons must refuse. Taken together, the rows give the rule: server and
    // database are always required, a user name only without SSPI, and a password never. With
    // SSPI, the User ID and Password parts are replaced by Persist Security Info=False and
    // Integrated Security=SSPI.
    void completeness_data()
    {
        QTest::addColumn<Fields>("typed");
        QTest::addColumn<bool>("sspi");
        QTest::addColumn<QString>("expected"); // empty: "Popunite sva polja."
        QTest::newRow("all four") << Fields{"srv01\\SQLEXPRESS", "Dorv", "sa", "x"} << false
                                  << kLoginForm.arg("srv01\\SQLEXPRESS", "Dorv", "sa", "x");
        QTest::newRow("empty password") << Fields{"srv01", "Dorv", "sa", ""} << false
                                        << "Provider=SQLOLEDB.1;Data Source=srv01;Initial Catalog=Dorv;User ID=sa;"
                                           "Password=;Persist Security Info=True";
        // ';', '=' and a quote go into the string verbatim. kLoginForm.arg with several arguments
        // substitutes in one pass, so the "%1" inside the password is not replaced again.
        QTest::newRow("texts go in unescaped") << Fields{"srv01", "Dorv", "o'brien", "a;b=c%1"} << false
                                               << kLoginForm.arg("srv01", "Dorv", "o'brien", "a;b=c%1");
        QTest::newRow("no server") << Fields{"", "Dorv", "sa", "x"} << false << "";
        QTest::newRow("no database") << Fields{"srv01", "", "sa", "x"} << false << "";
        QTest::newRow("no user name") << Fields{"srv01", "Dorv", "", "x"} << false << "";
        QTest::newRow("windows authentication needs no user name")
            << Fields{"srv01", "Dorv", "", ""} << true
            << "Provider=SQLOLEDB.1;Data Source=srv01;Initial Catalog=Dorv;Persist Security Info=False;"
               "Integrated Security=SSPI";
        QTest::newRow("windows authentication still needs a database") << Fields{"srv01", "", "", ""} << true << "";
    }

    void completeness()
    {
        QFETCH(Fields, typed);
        QFETCH(bool, sspi);
        QFETCH(QString, expected);
        TempSettings temp;
        TfrmDlgConnect dlg(temp.settings());
        dlg.show();
        type(dlg, typed);
        child<QCheckBox>(&dlg, "chkSSPI")->setChecked(sspi);

        // "Test" refuses the same fields as "U redu" before it tries anything.
        if (expected.isEmpty()) {
            child<QPushButton>(&dlg, "btnTest")->click();
            QCOMPARE(MessageBoxes::takeShown().size(), 1);
        }
        child<QPushButton>(&dlg, "btnOK")->click();
        const Shown shown = MessageBoxes::takeShown();
        if (expected.isEmpty()) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, QStringLiteral("Popunite sva polja."));
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        } else {
            QCOMPARE(shown.size(), 0);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.BuildConnectionString(), expected);
        }
    }

    // Checks both directions, so unchecking must re-enable the labels and edits as well as
    // checking disabling them. The dialog is never shown, because isEnabled does not depend on
    // visibility.
    void windowsAuthenticationDisablesTheLogin()
    {
        TempSettings temp;
        TfrmDlgConnect dlg(temp.settings());
        QCheckBox *sspi = child<QCheckBox>(&dlg, "chkSSPI");
        const QStringList login{"edtUserName", "edtPassword", "lblUserName", "lblPassword"};
        sspi->setChecked(true);
        for (const QString &name : login)
            QVERIFY2(!child<QWidget>(&dlg, name)->isEnabled(), qPrintable(name));
        sspi->setChecked(false);
        for (const QString &name : login)
            QVERIFY2(child<QWidget>(&dlg, name)->isEnabled(), qPrintable(name));
    }

    // In these rows, VratiConnectionString names master as the catalogue whatever database was
    // typed, adds User ID and Password only when the user name is non-empty even without SSPI,
    // ends every part with ';' and carries no Persist Security Info.
    void listingString_data()
    {
        QTest::addColumn<Fields>("typed");
        QTest::addColumn<bool>("sspi");
        QTest::addColumn<QString>("expected");
        QTest::newRow("login") << Fields{"srv01", "Dorv", "sa", "pw"} << false
                               << "Provider=SQLOLEDB.1;Data Source=srv01;Initial Catalog=master;User ID=sa;Password=pw;";
        QTest::newRow("no user name, no login") << Fields{"srv01", "Dorv", "", "pw"} << false
                                                << "Provider=SQLOLEDB.1;Data Source=srv01;Initial Catalog=master;";
        QTest::newRow("windows authentication")
            << Fields{"srv01", "", "", ""} << true
            << "Provider=SQLOLEDB.1;Data Source=srv01;Initial Catalog=master;Integrated Security=SSPI;";
    }

    void listingString()
    {
        QFETCH(Fields, typed);
        QFETCH(bool, sspi);
        QFETCH(QString, expected);
        TempSettings temp;
        TfrmDlgConnect dlg(temp.settings());
        type(dlg, typed);
        child<QCheckBox>(&dlg, "chkSSPI")->setChecked(sspi);
        QCOMPARE(dlg.VratiConnectionString(), expected);
    }

    // GetField counts fields from 1. A number past the last field gives an empty string, and text
    // without the separator is field 1. As the last row shows, a value containing the separator is
    // cut there: field 2 of "Password=a=b" split on '=' is just "a".
    void getField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a;b;c 1") << "a;b;c" << ";" << 1 << "a";
        QTest::newRow("a;b;c 2") << "a;b;c" << ";" << 2 << "b";
        QTest::newRow("a;b;c 3") << "a;b;c" << ";" << 3 << "c";
        QTest::newRow("a;b;c 4") << "a;b;c" << ";" << 4 << "";
        QTest::newRow("no separator 1") << "abc" << ";" << 1 << "abc";
        QTest::newRow("no separator 2") << "abc" << ";" << 2 << "";
        QTest::newRow("empty middle field") << "a;;c" << ";" << 2 << "";
        QTest::newRow("after the last separator") << "a;" << ";" << 2 << "";
        QTest::newRow("value with =") << "Password=a=b" << "=" << 2 << "a";
    }

    void getField()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(GetField(text, separator, n), expected);
    }

    // The restored fields equal the typed ones in every row; the rows cover ';' and '=' in the
    // password and '=' in the user name, which are the characters that separate the string's parts
    // and each key from its value.
    void storedStringRestoresTheFields_data()
    {
        QTest::addColumn<Fields>("typed");
        QTest::addColumn<Fields>("restored");
        const Fields plain{"srv01\\SQLEXPRESS", "Dorv", "brenmark", "tajna"};
        QTest::newRow("plain texts") << plain << plain;
        QTest::newRow("empty password") << Fields{"srv01", "Dorv", "sa", ""} << Fields{"srv01", "Dorv", "sa", ""};
        QTest::newRow("password with ;") << Fields{"srv01", "Dorv", "sa", "ab;cd"} << Fields{"srv01", "Dorv", "sa", "ab;cd"};
        QTest::newRow("password with =") << Fields{"srv01", "Dorv", "sa", "ab=cd"} << Fields{"srv01", "Dorv", "sa", "ab=cd"};
        QTest::newRow("user name with =") << Fields{"srv01", "Dorv", "a=b", "pw"} << Fields{"srv01", "Dorv", "a=b", "pw"};
    }

    // What SaveConnectionString writes, a later showing (or the next start) reads back.
    void storedStringRestoresTheFields()
    {
        QFETCH(Fields, typed);
        QFETCH(Fields, restored);
        TempSettings temp;
        QString saved;
        {
            TfrmDlgConnect dlg(temp.settings());
            dlg.show();
            type(dlg, typed);
            // SaveConnectionString returns an optional; value_or turns a failure into an empty
            // string, which then fails the comparison that follows.
            saved = dlg.SaveConnectionString().value_or(QString());
            QCOMPARE(saved, kLoginForm.arg(typed.server, typed.database, typed.user, typed.password));
        }
        // The first dialog was destroyed at the closing brace, so this compares what reached the
        // store, not what a live object holds.
        QCOMPARE(storedString(temp), saved);

        // A second dialog on the same settings, standing for the next program start, loads the
        // saved fields when shown.
        TfrmDlgConnect next(temp.settings());
        next.show();
        QCOMPARE(fieldsOf(next), restored);
        // Every showing reads the stored string again over what was typed since.
        next.hide();
        type(next, {"other", "Other", "x", "y"});
        next.show();
        QCOMPARE(fieldsOf(next), restored);
    }

    // An empty stored string is treated like no string: the built-in defaults stay.
    void emptyStoredStringKeepsTheFields()
    {
        TempSettings temp;
        storeString(temp, "");
        TfrmDlgConnect dlg(temp.settings());
        dlg.show();
        QCOMPARE(fieldsOf(dlg), (Fields{"(local)", "", "brenmark", "tinsmoke"}));
    }

    // The embedded database's form survives a showing and "U redu" unchanged.
    void sqliteStringRoundTrip()
    {
        TempDatabase db;
        TempSettings temp;
        // For the SQLite provider, only Data Source matters: the file name lands in the server
        // box, and "U redu" returns exactly this string rather than the login form.
        const QString sqlite = "Provider=SQLite;Data Source=" + db.fileName();
        storeString(temp, sqlite);
        TfrmDlgConnect dlg(temp.settings());
        dlg.show();
        QCOMPARE(child<QComboBox>(&dlg, "cbbServer")->currentText(), db.fileName());
        child<QPushButton>(&dlg, "btnOK")->click();
        QCOMPARE(MessageBoxes::takeShown().size(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.BuildConnectionString(), sqlite);
    }

    // One row tests against the temporary SQLite file, the other against a loopback port with no
    // listener.
    void testButton_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("SQLite file") << true;
        QTest::newRow("nothing listens on the SQL Server port") << false;
    }

    void testButton()
    {
        QFETCH(bool, reachable);
        TempDatabase db;
        TempSettings temp;
        TfrmDlgConnect dlg(temp.settings());
        dlg.show();
        // The unreachable server is written as host and port joined by a comma, with the port
        // closedPort left free.
        const QString server = reachable ? db.fileName() : QStringLiteral("127.0.0.1,%1").arg(closedPort());
        type(dlg, {server, "Dorv", "sa", "pw"});
        child<QPushButton>(&dlg, "btnTest")->click();

        const Shown shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        if (reachable) {
            QCOMPARE(shown[0].kind, MessageBoxes::Kind::Information);
            QCOMPARE(shown[0].text, kSuccess);
        } else {
            QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
            // The error text is not fixed here; it only has to be non-blank and differ from the
            // success text.
            QVERIFY(!shown[0].text.trimmed().isEmpty());
            QVERIFY(shown[0].text != kSuccess);
        }
        // The test connection is not left open, and the dialog stays up and usable.
        QVERIFY(!dlg.findChild<DbConnection *>("connTest")->isOpen());
        QVERIFY(dlg.isVisible());
        // "Test" does not store the string it tried.
        QVERIFY(storedString(temp).isEmpty());
    }

    // Opening the database list against an unreachable server shows one error box, leaves the list
    // empty and replaces the typed "Dorv" with a fixed default database name.
    void databaseListFallsBack()
    {
        TempSettings temp;
        TfrmDlgConnect dlg(temp.settings());
        dlg.show();
        type(dlg, {QStringLiteral("127.0.0.1,%1").arg(closedPort()), "Dorv", "sa", "pw"});
        auto *databases = child<DropDownComboBox>(&dlg, "cbbDatabase");
        // Opening the popup is what makes the dialog ask the server for its databases; it is
        // closed again at once.
        databases->showPopup();
        databases->hidePopup();
        const Shown shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
        QCOMPARE(databases->count(), 0);
        QCOMPARE(databases->currentText(), QStringLiteral("MolvaReportsDB"));
    }

    // The fake browser answers with key;value pairs. An instance named MSSQLSERVER lists as the
    // bare server name, and any other as server\instance. With replies, the typed text stays; with
    // none, it falls back to "(local)".
    void serverList_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("two servers") << QList<QByteArray>{
            FakeSqlBrowser::reply("ServerName;SRV01;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0;;"),
            FakeSqlBrowser::reply("ServerName;SRV02;InstanceName;DORV;IsClustered;No;Version;15.0;;")}
                                     << QStringList{"SRV01", "SRV02\\DORV"} << "typed";
        QTest::newRow("none answers") << QList<QByteArray>{} << QStringList{} << "(local)";
    }

    void serverList()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        TempSettings temp;
        FakeSqlBrowser browser(replies);
        TfrmDlgConnect dlg(temp.settings());
        // Points server discovery at the fake browser's loopback port and bounds the wait for
        // replies to 300 ms.
        dlg.setServerBrowser(QHostAddress::LocalHost, browser.port(), 300ms);
        dlg.show();
        auto *servers = child<DropDownComboBox>(&dlg, "cbbServer");
        // "left over" appears in neither row's expected items, so opening the popup clears the
        // list before refilling it.
        servers->addItem("left over");
        servers->setEditText("typed");
        servers->showPopup();
        servers->hidePopup();
        // No box is shown even when no server answers.
        QCOMPARE(MessageBoxes::takeShown().size(), 0);
        QStringList shownItems;
        for (int i = 0; i < servers->count(); ++i)
            shownItems << servers->itemText(i);
        QCOMPARE(shownItems, items);
        QCOMPARE(servers->currentText(), text);
    }

    // Modal use as the main window makes it: "Otkaži" changes nothing.
    void cancelChangesNothing()
    {
        TempSettings temp;
        TfrmDlgConnect dlg(temp.settings());
        // whenModalShown runs the lambda once the dialog named frmDlgConnect is shown modally, so
        // exec below can be driven without a user.
        whenModalShown([](QWidget *w) {
            child<QComboBox>(w, "cbbDatabase")->setEditText("Dorv");
            child<QPushButton>(w, "btnCancel")->click();
        }, "frmDlgConnect");
        // Cancel makes exec return Rejected, and the edited database name is not stored.
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QVERIFY(storedString(temp).isEmpty());
    }
};

// QTEST_MAIN provides main with an application object for this widget test and runs every private
// slot as a test.
QTEST_MAIN(TestDlgConnect)
#include "tst_dlgconnect.moc"
