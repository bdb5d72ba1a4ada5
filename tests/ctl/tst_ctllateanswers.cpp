#include "CtlFixtures.h"

#include "link/devices/TableComparison.h"

#include <QJsonArray>

namespace {

// Controllers 1 and 7 of a demo site of seven "TK71" open the same access points, so
// their tables, and the answers for them, are alike.
constexpr int First = 1;
constexpr int Second = 7;

const TDevice &deviceWithId(const TDeviceTable &table, int id)
{
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        if (table.Device(slot) && table.Device(slot)->ID == QString::number(id))
            return *table.Device(slot);
    }
    qFatal("no controller %d", id);
}

// The device as the simulator's memory holds it now.
TDevice asSimulated(const TDevice &d, const Link71Simulator &sim)
{
    TDevice copy = d;
    for (int i = d.TableBegin(); i < d.TableEnd(); ++i)
        copy.CtrlImage[size_t(i)] = sim.memoryWord(d.PortNum, d.ID.toInt(), d.ControllerAddress(i));
    return copy;
}

QList<int> counts(const TableComparison &c)
{
    return {c.match, c.differ, c.missingFromController, c.extraInController};
}

QList<int> jsonCounts(const QJsonObject &c)
{
    return {c.value("match").toInt(), c.value("differ").toInt(), c.value("missingFromController").toInt(),
            c.value("extraInController").toInt()};
}

} // namespace

// The communication server answers later than the time-out. Answers name no controller,
// so the late ones must never be taken for the next controller's: every line of the
// report is checked against what the simulated controllers hold.
class TestCtlLateAnswers : public QObject
{
    Q_OBJECT

private slots:
    void lateAnswersAreNeverCreditedToAnotherController_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<int>("stopAfter");
        QTest::newRow("status") << QStringList{"status"} << 2500 << 0;
        QTest::newRow("verify") << QStringList{"verify"} << 2500 << 0;
        QTest::newRow("write, server stops") << QStringList{"write"} << 3000 << 492;
        QTest::newRow("only differences") << QStringList{"write", "--only-differences"} << 2500 << 0;
    }

    void lateAnswersAreNeverCreditedToAnotherController()
    {
        QFETCH(QStringList, command);
        QFETCH(int, latencyMs);
        QFETCH(int, stopAfter);
        DemoOptions demo = CtlSite::demoOf(30);
        demo.controllers = 7;
        CtlSite site(demo);
        const auto images = site.images();
        const TDevice &first = deviceWithId(*images, First);
        const TDevice &second = deviceWithId(*images, Second);
        QCOMPARE(FormatSlot(first.DBImage, 0), FormatSlot(second.DBImage, 0));
        SimOptions options;
        options.latencyMs = latencyMs;
        options.stopAfter = stopAfter;
        Link71Simulator &sim = site.startSimulator(options);
        // The first controller holds its table; the second holds nothing, so its
        // controller's answers would make it look written.
        if (stopAfter == 0) {
            for (int i = first.TableBegin(); i < first.TableEnd(); ++i)
                sim.setMemoryWord(first.PortNum, First, first.ControllerAddress(i), first.DBImage[size_t(i)]);
        }

        const CtlResult run = site.run(command + QStringList{"--controller", QString::number(First), "--controller",
                                                             QString::number(Second), "--timeout", "2", "--json"},
                                       {}, 120000);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        const QJsonArray controllers = run.json().value("controllers").toArray();
        QCOMPARE(controllers.size(), 2);
        for (const QJsonValue &value : controllers) {
            const QJsonObject c = value.toObject();
            const int id = c.value("id").toString().toInt();
            const TDevice held = asSimulated(deviceWithId(*images, id), sim);
            const QString result = c.value("result").toString();
            QVERIFY2(c.value("answers").toInt() <= c.value("framesSent").toInt(), qPrintable(run.out));
            if (c.contains("status"))
                QCOMPARE(c.value("status").toString(), QStringLiteral("ST %1 %2").arg(held.PortNum).arg(id));
            if (command == QStringList{"verify"} && c.contains("slots"))
                QCOMPARE(jsonCounts(c.value("slots").toObject()), counts(CompareTables(held)));
            if (command.first() == u"write" && result == u"ok")
                QVERIFY2(CompareTables(held).clean(), qPrintable(run.out));
            // The second controller's memory was never filled by anybody: nothing may
            // say it matches.
            if (id == Second && command != QStringList{"status"})
                QVERIFY2(result != u"ok", qPrintable(run.out));
        }
    }
};

QTEST_GUILESS_MAIN(TestCtlLateAnswers)
#include "tst_ctllateanswers.moc"
