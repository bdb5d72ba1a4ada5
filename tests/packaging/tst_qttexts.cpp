// Qt's own texts that the operator meets speak Serbian once the program's translation is
// installed, as the program does at start-up: the photo chooser, the context menus of text
// fields, the standard buttons of message boxes and the options dialog's conversion error.
#include "app/QtTranslation.h"
#include "app/uOptions.h"
#include "base/SettingsStore.h"
#include "link/devices/uGlobalVars.h"
#include "widgets/FileChooser.h"
#include "widgets/MessageBoxes.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

using MenuFactory = std::function<QMenu *(QWidget *&owner)>;
Q_DECLARE_METATYPE(MenuFactory)

namespace {

// Set DORVALEN_GRAB_DIR to keep pictures of the translated windows for a look by eye.
void grabWhenAsked(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("DORVALEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0); // without the shortcut
    return texts;
}

} // namespace

class TstQtTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(InstallQtTranslation(*qApp));
    }

    // The chooser of a person's photo, as the person dialog opens it.
    void photoChooserSpeaksSerbian()
    {
        QMap<QString, QString> labels;
        QStringList buttons;
        QStringList columns;
        whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY2(dialog, qPrintable(modal->metaObject()->className()));
            for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                labels[QLatin1String(name)] = child<QLabel>(dialog, QLatin1String(name))->text();
            for (QAbstractButton *b : child<QDialogButtonBox>(dialog, QStringLiteral("buttonBox"))->buttons())
                buttons << b->text();
            const QAbstractItemModel *model = child<QTreeView>(dialog, QStringLiteral("treeView"))->model();
            for (int c = 0; c < model->columnCount(); ++c)
                columns << model->headerData(c, Qt::Horizontal).toString();
            grabWhenAsked(dialog, QStringLiteral("photo-chooser"));
            dialog->reject();
        });
        QCOMPARE(FileChooser::openImageFile(nullptr, QStringLiteral("Slika")), QString());

        QCOMPARE(labels.value("lookInLabel"), QStringLiteral("Traži u:"));
        QCOMPARE(labels.value("fileNameLabel"), QStringLiteral("&Naziv datoteke:"));
        QCOMPARE(labels.value("fileTypeLabel"), QStringLiteral("Tip datoteka:"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("&Otvori"), QStringLiteral("Otkaži")}));
        QCOMPARE(columns, (QStringList{QStringLiteral("Naziv"), QStringLiteral("Veličina"), QStringLiteral("Tip"),
                                       QStringLiteral("Izmenjeno")}));
    }

    void textFieldMenusSpeakSerbian_data()
    {
        QTest::addColumn<MenuFactory>("makeMenu");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text box") << MenuFactory([](QWidget *&owner) {
            auto *edit = new QLineEdit(QStringLiteral("Petrović"));
            owner = edit;
            return edit->createStandardContextMenu();
        }) << QStringList{"&Opozovi", "&Ponovi", "Ise&ci", "&Kopiraj", "&Nalepi", "Obriši", "Izaberi sve"};
        QTest::newRow("editable text area") << MenuFactory([](QWidget *&owner) {
            auto *edit = new QPlainTextEdit(QStringLiteral("BrMk 1 0000000 Do71 3 12 ST BMEnd"));
            owner = edit;
            return edit->createStandardContextMenu();
        }) << QStringList{"&Opozovi", "&Ponovi", "Ise&ci", "&Kopiraj", "&Nalepi", "Obriši", "Izaberi sve"};
        QTest::newRow("read-only log") << MenuFactory([](QWidget *&owner) {
            auto *log = new QPlainTextEdit(QStringLiteral("Serveru je poslat tekst: "));
            log->setReadOnly(true);
            owner = log;
            return log->createStandardContextMenu();
        }) << QStringList{"&Kopiraj", "Izaberi sve"};
    }

    void textFieldMenusSpeakSerbian()
    {
        QFETCH(MenuFactory, makeMenu);
        QFETCH(QStringList, expected);
        QWidget *owner = nullptr;
        QMenu *menu = makeMenu(owner); // a child of its text field
        std::unique_ptr<QWidget> ownerGuard(owner);
        QCOMPARE(actionTexts(menu), expected);
        if (QByteArray(QTest::currentDataTag()) == "text box") {
            menu->adjustSize();
            grabWhenAsked(menu, QStringLiteral("text-box-menu"));
        }
    }

    void messageBoxButtonsSpeakSerbian()
    {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Brenmark - Dorvalen"), QStringLiteral("Neispravna lozinka."),
                        QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("U redu"));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("U redu"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Otkaži"));
    }

    // Letters typed for the sender's pause: the conversion error is Serbian and names the text.
    void optionsConversionErrorSpeaksSerbian()
    {
        MessageBoxes::setScripted(true);
        TempSettings temp;
        globals().SleepTime = 700;
        TfrmOptions dlg(temp.settings());
        dlg.show();
        QLineEdit *edit = child<QLineEdit>(&dlg, QStringLiteral("edtSleepTime"));
        edit->setText(QStringLiteral("abc"));
        child<QPushButton>(&dlg, QStringLiteral("btnOK"))->click();
        const QList<MessageBoxes::Shown> shown = MessageBoxes::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("'abc' nije ispravna celobrojna vrednost"));
        QCOMPARE(globals().SleepTime, 700);
        MessageBoxes::setScripted(false);
    }
};

QTEST_MAIN(TstQtTexts)
#include "tst_qttexts.moc"
