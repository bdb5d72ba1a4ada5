/*
 * Drives the login, password-change, options, about and busy-notice dialogs through their widgets,
 * with MessageBoxes in scripted mode so every message is recorded and can be taken out, not shown.
 * Each test starts from init, which resets the globals the dialogs read and write. After a dialog
 * acts, the tests check three things: the globals, the recorded messages, and the value read back
 * from a temporary settings store through a new SettingsStore. The helpers share the steps the
 * tests repeat: logging in once, storing a password, and reading a stored value.
 * unwritableSettings gives a settings file that cannot be saved, so the branches for a failed
 * write can be reached.
 */
#include "widgets/MessageBoxes.h"
#include "base/SettingsStore.h"
#include "link/devices/uGlobalVars.h"
#include "app/uKorisnickaSifra.h"
#include "app/uOProgramu.h"
#include "app/uOptions.h"
#include "app/uPassword.h"
#include "widgets/uStatus.h"
#include "link/transport/CommandLink.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempSettings.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Shown = QList<MessageBoxes::Shown>;
using DialogFactory = std::function<QDialog *(QSettings &)>;
// Registers the factory type so it can be a QTest data column. Each row of frames_data then builds
// its own dialog on the row's settings.
Q_DECLARE_METATYPE(DialogFactory)

namespace {

// A value of the program's key as the next start would read it.
QVariant storedValue(TempSettings &temp, const QString &name, bool asInteger)
{
    temp.reload();
    SettingsStore store(temp.settings());
    // The key is opened with false here and with true in storePassword before a write. If it
    // cannot be opened, the result is an invalid QVariant, the same as for a name with no value.
    if (!store.openKey(QString(), false))
        return {};
    if (asInteger) {
        const std::optional<int> v = store.readInteger(name);
        // An empty optional becomes an invalid QVariant. Callers therefore compare with
        // QVariant(value), or use isValid() to check that nothing was stored.
        return v ? QVariant(*v) : QVariant();
    }
    const std::optional<QString> v = store.readString(name);
    return v ? QVariant(*v) : QVariant();
}

// Puts a password in the store before a dialog is built on these settings, as the refusal and
// change tests need.
void storePassword(TempSettings &temp, const QString &password)
{
    SettingsStore store(temp.settings());
    store.openKey(QString(), true);
    store.writeString(QStringLiteral("Password"), password);
}

// A settings file that cannot be written: its folder would have to be a regular file.
std::unique_ptr<QSettings> unwritableSettings(QTemporaryDir &dir)
{
    // A plain file is created here, and the settings path then treats it as a folder holding
    // settings.reg. Because of that, nothing written through the returned QSettings can be saved.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    // qFatal stops the whole run, because every failure test built on this helper depends on the
    // blocking file.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(blocker));
    return SettingsStore::openFile(blocker + QStringLiteral("/settings.reg"));
}

// Logs in once with typed; true when the dialog accepted the password.
bool login(TfrmPassword &dlg, const QString &typed)
{
    // A refused password leaves the dialog open. The warning then appears in those tests' output
    // but does not fail them.
    dlg.show();
    QLineEdit *edit = child<QLineEdit>(&dlg, QStringLiteral("edtPassword"));
    QTest::keyClicks(edit, typed);
    child<QPushButton>(&dlg, QStringLiteral("btnOK"))->click();
    if (dlg.isVisible() || dlg.result() != QDialog::Accepted)
        qWarning("the login dialog did not close with OK");
    // Returns the dialog's own Accepted flag rather than result().
    // acceptedFlagFollowsTheLastAttempt shows that this flag reports the last showing only.
    return dlg.Accepted();
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. It clears the in-memory password and resets SleepTime to 1000,
    // DebugCtrls to false and Link to null. The options tests expect these start values, for
    // example optionsCancelChangesNothing.
    void init()
    {
        MessageBoxes::setScripted(true);
        TGlobalVars &g = globals();
        g.CurrentPassword.clear();
        g.SleepTime = 1000;
        g.DebugCtrls = false;
        g.Link = nullptr;
    }

    void frames_data()
    {
        QTest::addColumn<DialogFactory>("make");
        QTest::addColumn<QString>("caption");
        QTest::newRow("login") << DialogFactory([](QSettings &s) { return new TfrmPassword(s); }) << "Prijava";
        QTest::newRow("password change")
            << DialogFactory([](QSettings &s) { return new TfrmKorisnickaSifra(s); }) << "Korisnička lozinka";
        QTest::newRow("options") << DialogFactory([](QSettings &s) { return new TfrmOptions(s); }) << "Opcije";
        QTest::newRow("about") << DialogFactory([](QSettings &) { return new TfrmOProgramu; }) << "O programu";
    }

    // Fixed-size modal dialogs whose buttons show their whole captions.
    void frames()
    {
        QFETCH(DialogFactory, make);
        QFETCH(QString, caption);
        TempSettings temp;
        // The unique_ptr owns the dialog made by the row's factory and deletes it at the end of
        // the row.
        std::unique_ptr<QDialog> dlg(make(temp.settings()));
        dlg->show();
        QCOMPARE(dlg->windowTitle(), caption);
        QVERIFY(dlg->isModal());
        // An equal minimum and maximum size means the user cannot resize the dialog.
        QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
        QPushButton *ok = child<QPushButton>(dlg.get(), QStringLiteral("btnOK"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("U redu"));
        QVERIFY(ok->isDefault());
        // Each button must be at least as wide as its caption's text advance, so no caption is cut
        // off.
        for (QPushButton *b : dlg->findChildren<QPushButton *>())
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()), qPrintable(b->text()));
        for (QLineEdit *e : dlg->findChildren<QLineEdit *>()) {
            // edtSleepTime is the only line edit allowed to show its text. Every other one must
            // echo as a password.
            if (e->objectName() != QLatin1String("edtSleepTime"))
                QCOMPARE(e->echoMode(), QLineEdit::Password);
        }
    }

