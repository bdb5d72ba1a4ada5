#include "tests/tools/ReaderFixture.h"

#include "link/devices/TDevice.h"
#include "link/sync/ControllerEngine.h"
#include "link/transport/CommandLink.h"
#include "link/transport/Komunikacija.h"
#include "tools/SlotTableModel.h"
#include "tools/uUredjaji_citanje.h"
#include "widgets/MessageBoxes.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

using Col = SlotTableModel::Column;
using Shown = QList<MessageBoxes::Shown>;

namespace {

const CatalogueController Tk71{QStringLiteral("12"), QStringLiteral("Ulaz"), QStringLiteral("TK71"), 3};
const CatalogueController Tk21{QStringLiteral("7"), QStringLiteral("Kapija"), QStringLiteral("TK71 2.1"), 4};
const CatalogueController Tk96{QStringLiteral("30"), QStringLiteral("Rampa"), QStringLiteral("TK96"), 6};

const QString Empty = QStringLiteral("FFFFFFFFFFFFFFFF");
const QString A = QStringLiteral("2222222222222222");
const QString B = QStringLiteral("3333333333333333");
const QString D = QStringLiteral("4444444444444444");

// Short, so that a silent controller is given up in a moment.
constexpr int TimeoutMs = 400;

void primeRow(ReaderFixture &f, const CatalogueController &c, int row, const QString &mediaId)
{
    f.prime(c, rowAddress(f.device(c.id), row), {mediaId});
}

// A summary's title, then its lines in any order: controllers on one computer are
// reported in the order of the device table.
QStringList summaryLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    const QString title = lines.takeFirst();
    lines.sort();
    return QStringList{title} + lines;
}

// Waits for the first message box and returns every one shown so far (none when the
// time ran out).
Shown waitForMessage(int timeoutMs = 30000)
{
    Shown shown;
    QElapsedTimer clock;
    clock.start();
    while (shown.isEmpty() && clock.elapsed() < timeoutMs) {
        QTest::qWait(20);
        shown += MessageBoxes::takeShown();
    }
    return shown;
}

} // namespace

// What the table reader tells the operator when a controller falls silent or a command
// over every controller ends, and that the operator can always go on.
class TestReaderFaults : public QObject
{
    Q_OBJECT

private slots:
    void init() { MessageBoxes::takeShown(); }

