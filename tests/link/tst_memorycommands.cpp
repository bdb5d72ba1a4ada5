/*
 * Drives each memory command against the simulated communication server and checks the exact
 * frames that arrive. Each test builds a Bench and calls a command with the command link, the
 * device table, a port and a slot. It then reads the returned MemoryCommandResult (connected,
 * error, framesQueued) and waits for b.frames() to hold what was sent. Batch sizes, simulator
 * memory words, log lines and error signals are checked where a case needs them. The cases cover
 * whole-table and single-row reads, writes of marked slots from either image, status, a type
 * without a table, a non-numeric ID, a refusing server and an empty slot.
 */
#include "LinkFixtures.h"
#include "LoopbackLink.h"

#include "link/transport/CommandLink.h"
#include "link/devices/DeviceTable.h"
#include "link/sync/MemoryCommands.h"
#include "sim/Link71Simulator.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString Host = QStringLiteral("127.0.0.1");

// The simulated communication server and the command link to it, both on ephemeral
// loopback ports, with a device table: slot 0 a "TK71" (ID 12), slot 1 a "TK71 2.1"
// (ID 7), slot 2 a "TK96" (ID 30), slot 3 a device whose ID is no number.
struct Bench : LoopbackLink
{
    Bench()
    {
        table.Put(0, std::make_unique<TDevice>("12", "Ulaz", "TK71", "", Host, 3));
        table.Put(1, std::make_unique<TDevice>("7", "Kapija", "TK71 2.1", "", Host, 4));
        table.Put(2, std::make_unique<TDevice>("30", "Rampa", "TK96", "", Host, 5));
        table.Put(3, std::make_unique<TDevice>("A1", "Pogresan", "TK71", "", Host, 6));
    }

    TDeviceTable table;
};

// Builds read frames for every address from from to to inclusive, so readFrames(3, 12, 0, 495)
// gives 496 frames.
QStringList readFrames(int port, int controller, int from, int to)
{
    QStringList out;
    for (int a = from; a <= to; ++a)
        out.append(FrameRE(port, controller, a));
    return out;
}

} // namespace

