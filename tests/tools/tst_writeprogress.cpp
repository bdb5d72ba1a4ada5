#include "ToolFixtures.h"

#include "db/ConnectionString.h"
#include "db/PinCode.h"
#include "db/schema/DemoData.h"
#include "db/uDMGZ.h"
#include "link/devices/DBImage.h"
#include "tests/support/ModalDriver.h"
#include "tools/uWriteProgress.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// The diagnostic lines of the write, kept instead of printed.
QStringList diagnostics;
QtMessageHandler previousHandler = nullptr;

void keepDiagnostics(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("dorvalen.writeprogress"))
        diagnostics.append(text);
    else if (previousHandler)
        previousHandler(type, context, text);
}

QStringList writeFrames(int port, int controller, const QList<QPair<int, int>> &addressesAndValues)
{
    QStringList out;
    for (const auto &[address, value] : addressesAndValues)
        out << FrameWE(port, controller, address, quint16(value));
    return out;
}

// The frames of a table whose slots are all empty: each slot's last word, 65535.
QList<QPair<int, int>> emptySlots(int firstAddress, int lastAddress)
{
    QList<QPair<int, int>> out;
    for (int a = firstAddress + 3; a <= lastAddress; a += 4)
        out << qMakePair(a, 65535);
    return out;
}

QList<QPair<int, int>> slotWords(int firstAddress, const QString &mediaId)
{
    QList<QPair<int, int>> out;
    for (int w = 0; w < 4; ++w)
        out << qMakePair(firstAddress + w, int(mediaId.mid(4 * w, 4).toUInt(nullptr, 16)));
    return out;
}

using Shown = QList<MessageBoxes::Shown>;

QStringList texts(const Shown &shown, MessageBoxes::Kind kind)
{
    QStringList out;
    for (const MessageBoxes::Shown &s : shown) {
        if (s.kind == kind)
            out << s.text;
    }
    return out;
}

// One run of the write to every controller: a database with its access lists, the device
// table, the simulated server and the window.
struct WriteRun
{
    explicit WriteRun(SimOptions options = {}) : net(options)
    {
        gz.connectTo(ConnectionString::forSqliteFile(db.fileName()));
        window.setIntervals(1, 100);
        window.setHolderLookup([this](const QString &mediaId) { return FindPersonByMediaID(gz, mediaId); });
    }

    // A controller in the catalogue and in the next slot of the device table.
    void device(const QString &id, const QString &type, int port = 3)
    {
        lists.controller(id, type);
        table.Put(table.Count, std::make_unique<TDevice>(id, "Kontroler " + id, type, "", LoopbackHost, port));
        ++table.Count;
    }

    // False when the window did not close by itself within a minute.
    bool run()
    {
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &window, [&] {
            timedOut = true;
            window.done(QDialog::Rejected);
        });
        guard.start(60000);
        // The summary at the end: read as the operator would, then closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("frmWriteSummary"))
                return;
            ++summaries;
            summaryHeading = modal->findChild<QLabel *>("lblHeading")->text();
            summary = modal->findChild<QPlainTextEdit *>("txtReport")->toPlainText();
            modal->findChild<QPushButton *>("btnClose")->click();
        });
        closer.start(10);
        window.Execute(*net.link);
        closer.stop();
        return !timedOut && !window.isVisible() && !window.isActive();
    }

    QProgressBar *bar(const char *name) { return window.findChild<QProgressBar *>(name); }

    // The words of the table in the simulator's memory equal the database image, and the
    // controller image holds what the answers said of every word written.
    void checkMemoryIsTheImage(int slot)
    {
        const TDevice &d = *table.Device(slot);
        for (int i = d.TableBegin(); i < d.TableEnd(); ++i) {
            const quint16 stored = net.sim->memoryWord(d.PortNum, d.ID.toInt(), d.ControllerAddress(i));
            QVERIFY2(stored == d.DBImage[size_t(i)], qPrintable(QString("slot %1, index %2").arg(slot).arg(i)));
            const int first = i - i % 4;
            const bool written = i == first + 3 || FormatSlot(d.DBImage, i / 4) != "FFFFFFFFFFFFFFFF";
            if (written)
                QVERIFY2(d.CtrlImage[size_t(i)] == d.DBImage[size_t(i)], qPrintable(QString("index %1").arg(i)));
        }
    }

    TempDatabase db;
    AccessLists lists{db};
    TdmGZ gz;
    SimulatedLink net;
    TDeviceTable table;
    TfrmWriteProgress window{table, *gz.connMain};
    int summaries = 0;
    QString summaryHeading;
    QString summary;
};

} // namespace

class TestWriteProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(keepDiagnostics);
    }

    void init()
    {
        MessageBoxes::setScripted(true);
        diagnostics.clear();
    }

    // Each controller's bar runs up to its table's last image index, the overall bar over
    // every table written; devices without a table are passed over.
    void barsFollowTheTables_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("overallMaximum");
        QTest::addColumn<QList<int>>("deviceMaxima");
        QTest::newRow("two TK71") << QStringList{"TK71", "TK71"} << 2015 << QList<int>{1007, 1007};
        QTest::newRow("TK71 2.1 and TK71D") << QStringList{"TK71 2.1", "TK71D"} << 1503 << QList<int>{495, 1007};
        QTest::newRow("TK96 passed over") << QStringList{"TK96", "TK71"} << 1007 << QList<int>{1007};
        QTest::newRow("no devices") << QStringList{} << 0 << QList<int>{};
    }

    void barsFollowTheTables()
    {
        QFETCH(QStringList, types);
        QFETCH(int, overallMaximum);
        QFETCH(QList<int>, deviceMaxima);
        WriteRun w;
        for (int i = 0; i < types.size(); ++i)
            w.device(QString::number(i + 1), types[i]);
        // The test ticks TimerWrite itself, one controller at a time.
        w.window.setIntervals(3600000, 3600000);
        QStringList labels;
        whenModalShown(
            [&](QWidget *) {
                QTRY_VERIFY(w.window.isActive());
                QCOMPARE(w.bar("ProgressBar2")->maximum(), overallMaximum);
                for (int maximum : deviceMaxima) {
                    w.window.TimerWriteTimer();
                    const int writing = w.window.currentDevice();
                    QCOMPARE(w.bar("ProgressBar1")->maximum(), maximum);
                    labels << w.window.findChild<QLabel *>("lblDevice")->text();
                    // The answer for the table's last address starts the next controller.
                    QTRY_VERIFY_WITH_TIMEOUT(w.window.currentDevice() > writing, 30000);
                    QCOMPARE(w.bar("ProgressBar1")->value(), maximum);
                }
                w.window.TimerWriteTimer();
            },
            "frmWriteProgress");
        QVERIFY(w.run());
        QCOMPARE(labels.size(), deviceMaxima.size());
        if (!labels.isEmpty())
            QCOMPARE(labels.last(), "Kontroler " + QString::number(types.size()));
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    // What goes on the wire for one controller: an empty slot by its last word, any other
    // slot by all four.
    void framesOfOneController_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mediaId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("TK71, all empty") << "TK71" << 1 << QString()
                                         << writeFrames(3, 1, emptySlots(0, 495) + emptySlots(1024, 1535));
        QTest::newRow("TK71, one real word") << "TK71" << 1 << "FFFFFFFFFFFF0001"
                                             << writeFrames(3, 1, slotWords(0, "FFFFFFFFFFFF0001") + emptySlots(4, 495)
                                                                      + emptySlots(1024, 1535));
        QTest::newRow("TK71D, second table") << "TK71D" << 2 << "0123456789ABCDEF"
                                             << writeFrames(3, 1, emptySlots(0, 495) + slotWords(1024, "0123456789ABCDEF")
                                                                      + emptySlots(1028, 1535));
        QTest::newRow("TK71 2.1, all empty") << "TK71 2.1" << 1 << QString() << writeFrames(3, 1, emptySlots(4, 495));
    }

    void framesOfOneController()
    {
        QFETCH(QString, type);
        QFETCH(int, status);
        QFETCH(QString, mediaId);
        QFETCH(QStringList, expected);
        WriteRun w;
        w.device("1", type);
        if (!mediaId.isEmpty())
            w.lists.grant("1", status, {mediaId});
        QVERIFY(w.run());
        QCOMPARE(w.net.frames(), expected);
        w.checkMemoryIsTheImage(0);
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    void demoControllersEndAsTheirImages()
    {
        WriteRun w;
        DemoOptions options;
        options.persons = 200;
        DemoData::fill(w.db.db(), options);
        int slot = 0;
        for (const QString &row : w.db.rows("SELECT IDKontrolera, Naziv, Tip, ComPort FROM tblDorvKontroleri")) {
            const QStringList f = row.split('|');
            w.table.Put(slot++, std::make_unique<TDevice>(f[0], f[1], f[2], "", LoopbackHost, f[3].mid(3).toInt()));
        }
        w.table.Count = slot;
        MessageBoxes::setNextAnswer(false);
        whenModalShown(
            [&](QWidget *dialog) {
                QTRY_VERIFY(w.window.currentDevice() > 0);
                dialog->grab().save(QDir::temp().filePath("dorvalen-writeprogress.png"));
            },
            "frmWriteProgress");
        QVERIFY(w.run());
        for (int s = 0; s < 3; ++s)
            w.checkMemoryIsTheImage(s);
        // The TK96 has no table: nothing went to it.
        QVERIFY(w.net.frames().filter(" Do71 4 4 ").isEmpty());
        // The gate's list is longer than its table, and the operator was told before the
        // write, with the list of persons left out on offer.
        const QStringList questions = texts(MessageBoxes::takeShown(), MessageBoxes::Kind::Question);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].startsWith("Kontroler 1 (Kapija): "), qPrintable(questions[0]));
        QVERIFY(questions[0].endsWith(LeftOutNotice::OfferText));
        // The summary names them too, each with its holder.
        QCOMPARE(w.summaryHeading, QString("Upis u kontrolere je završen."));
        QVERIFY2(w.summary.contains("Media ID-jevi koji nisu stali u memoriju kontrolera:\nKontroler 1 - Kapija ("),
                 qPrintable(w.summary));
        const QStringList leftOut = w.summary.split('\n').filter(QRegularExpression("^  [0-9A-F]{16}  "));
        QVERIFY(!leftOut.isEmpty());
        QVERIFY2(leftOut.filter("(nepoznat)").isEmpty(), qPrintable(leftOut.join('\n')));
        QCOMPARE(diagnostics.filter("!!! Pokrecem upis u sledeci uredjaj").size(), 3);
        // Its first table is full: the first answer is for address 4, the table's first word.
        const QStringList bars = diagnostics.filter(QRegularExpression("^ProgressBar1"));
        QVERIFY(!bars.isEmpty());
        QCOMPARE(bars.first(), QString("ProgressBar1.Max = 495, ProgressBar1.Position = 4, Addr = 4"));
        // The run is on the audit trail, once.
        const QStringList records = w.db.rows("SELECT Akcija, Posle FROM tblDorvDnevnikIzmena");
        QCOMPARE(records.size(), 1);
        QVERIFY2(records[0].startsWith("Upis u kontrolere|Kontroleri=") && records[0].endsWith("; Ishod=upisano"),
                 qPrintable(records[0]));
    }

    // A run that gets no further ends with its message after eleven checks; nothing it
    // queued goes out later, and the listener listens again.
    void stalledRunEnds_data()
    {
        QTest::addColumn<bool>("neverAnswers");
        QTest::newRow("no answer at all") << true;
        QTest::newRow("answers stop") << false;
    }

    void stalledRunEnds()
    {
        QFETCH(bool, neverAnswers);
        SimOptions options;
        // Answers that come long after the run has given up on them, or none after 100.
        options.latencyMs = neverAnswers ? 600000 : 0;
        options.stopAfter = neverAnswers ? 0 : 100;
        WriteRun w(options);
        w.device("1", "TK71");
        w.device("2", "TK71");
        w.window.setIntervals(1, 20);
        QVERIFY(w.run());
        // The stall's text, then the controller that stopped answering.
        QCOMPARE(texts(MessageBoxes::takeShown(), MessageBoxes::Kind::Error),
                 QStringList{"Prekid komunikacije.\nKontroler 1 - Kontroler 1 ne odgovara."});
        QCOMPARE(w.summaryHeading, QString("Upis u kontrolere je prekinut: Prekid komunikacije."));
        const QStringList summary = w.summary.split('\n');
        QCOMPARE(summary.size(), 4);
        QCOMPARE(summary.mid(0, 2), QStringList({"Upisani kontroleri (0):", "Nisu upisani (2):"}));
        QVERIFY2(summary[2].startsWith("  1 - Kontroler 1: ne odgovara (potvrđeno "), qPrintable(summary[2]));
        QCOMPARE(summary[3], QString("  2 - Kontroler 2: nije započet"));
        QVERIFY(w.net.link->Listener().isListening());
        if (neverAnswers)
            QCOMPARE(diagnostics.filter(QRegularExpression("^Check: ")).size(), 11);
        // Nothing it had queued goes out later.
        const qsizetype sent = w.net.frames().size();
        QTest::qWait(200);
        QCOMPARE(w.net.frames().size(), sent);
        // The second controller was never started.
        QVERIFY(w.net.frames().filter(" Do71 3 2 ").isEmpty());
        QCOMPARE(w.db.rows("SELECT Kljuc, Posle FROM tblDorvDnevnikIzmena"),
                 QStringList{"1, 2|Kontroleri=1, 2; Slotova=0; Ishod=prekinuto; upisani: "});
    }

    void answersAfterClosingAreNotTaken()
    {
        WriteRun w;
        w.device("1", "TK71");
        QVERIFY(w.run());
        const quint16 before = w.table.Device(0)->CtrlImage[3];
        w.net.link->Engine().takeAnswer(QHostAddress::LocalHost, {"WE 3 3 4660", {"WE", "3", "3", "4660"}, true});
        QCOMPARE(w.table.Device(0)->CtrlImage[3], before);
        QCOMPARE(before, quint16(0xFFFF));
    }

    void theOperatorCannotCloseIt()
    {
        WriteRun w;
        w.device("1", "TK71");
        w.window.setIntervals(3600000, 3600000);
        bool stayed = false;
        whenModalShown(
            [&](QWidget *dialog) {
                QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
                // What Alt+F4 asks of the window, and Escape.
                QVERIFY(!dialog->close());
                QTest::keyClick(dialog, Qt::Key_Escape);
                stayed = dialog->isVisible();
                w.window.setIntervals(1, 100);
                w.window.TimerWriteTimer();
            },
            "frmWriteProgress");
        QVERIFY(w.run());
        QVERIFY(stayed);
        QCOMPARE(w.window.result(), int(QDialog::Accepted));
    }

    void aStopCommandDoesNotHoldTheRun()
    {
        WriteRun w;
        w.device("1", "TK71 2.1");
        w.net.link->StopCommand();
        QVERIFY(w.run());
        QCOMPARE(w.net.frames().size(), 123);
    }

    // Runs that cannot start: nothing is queued and the window closes with its message.
    void runsThatCannotStart_data()
    {
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("message");
        QTest::newRow("server unreachable") << true << CommandLink::CommErrorText;
        QTest::newRow("database unreadable") << false << DBImagesReadErrorText + " Upis u kontrolere nije izvršen.";
    }

    void runsThatCannotStart()
    {
        QFETCH(bool, serverDown);
        QFETCH(QString, message);
        WriteRun w;
        w.device("1", "TK71");
        if (serverDown)
            w.net.sim->setRefusing(true);
        else
            w.db.exec("DROP TABLE tblDorvOsobe_Zone");
        QVERIFY(w.run());
        QCOMPARE(texts(MessageBoxes::takeShown(), MessageBoxes::Kind::Error), QStringList{message});
        QCOMPARE(w.net.link->Link().Count(), 0);
        QTest::qWait(50);
        QVERIFY(w.net.frames().isEmpty());
    }

    void aControllerWithoutNumberIsPassedOver()
    {
        WriteRun w;
        w.device("X1", "TK71");
        w.device("2", "TK71 2.1");
        QVERIFY(w.run());
        const QStringList warnings = texts(MessageBoxes::takeShown(), MessageBoxes::Kind::Warning);
        QCOMPARE(warnings, QStringList{"Kontroler X1 (Kontroler X1): ID kontrolera nije ceo broj i kontroler neće biti upisan."});
        QCOMPARE(w.bar("ProgressBar2")->maximum(), 495);
        QCOMPARE(w.net.frames(), writeFrames(3, 2, emptySlots(4, 495)));
    }

    // A complete run ends with its summary instead of closing silently.
    void aCompleteRunEndsWithItsSummary()
    {
        WriteRun w;
        w.device("1", "TK71 2.1");
        w.device("X1", "TK71");
        w.device("3", "TK96");
        QVERIFY(w.run());
        MessageBoxes::takeShown();
        QCOMPARE(w.summaries, 1);
        QCOMPARE(w.summaryHeading, QString("Upis u kontrolere je završen."));
        QCOMPARE(w.summary, QString("Upisani kontroleri (1):\n  1 - Kontroler 1\n"
                                    "Nisu upisani (1):\n  X1 - Kontroler X1: ID kontrolera nije ceo broj"));
    }

    // "Prekini" in the middle of the second controller: nothing more is sent, the first
    // controller holds its image, the third is untouched, and the summary says so.
    void stopInTheMiddleOfTheSecondController()
    {
        SimOptions options;
        options.frameTimeMs = 1;
        WriteRun w(options);
        const QString a = "1111111111111111", b = "2222222222222222", c = "3333333333333333";
        w.device("1", "TK71 2.1");
        w.device("2", "TK71");
        w.device("3", "TK71 2.1");
        w.lists.grant("1", 1, {a});
        w.lists.grant("2", 1, {b});
        w.lists.grant("3", 1, {c});
        whenModalShown(
            [&](QWidget *dialog) {
                // Well into the second controller's own bar.
                QTRY_VERIFY_WITH_TIMEOUT(w.window.findChild<QLabel *>("lblDevice")->text() == "Kontroler 2"
                                             && w.bar("ProgressBar1")->value() > 40,
                                         30000);
                child<QPushButton>(dialog, "btnStop")->click();
            },
            "frmWriteProgress");
        QVERIFY(w.run());
        QVERIFY(MessageBoxes::takeShown().isEmpty());
        QCOMPARE(w.summaryHeading, QString("Upis u kontrolere je prekinut na zahtev operatera."));
        const QStringList summary = w.summary.split('\n');
        QCOMPARE(summary.size(), 5);
        QCOMPARE(summary.mid(0, 3), QStringList({"Upisani kontroleri (1):", "  1 - Kontroler 1", "Nisu upisani (2):"}));
        const QRegularExpression stopped("^  2 - Kontroler 2: prekinut: kontroler je potvrdio (\\d+) od 255 reči$");
        const QRegularExpressionMatch m = stopped.match(summary[3]);
        QVERIFY2(m.hasMatch(), qPrintable(summary[3]));
        QCOMPARE(summary[4], QString("  3 - Kontroler 3: nije započet"));
        // The simulator's memory tells the same: the first written, the third untouched,
        // the second holds at least the words it confirmed (its first slot among them).
        w.checkMemoryIsTheImage(0);
        const TDevice &second = *w.table.Device(1);
        QVERIFY(m.captured(1).toInt() >= 4);
        for (int word = 0; word < 4; ++word)
            QCOMPARE(w.net.sim->memoryWord(3, 2, second.ControllerAddress(second.TableBegin() + word)),
                     second.DBImage[size_t(second.TableBegin() + word)]);
        const TDevice &third = *w.table.Device(2);
        QCOMPARE(w.net.sim->memoryWord(3, 3, third.ControllerAddress(third.TableBegin())), quint16(0xFFFF));
        QVERIFY(w.net.frames().filter(" Do71 3 3 ").isEmpty());
        // What each controller confirmed is on record, as its memory holds it: every word
        // written to the first, the second's as far as it answered, none of the third's.
        QMap<QString, int> recorded;
        for (const QString &row : w.db.rows("SELECT IDKontrolera, Indeks, Rec FROM tblDorvPotvrdjenaSlika")) {
            const QStringList f = row.split('|');
            const TDevice &d = *w.table.Device(f[0].toInt() - 1);
            QCOMPARE(int(w.net.sim->memoryWord(3, f[0].toInt(), d.ControllerAddress(f[1].toInt()))), f[2].toInt());
            ++recorded[f[0]];
        }
        const TDevice &first = *w.table.Device(0);
        int writtenToFirst = 0;
        for (int i = first.TableBegin(); i < first.TableEnd(); ++i)
            writtenToFirst += i % 4 == 3 || FormatSlot(first.DBImage, i / 4) != "FFFFFFFFFFFFFFFF";
        QCOMPARE(recorded.value("1"), writtenToFirst);
        QCOMPARE(recorded.value("2"), m.captured(1).toInt());
        QVERIFY(!recorded.contains("3"));
        // Nothing more goes out.
        const qsizetype sent = w.net.frames().size();
        QTest::qWait(200);
        QCOMPARE(w.net.frames().size(), sent);
    }

    // The window stands in the middle of the window that opens it.
    void centredOverItsParent()
    {
        QWidget main;
        main.setGeometry(200, 150, 900, 700);
        main.show();
        TempDatabase db;
        TdmGZ gz;
        gz.connectTo(ConnectionString::forSqliteFile(db.fileName()));
        TDeviceTable table;
        table.Put(0, std::make_unique<TDevice>("1", "Kapija", "TK71", "", LoopbackHost, 3));
        table.Count = 1;
        TfrmWriteProgress window(table, *gz.connMain, &main);
        SimulatedLink net;
        QPoint centre, expected;
        QString summaryName;
        whenModalShown([&](QWidget *dialog) {
            centre = dialog->frameGeometry().center();
            expected = main.frameGeometry().center();
        }, "frmWriteProgress");
        // The summary follows the run.
        whenModalShown([&](QWidget *dialog) {
            summaryName = dialog->objectName();
            dialog->grab().save(QDir::temp().filePath("dorvalen-writesummary.png"));
            child<QPushButton>(dialog, "btnClose")->click();
        }, "frmWriteSummary", 10000);
        window.Execute(*net.link);
        QVERIFY2((centre - expected).manhattanLength() <= 4,
                 qPrintable(QString("%1,%2 against %3,%4").arg(centre.x()).arg(centre.y()).arg(expected.x()).arg(expected.y())));
        QCOMPARE(summaryName, QString("frmWriteSummary"));
    }
};

QTEST_MAIN(TestWriteProgress)
#include "tst_writeprogress.moc"