    // The simulator stops answering part-way: the reader names the controller once the
    // engine's time-out has passed without an answer, drops what was not sent, and gives
    // every control back.
    void silentControllerIsNamedAndTheControlsComeBack_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<int>("answeredFrames");
        QTest::newRow("read the table") << "btn1" << -1 << 100;
        QTest::newRow("read a row") << "Button2" << 5 << 1;
        QTest::newRow("write the checked rows") << "ButtonPisisve" << -1 << 100;
        QTest::newRow("erase a row") << "ButtonBrisiredizuredjaja" << 5 << 2;
    }

    void silentControllerIsNamedAndTheControlsComeBack()
    {
        QFETCH(QString, buttonName);
        QFETCH(int, selectedRow);
        QFETCH(int, answeredFrames);
        SimOptions options;
        options.stopAfter = answeredFrames;
        ReaderFixture f({Tk71, Tk21}, options);
        f.window().link()->Engine().setAnswerTimeout(TimeoutMs);
        f.withReader([&](TfrmUredjaji_citanje &reader) {
            selectDevice(reader, Tk21.id);
            if (selectedRow >= 0)
                selectRow(reader, selectedRow);
            if (buttonName == "ButtonBrisiredizuredjaja")
                MessageBoxes::setNextAnswer(true);
            QTest::mouseClick(button(reader, buttonName), Qt::LeftButton);
            if (buttonName == "ButtonBrisiredizuredjaja")
                QCOMPARE(MessageBoxes::takeShown().size(), 1); // the question, answered Yes
            const Shown shown = waitForMessage();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, MessageBoxes::Kind::Error);
            QCOMPARE(shown[0].text, QStringLiteral("Kontroler 7 - Kapija nije odgovorio u roku od 0,4 s; "
                                                   "čitanje/pisanje je prekinuto. Proverite da li je kontroler "
                                                   "uključen i povezan."));
            QCOMPARE(enabledControls(reader), idleControls());
            // Nothing more goes to the silent controller.
            QCOMPARE(f.window().link()->Link().Count(), 0);
            // The operator goes on: another controller can be chosen.
            selectDevice(reader, Tk71.id);
            QCOMPARE(rows(reader)->rowCount(), 252);
        });
        QVERIFY(MessageBoxes::takeShown().isEmpty());
    }

    // "Očitaj sve iz svih kontrolera" reads every controller of the table on the engine
    // and tells the operator, controller by controller, what it found.
    void readAllControllers()
    {
        ReaderFixture f({Tk71, Tk21, Tk96});
        f.grant(Tk21.id, 1, {A});
        primeRow(f, Tk21, 0, A);
        primeRow(f, Tk71, 1, B);
        f.withReader([&](TfrmUredjaji_citanje &reader) {
            selectDevice(reader, Tk21.id);
            QTest::mouseClick(button(reader, "btn2"), Qt::LeftButton);
            QVERIFY(!button(reader, "Button7")->isEnabled());
            const Shown shown = waitForMessage(60000);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, MessageBoxes::Kind::Information);
            QCOMPARE(summaryLines(shown[0].text),
                     QStringList({"Očitavanje iz svih kontrolera:", "12 - Ulaz: razlikuje se od baze u 1 redova",
                                  "30 - Rampa: tip bez memorijske tabele, preskočen", "7 - Kapija: slaže se sa bazom"}));
            QCOMPARE(enabledControls(reader), idleControls());
            // The shown controller's rows follow, and so do the other's.
            QCOMPARE(cell(reader, 0, Col::Kontroler), A);
            QCOMPARE(cell(reader, 0, Col::Status), QStringLiteral("OK"));
            selectDevice(reader, Tk71.id);
            QCOMPARE(cell(reader, 1, Col::Kontroler), B);
            QCOMPARE(cell(reader, 1, Col::Status), QStringLiteral("T<>DB"));
            QVERIFY(checked(reader, 1));
        });
    }

    // "Piši čekirane u sve kontrolere": the checked rows of the controller shown, every
    // row of one never read; the simulator's memory holds exactly that.
    void writeCheckedToAllControllers()
    {
        ReaderFixture f({Tk71, Tk21});
        f.grant(Tk21.id, 1, {A, D});
        f.grant(Tk71.id, 1, {B});
        primeRow(f, Tk21, 1, B);
        f.withReader([&](TfrmUredjaji_citanje &reader) {
            selectDevice(reader, Tk21.id);
            QTest::mouseClick(button(reader, "Button9"), Qt::LeftButton);
            QAbstractItemModel *model = rows(reader);
            model->setData(model->index(0, Col::Upis), Qt::Checked, Qt::CheckStateRole);
            QTest::mouseClick(button(reader, "Buttonpisisveusve"), Qt::LeftButton);
            const Shown shown = waitForMessage(60000);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, MessageBoxes::Kind::Information);
            QCOMPARE(summaryLines(shown[0].text),
                     QStringList({"Upis čekiranih redova u sve kontrolere:", "12 - Ulaz: upisano redova: 252",
                                  "7 - Kapija: upisano redova: 1"}));
            QCOMPARE(enabledControls(reader), idleControls());
        });
        // The database's order is by media ID: A, D on the gate, B on the entrance.
        QCOMPARE(simulatedSlot(f, Tk21, 0), A);
        QCOMPARE(simulatedSlot(f, Tk21, 1), B); // not checked: left as it was
        QCOMPARE(simulatedSlot(f, Tk71, 0), B);
        QCOMPARE(simulatedSlot(f, Tk71, 1), Empty);
        // Every word written is recorded as confirmed, as the controller holds it.
        const QStringList recorded = f.db().rows("SELECT IDKontrolera, Indeks, Rec FROM tblDorvPotvrdjenaSlika");
        QCOMPARE(recorded.size(), (252 + 1) * TDevice::WordsPerSlot);
        for (const QString &row : recorded) {
            const QStringList field = row.split(u'|');
            const CatalogueController &c = field[0] == Tk21.id ? Tk21 : Tk71;
            const TDevice &d = f.device(c.id);
            QCOMPARE(int(f.sim().memoryWord(c.port, c.id.toInt(), d.ControllerAddress(field[1].toInt()))),
                     field[2].toInt());
        }
    }

    // "Prekini" during a command over every controller: it ends after the frames in
    // flight, the summary says so, and every control comes back.
    void stopACommandOverEveryController()
    {
        SimOptions options;
        options.frameTimeMs = 2;
        ReaderFixture f({Tk71, Tk21}, options);
        f.withReader([&](TfrmUredjaji_citanje &reader) {
            QTest::mouseClick(button(reader, "btn2"), Qt::LeftButton);
            QVERIFY(button(reader, "btn3")->isEnabled());
            QTest::mouseClick(button(reader, "btn3"), Qt::LeftButton);
            const Shown shown = waitForMessage(60000);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, MessageBoxes::Kind::Warning);
            QCOMPARE(summaryLines(shown[0].text),
                     QStringList({"Očitavanje iz svih kontrolera:", "12 - Ulaz: prekinut", "7 - Kapija: prekinut"}));
            QCOMPARE(enabledControls(reader), idleControls());
        });
        QVERIFY(f.sim().framesExecuted() < 252 + 123 * 4);
    }
};

QTEST_MAIN(TestReaderFaults)
#include "tst_readerfaults.moc"