// The memory commands as frames that reach the simulated server.
class TestMemoryCommands : public QObject
{
    Q_OBJECT

private slots:
    void readWholeTableGoesOutInFullBatches_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("batchSizes");
        // The TK71 read covers addresses 0 to 495 and 1024 to 1535. That is 496 + 512 = 1008
        // frames: 16 full batches of 60 and a last one of 48.
        QList<int> tk71(16, 60);
        tk71.append(48);
        QTest::newRow("TK71: both banks") << 0 << readFrames(3, 12, 0, 495) + readFrames(3, 12, 1024, 1535) << tk71;
        // The TK71 2.1 read starts at address 4. Addresses 4 to 495 make 492 frames: 8 batches of
        // 60 and a last one of 12.
        QList<int> tk21(8, 60);
        tk21.append(12);
        QTest::newRow("TK71 2.1: from index 4") << 1 << readFrames(3, 7, 4, 495) << tk21;
    }

    void readWholeTableGoesOutInFullBatches()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, batchSizes);
        Bench b;
        const MemoryCommandResult result = ReadEEPROM(*b.link, b.table, 3, slot);
        QVERIFY(result.connected);
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.framesQueued, expected.size());
        QTRY_COMPARE_WITH_TIMEOUT(int(b.frames().size()), int(expected.size()), 60000);
        QCOMPARE(b.frames(), expected);
        // Held back while queueing: no batch went out short before the last.
        QList<int> sizes;
        // Each batch the simulator received is sized by its count of BMEnd markers, one per frame.
        for (const QByteArray &batch : b.sim->batches())
            sizes.append(int(batch.count("BMEnd")));
        QCOMPARE(sizes, batchSizes);
    }

    void readOneRow_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        // Each row is four consecutive addresses. For TK71 2.1, row r starts at 4 + 4r, so row 122
        // gives 492 to 495. For TK71, rows 0 to 123 start at 4r and rows from 124 start at 1024 +
        // 4(r - 124), so row 251 gives 1532 to 1535.
        QTest::newRow("TK71 2.1 row 0") << 1 << 0 << readFrames(9, 7, 4, 7);
        QTest::newRow("TK71 2.1 last row") << 1 << 122 << readFrames(9, 7, 492, 495);
        QTest::newRow("TK71 last row of bank 1") << 0 << 123 << readFrames(9, 12, 492, 495);
        QTest::newRow("TK71 first row of bank 2") << 0 << 124 << readFrames(9, 12, 1024, 1027);
        QTest::newRow("TK71 last row") << 0 << 251 << readFrames(9, 12, 1532, 1535);
    }

    void readOneRow()
    {
        QFETCH(int, slot);
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        Bench b;
        // One row queues four frames, and the frames carry the port 9 given here.
        QCOMPARE(ReadEEPROM_jedan(*b.link, b.table, 9, slot, quint8(row)).framesQueued, 4);
        QTRY_COMPARE_WITH_TIMEOUT(int(b.frames().size()), 4, 10000);
        QCOMPARE(b.frames(), expected);
    }

    void writeMarkedSlotsFromEitherImage_data()
    {
        QTest::addColumn<bool>("fromDatabase");
        QTest::newRow("WriteDBEEPROM") << true;
        QTest::newRow("WriteEEPROM") << false;
    }

    void writeMarkedSlotsFromEitherImage()
    {
        QFETCH(bool, fromDatabase);
        Bench b;
        TDevice &d = *b.table.Device(0);
        // Rows 1 and 130 are marked and hold different values in the two images. Row 2 is set only
        // in the controller image and left unmarked, so it must not be written.
        QVERIFY(SetDBSlot(b.table, 0, 1, "0102030405060708"));
        QVERIFY(SetDBSlot(b.table, 0, 130, "1112131415161718"));
        QVERIFY(SetCtrlSlot(b.table, 0, 1, "2122232425262728"));
        QVERIFY(SetCtrlSlot(b.table, 0, 130, "3132333435363738"));
        QVERIFY(SetCtrlSlot(b.table, 0, 2, "4142434445464748"));
        d.WriteFlags[1] = 1;
        d.WriteFlags[130] = 1;
        d.WriteFlags[3] = 2; // only 1 marks a slot

        const MemoryCommandResult result =
            fromDatabase ? WriteDBEEPROM(*b.link, b.table, 3, 0) : WriteEEPROM(*b.link, b.table, 3, 0);
        QCOMPARE(result.framesQueued, 8);
        QTRY_COMPARE_WITH_TIMEOUT(int(b.frames().size()), 8, 10000);
        const TImage &image = fromDatabase ? d.DBImage : d.CtrlImage;
        QStringList expected;
        // Image indexes run four per row, so row 1 is 4 to 7 and row 130 is 520 to 523. This gives
        // 8 frames. ControllerAddress puts index 520 at 1048, the seventh row of the bank that
        // starts at 1024.
        for (int i : {4, 5, 6, 7, 520, 521, 522, 523})
            expected.append(FrameWE(3, 12, d.ControllerAddress(i), image[size_t(i)]));
        QCOMPARE(b.frames(), expected);
        // Afterwards the simulator's memory holds the written words at those controller addresses.
        QCOMPARE(b.sim->memoryWord(3, 12, 4), image[4]);
        QCOMPARE(b.sim->memoryWord(3, 12, 1048), image[520]);
        QCOMPARE(b.sim->memoryWord(3, 12, 1051), image[523]);
    }

    void writeWithNoMarkedSlotConnectsAndSendsNothing()
    {
        // A plain loopback server shows the connection the preparation makes.
        AnswerSink server;
        CommandLinkPorts ports;
        ports.server = server.port();
        ports.listener = 0;
        ports.listenAddress = QHostAddress::LocalHost;
        CommandLink link(ports);
        link.SetSleepTime(10);
        TDeviceTable table;
        table.Put(0, std::make_unique<TDevice>("12", "Ulaz", "TK71", "", Host, 3));
        const MemoryCommandResult result = WriteDBEEPROM(link, table, 3, 0);
        QVERIFY(result.connected);
        QCOMPARE(result.framesQueued, 0);
        // The server gets one empty text when the link connects. The 200 ms wait shows that no
        // frame follows it.
        QTRY_COMPARE_WITH_TIMEOUT(server.texts.size(), 1, 10000);
        QTest::qWait(200);
        QCOMPARE(server.texts, QStringList{QString()});
    }

    void eraseOneRowWritesAndLogsEveryWord()
    {
        Bench b;
        QSignalSpy log(b.link.get(), &CommandLink::logLine);
        TDevice &d = *b.table.Device(0);
        // Row 124 is the first row of the second bank, so its four words go to addresses 1024 to
        // 1027, each with the value 65535.
        QVERIFY(SetCtrlSlot(b.table, 0, 124, "FFFFFFFFFFFFFFFF"));
        d.WriteFlags[124] = 1;
        QCOMPARE(WriteEEPROM_jedan(*b.link, b.table, 3, 0, 124).framesQueued, 4);
        QTRY_COMPARE_WITH_TIMEOUT(int(b.frames().size()), 4, 10000);
        QCOMPARE(b.frames(), QStringList({FrameWE(3, 12, 1024, 65535), FrameWE(3, 12, 1025, 65535),
                                          FrameWE(3, 12, 1026, 65535), FrameWE(3, 12, 1027, 65535)}));
        QStringList wordLines;
        // Lines starting with Serveru or Link71 are skipped. What remains is one line per written
        // word, giving its value in hex and then in decimal.
        for (const QList<QVariant> &line : log) {
            if (!line.at(0).toString().startsWith(u"Serveru") && !line.at(0).toString().startsWith(u"Link71"))
                wordLines.append(line.at(0).toString());
        }
        QCOMPARE(wordLines, QStringList(4, "FFFF 65535"));
    }

    void oneRowOfAnUnmarkedSlotOrBeyondTheTableSendsNothing()
    {
        Bench b;
        TDevice &d = *b.table.Device(1);
        // With flag 1 cleared, row 0 of the TK71 2.1 sends nothing. Flag 124 is then set, so that
        // only the table limit stops row 123.
        d.WriteFlags[1] = 0;
        QCOMPARE(WriteEEPROM_jedan(*b.link, b.table, 3, 1, 0).framesQueued, 0);
        // Row 123 of a "TK71 2.1" would lie past its table and past the image.
        d.WriteFlags[124] = 1;
        QCOMPARE(WriteEEPROM_jedan(*b.link, b.table, 3, 1, 123).framesQueued, 0);
        // Row 255 lies past the table, and both the write and the read of it queue nothing.
        QCOMPARE(WriteEEPROM_jedan(*b.link, b.table, 3, 1, 255).framesQueued, 0);
        QCOMPARE(ReadEEPROM_jedan(*b.link, b.table, 3, 1, 255).framesQueued, 0);
        QTest::qWait(200);
        QVERIFY(b.sim->batches().isEmpty());
    }

    void statusGoesToTheComputerOfSlotNumberMinusOne()
    {
        Bench b;
        // Slot 1's computer cannot be reached; slot 0's is the simulator.
        b.table.Device(1)->CompName = QString();
        QSignalSpy message(b.link.get(), &CommandLink::commErrorMessage);
        // Number 1 connects through slot 0's computer, even though slot 1's computer name was just
        // cleared.
        const MemoryCommandResult result = ReadStatus(*b.link, b.table, 3, 1);
        QVERIFY(result.connected);
        QTRY_COMPARE_WITH_TIMEOUT(int(b.frames().size()), 1, 10000);
        // The number passed, not the device's ID (12).
        QCOMPARE(b.frames(), QStringList{"BrMk 1 0000000 Do71 3 1 ST BMEnd"});
        QCOMPARE(message.count(), 0);

        // Number 2 would use slot 1's computer, which is now empty, so there is no connection and
        // one commErrorMessage.
        QVERIFY(!ReadStatus(*b.link, b.table, 3, 2).connected);
        QCOMPARE(message.count(), 1);
        // Number 0 gives no connection and returns an error text.
        const MemoryCommandResult none = ReadStatus(*b.link, b.table, 3, 0);
        QVERIFY(!none.connected);
        QVERIFY(!none.error.isEmpty());
    }

    void typeWithoutTableConnectsAndSendsNothing()
    {
        Bench b;
        // Every flag of the TK96 is set so that the writes would have rows to send. Even so, each
        // of the five commands connects, reports no error and queues nothing.
        b.table.Device(2)->WriteFlags.fill(1);
        for (const MemoryCommandResult &r :
             {ReadEEPROM(*b.link, b.table, 5, 2), ReadEEPROM_jedan(*b.link, b.table, 5, 2, 0),
              WriteDBEEPROM(*b.link, b.table, 5, 2), WriteEEPROM(*b.link, b.table, 5, 2),
              WriteEEPROM_jedan(*b.link, b.table, 5, 2, 0)}) {
            QVERIFY(r.connected);
            QVERIFY(r.error.isEmpty());
            QCOMPARE(r.framesQueued, 0);
        }
        QTest::qWait(200);
        QVERIFY(b.sim->batches().isEmpty());
    }

    void badControllerIdQueuesNothingAndLeavesTheSenderFree()
    {
        Bench b;
        // The ID A1 is not a number. The read still connects, but it queues nothing and names the
        // ID in its error.
        const MemoryCommandResult bad = ReadEEPROM(*b.link, b.table, 6, 3);
        QVERIFY(bad.connected);
        QCOMPARE(bad.framesQueued, 0);
        QVERIFY2(bad.error.contains("A1"), qPrintable(bad.error));
        // With row 0 marked, both writes also return an error text.
        b.table.Device(3)->WriteFlags[0] = 1;
        QVERIFY(!WriteEEPROM(*b.link, b.table, 6, 3).error.isEmpty());
        QVERIFY(!WriteEEPROM_jedan(*b.link, b.table, 6, 3, 0).error.isEmpty());
        // Nothing holds the sender back afterwards.
        QCOMPARE(ReadEEPROM_jedan(*b.link, b.table, 3, 0, 0).framesQueued, 4);
        QTRY_COMPARE_WITH_TIMEOUT(int(b.frames().size()), 4, 10000);
        QCOMPARE(b.frames(), readFrames(3, 12, 0, 3));
    }

    void unreachableServerOrEmptySlotQueuesNothing()
    {
        Bench b;
        // With the simulator refusing connections, the read fails to connect, queues nothing,
        // emits one commErrorMessage and leaves the link's queue empty.
        QVERIFY(b.sim->setRefusing(true));
        QSignalSpy message(b.link.get(), &CommandLink::commErrorMessage);
        const MemoryCommandResult refused = ReadEEPROM(*b.link, b.table, 3, 0);
        QVERIFY(!refused.connected);
        QCOMPARE(refused.framesQueued, 0);
        QCOMPARE(message.count(), 1);
        QCOMPARE(b.link->Link().Count(), 0);

        // Slot 100 holds no device, so the write reports no connection and an error text, but it
        // emits no further commErrorMessage.
        const MemoryCommandResult empty = WriteEEPROM(*b.link, b.table, 3, 100);
        QVERIFY(!empty.connected);
        QVERIFY(!empty.error.isEmpty());
        QCOMPARE(message.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMemoryCommands)
#include "tst_memorycommands.moc"