    // With nothing stored, the first password is accepted without any message. It is then both the
    // in-memory password and the stored one.
    void firstLoginWritesTheFirstPassword()
    {
        TempSettings temp;
        TfrmPassword dlg(temp.settings());
        QVERIFY(login(dlg, "tinsmoke"));
        QCOMPARE(MessageBoxes::takeShown().size(), 0);
        QCOMPARE(globals().CurrentPassword, QStringLiteral("tinsmoke"));
        QCOMPARE(storedValue(temp, "Password", false), QVariant(QStringLiteral("tinsmoke")));
    }

    // The comparison is exact: letter case, a trailing space and a prefix each make the password
    // wrong. In the last row nothing is stored, and the case-changed first password is still
    // refused.
    void wrongPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("case of one letter") << "Tinsmoke" << "tinsmoke";
        QTest::newRow("all upper") << "tinsmoke" << "TINSMOKE";
        QTest::newRow("trailing space") << "tinsmoke" << "tinsmoke ";
        QTest::newRow("prefix") << "tinsmoke" << "tins";
        QTest::newRow("empty typed") << "tinsmoke" << "";
        QTest::newRow("first password, wrong case") << QString() << "Tinsmoke";
    }

    void wrongPasswordIsRefused()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        TempSettings temp;
        // A null QString in the row means nothing is stored, unlike the empty typed text in the
        // "empty typed" row.
        if (!stored.isNull())
            storePassword(temp, stored);
        TfrmPassword dlg(temp.settings());
        QVERIFY(!login(dlg, typed));
        const Shown shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
        QCOMPARE(shown[0].text, QStringLiteral("Neispravna lozinka."));
        // With nothing stored, the dialog has already written the first password when it refuses,
        // so the store holds it even after a failed attempt.
        const QString expected = stored.isNull() ? QStringLiteral("tinsmoke") : stored;
        QCOMPARE(storedValue(temp, "Password", false), QVariant(expected));
        // The stored password as read, for the password change that may follow.
        QCOMPARE(globals().CurrentPassword, expected);
    }

    // The flag tells about the last showing only, and each showing starts with an empty box.
    void acceptedFlagFollowsTheLastAttempt()
    {
        TempSettings temp;
        TfrmPassword dlg(temp.settings());
        // The first showing is accepted. The same dialog is then shown again to check that the box
        // was cleared and the flag follows the new attempt.
        QVERIFY(login(dlg, "tinsmoke"));
        dlg.show();
        QVERIFY(child<QLineEdit>(&dlg, "edtPassword")->text().isEmpty());
        // Hidden so that login's show() starts a new showing.
        dlg.hide();
        QVERIFY(!login(dlg, "wrong"));
        // Removes the error box left by the refused attempt, so later counts in this and the next
        // tests do not include it.
        MessageBoxes::takeShown();

        // Escape cancels and accepts nothing.
        whenModalShown([](QWidget *w) {
            QTest::keyClicks(child<QLineEdit>(w, "edtPassword"), "tinsmoke");
            QTest::keyClick(w, Qt::Key_Escape);
        }, "frmPassword");
        // Escape rejects the dialog even though the right password has been typed.
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QVERIFY(!dlg.Accepted());
    }

    // A stored value that is no text must not let an empty or any other password in.
    void storedPasswordOfAnotherTypeIsNoPassword()
    {
        TempSettings temp;
        SettingsStore store(temp.settings());
        store.openKey(QString(), true);
        // The password is stored as an integer, not as text.
        store.writeInteger("Password", 42);
        TfrmPassword dlg(temp.settings());
        QVERIFY(!login(dlg, ""));
        QVERIFY(!login(dlg, "42"));
        const Shown shown = MessageBoxes::takeShown();
        // One error box for each of the two refused attempts.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
    }

    void loginMaximisesTheMainWindow()
    {
        TempSettings temp;
        QWidget main;
        main.show();
        // The dialog is given the main window as parent. Showing the dialog must maximise that
        // window.
        TfrmPassword dlg(temp.settings(), &main);
        dlg.show();
        QVERIFY(main.windowState() & Qt::WindowMaximized);
    }

    // A change needs the old password in its exact case and a repetition equal to the new one. An
    // empty new password counts as a change when it is repeated empty.
    void changePassword_data()
    {
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<bool>("changed");
        QTest::newRow("right old, same new twice") << "tinsmoke" << "novaLozinka" << "novaLozinka" << true;
        QTest::newRow("empty new password") << "tinsmoke" << "" << "" << true;
        QTest::newRow("wrong old") << "tinsmok" << "nova" << "nova" << false;
        QTest::newRow("old in other case") << "TINSMOKE" << "nova" << "nova" << false;
        QTest::newRow("repetition differs") << "tinsmoke" << "nova" << "Nova" << false;
        QTest::newRow("repetition missing") << "tinsmoke" << "nova" << "" << false;
    }

    void changePassword()
    {
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, repeated);
        QFETCH(bool, changed);
        TempSettings temp;
        // The stored and in-memory passwords are both set, so they agree before the change.
        storePassword(temp, "tinsmoke");
        globals().CurrentPassword = "tinsmoke";
        TfrmKorisnickaSifra dlg(temp.settings());
        dlg.show();
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtOld"), oldTyped);
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtNew"), newTyped);
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtRepeat"), repeated);
        child<QPushButton>(&dlg, "btnOK")->click();

        const Shown shown = MessageBoxes::takeShown();
        // After the OK click, both the store and CurrentPassword must hold the new password when
        // the change is made, and the old one when it is refused.
        const QString expected = changed ? newTyped : QStringLiteral("tinsmoke");
        QCOMPARE(storedValue(temp, "Password", false), QVariant(expected));
        QCOMPARE(globals().CurrentPassword, expected);
        if (changed) {
            QCOMPARE(shown.size(), 0);
            // A successful change closes the dialog as accepted, with no message shown.
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
            QCOMPARE(shown[0].text, QStringLiteral("Neispravan unos."));
            // Stays open with what was typed.
            QVERIFY(dlg.isVisible());
            QCOMPARE(child<QLineEdit>(&dlg, "edtNew")->text(), newTyped);
        }
    }

    // An empty new password is a password: the next login takes an empty box, and only that.
    void emptyPasswordAtTheNextLogin()
    {
        TempSettings temp;
        TfrmPassword first(temp.settings());
        // The first login stores the first password, and the change dialog below replaces it.
        QVERIFY(login(first, "tinsmoke"));
        TfrmKorisnickaSifra change(temp.settings());
        change.show();
        // Only the old password is typed. The new password and its repetition stay empty, which
        // sets an empty password.
        QTest::keyClicks(child<QLineEdit>(&change, "edtOld"), "tinsmoke");
        child<QPushButton>(&change, "btnOK")->click();
        QVERIFY(!change.isVisible());

        // The settings are reloaded so the next login dialog reads the empty password that the
        // change stored.
        temp.reload();
        TfrmPassword next(temp.settings());
        QVERIFY(!login(next, "tinsmoke"));
        QVERIFY(login(next, ""));
        // The one box is the error from the refused old password.
        QCOMPARE(MessageBoxes::takeShown().size(), 1);
    }

    void changePasswordStartsEmpty()
    {
        TempSettings temp;
        TfrmKorisnickaSifra dlg(temp.settings());
        dlg.show();
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtOld"), "abc");
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtRepeat"), "abc");
        // Cancel gives Rejected. Showing the dialog again must clear all three boxes, so nothing
        // typed before is carried over.
        child<QPushButton>(&dlg, "btnCancel")->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.show();
        for (const char *name : {"edtOld", "edtNew", "edtRepeat"})
            QVERIFY(child<QLineEdit>(&dlg, name)->text().isEmpty());
    }

    void registryWriteFailureIsReported()
    {
        QTemporaryDir dir;
        std::unique_ptr<QSettings> settings = unwritableSettings(dir);
        // Only the in-memory password is set. The settings file cannot hold one, because it cannot
        // be written.
        globals().CurrentPassword = "tinsmoke";
        TfrmKorisnickaSifra dlg(*settings);
        dlg.show();
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtOld"), "tinsmoke");
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtNew"), "nova");
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtRepeat"), "nova");
        child<QPushButton>(&dlg, "btnOK")->click();
        const Shown shown = MessageBoxes::takeShown();
        // The failed write produces exactly one error box.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
        // Not changed, so the operator may try again.
        QCOMPARE(globals().CurrentPassword, QStringLiteral("tinsmoke"));
        // The dialog stays open after the failed write.
        QVERIFY(dlg.isVisible());
    }

    void optionsShowTheGlobals()
    {
        TempSettings temp;
        // Values other than the init defaults show that the fields are filled from the globals
        // when the dialog is shown.
        globals().SleepTime = 250;
        globals().DebugCtrls = true;
        TfrmOptions dlg(temp.settings());
        dlg.show();
        QCOMPARE(child<QLineEdit>(&dlg, "edtSleepTime")->text(), QStringLiteral("250"));
        QVERIFY(child<QCheckBox>(&dlg, "chkDebugCtrls")->isChecked());
    }

    // Zero and negative numbers are accepted. The checkbox is stored as 1 or 0.
    void optionsStoreIntegers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("sleepTime");
        QTest::newRow("1500, debug on") << "1500" << true << 1500;
        QTest::newRow("1500, debug off") << "1500" << false << 1500;
        QTest::newRow("zero") << "0" << false << 0;
        QTest::newRow("negative") << "-20" << true << -20;
    }

    void optionsStoreIntegers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, debug);
        QFETCH(int, sleepTime);
        TempSettings temp;
        // DebugCtrls starts opposite to the row's value, so the check below proves the dialog
        // wrote it.
        globals().DebugCtrls = !debug;
        CommandLink link(CommandLinkPorts{65000, 0, QHostAddress::LocalHost});
        TfrmOptions dlg(temp.settings());
        // With a link set, the dialog also passes the new sleep time to the link's sender, as the
        // check on link.Sender() shows.
        dlg.setCommandLink(&link);
        dlg.show();
        QLineEdit *edit = child<QLineEdit>(&dlg, "edtSleepTime");
        // The box starts with the global value, so it is cleared before typing.
        edit->clear();
        QTest::keyClicks(edit, typed);
        child<QCheckBox>(&dlg, "chkDebugCtrls")->setChecked(debug);
        child<QPushButton>(&dlg, "btnOK")->click();

        QCOMPARE(MessageBoxes::takeShown().size(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(globals().SleepTime, sleepTime);
        QCOMPARE(globals().DebugCtrls, debug);
        QCOMPARE(link.Sender().SleepTime(), sleepTime);
        // Both as integers, the way the start-up reads them.
        QCOMPARE(storedValue(temp, "SleepTime", true), QVariant(sleepTime));
        QCOMPARE(storedValue(temp, "DebugCtrls", true), QVariant(debug ? 1 : 0));
    }

    void optionsRefuseNonIntegers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "abc";
        QTest::newRow("digits then letters") << "15x0";
        QTest::newRow("empty") << "";
        QTest::newRow("decimal point") << "1.5";
        // 4294967296 is 2^32, which is one past the largest unsigned 32-bit value and so outside
        // int.
        QTest::newRow("beyond 32 bits") << "4294967296";
    }

    void optionsRefuseNonIntegers()
    {
        QFETCH(QString, typed);
        TempSettings temp;
        SettingsStore store(temp.settings());
        store.openKey(QString(), true);
        // 700 is stored and also held in the global, so a refused entry must leave 700 in both
        // places.
        store.writeInteger("SleepTime", 700);
        globals().SleepTime = 700;
        TfrmOptions dlg(temp.settings());
        dlg.show();
        QLineEdit *edit = child<QLineEdit>(&dlg, "edtSleepTime");
        edit->clear();
        QTest::keyClicks(edit, typed);
        // The checkbox is ticked, but the refusal must keep DebugCtrls false and unstored. A bad
        // number stops the whole save, not just the sleep time.
        child<QCheckBox>(&dlg, "chkDebugCtrls")->setChecked(true);
        child<QPushButton>(&dlg, "btnOK")->click();

        const Shown shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
        QVERIFY2(shown[0].text.contains("is not a valid integer value"), qPrintable(shown[0].text));
        // After the error box the dialog is closed, not left open for a second try.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(globals().SleepTime, 700);
        QCOMPARE(globals().DebugCtrls, false);
        QCOMPARE(storedValue(temp, "SleepTime", true), QVariant(700));
        QVERIFY(!storedValue(temp, "DebugCtrls", true).isValid());
    }

    void optionsCancelChangesNothing()
    {
        TempSettings temp;
        TfrmOptions dlg(temp.settings());
        dlg.show();
        child<QLineEdit>(&dlg, "edtSleepTime")->setText("5");
        child<QCheckBox>(&dlg, "chkDebugCtrls")->setChecked(true);
        child<QPushButton>(&dlg, "btnCancel")->click();
        // Cancel leaves the globals at the init values and writes nothing to the store.
        QCOMPARE(globals().SleepTime, 1000);
        QCOMPARE(globals().DebugCtrls, false);
        QVERIFY(!storedValue(temp, "SleepTime", true).isValid());
    }

    // The globals hold the new values for the rest of the run even when the registry fails.
    void optionsWithUnwritableRegistry()
    {
        QTemporaryDir dir;
        std::unique_ptr<QSettings> settings = unwritableSettings(dir);
        TfrmOptions dlg(*settings);
        dlg.show();
        // setText replaces the field's text in one step, so no clear() is needed first.
        child<QLineEdit>(&dlg, "edtSleepTime")->setText("1500");
        child<QPushButton>(&dlg, "btnOK")->click();
        const Shown shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
        // Only one box is shown, and the global still holds the typed value.
        QCOMPARE(globals().SleepTime, 1500);
    }

    void aboutBox()
    {
        TfrmOProgramu dlg;
        dlg.show();
        QCOMPARE(child<QLabel>(&dlg, "lblName")->text(), QStringLiteral("Dorvalen"));
        QCOMPARE(child<QLabel>(&dlg, "lblVersion")->text(), QStringLiteral("Verzija:    1.3.1"));
        // The logo is a picture, not an empty square, and it sits left of the texts.
        const QImage logo = child<QLabel>(&dlg, "imgLogo")->pixmap().toImage();
        QVERIFY(!logo.isNull());
        QSet<QRgb> colours;
        // Samples every fourth pixel. More than three different colours means the logo is a real
        // picture, not a flat fill.
        for (int y = 0; y < logo.height(); y += 4)
            for (int x = 0; x < logo.width(); x += 4)
                colours.insert(logo.pixel(x, y));
        QVERIFY(colours.size() > 3);
        // The logo's right edge must lie left of the name label's left edge.
        QVERIFY(child<QLabel>(&dlg, "imgLogo")->geometry().right() < child<QLabel>(&dlg, "lblName")->x());
        child<QPushButton>(&dlg, "btnOK")->click();
        QVERIFY(!dlg.isVisible());
    }

    void busyNotice()
    {
        QWidget main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        TfrmStatus status(&main);
        QCOMPARE(status.windowTitle(), QStringLiteral("Info"));
        QCOMPARE(status.t1->objectName(), QStringLiteral("t1"));
        // The label shows a default text before showBusy replaces it.
        QCOMPARE(status.t1->text(), QStringLiteral("Čitam"));
        status.showBusy(QStringLiteral("Očitavam racunare u mreži..."));
        QVERIFY(status.isVisible());
        QCOMPARE(status.t1->text(), QStringLiteral("Očitavam racunare u mreži..."));
        // Not modal: the caller's window keeps working while the notice is up.
        QVERIFY(QApplication::activeModalWidget() != &status);
        QCOMPARE(status.minimumSize(), status.maximumSize());
        // The label must be at least as wide as its size hint, so the whole message fits.
        QVERIFY(status.t1->width() >= status.t1->sizeHint().width());
        // The notice's centre must be within 40 pixels, by Manhattan distance, of the main
        // window's centre.
        QVERIFY((status.geometry().center() - main.geometry().center()).manhattanLength() < 40);
        status.close();
        QVERIFY(!status.isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
