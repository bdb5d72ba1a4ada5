/*
 * Runs the control tool against a CtlSite, which holds a database and a Link71Simulator, and
 * checks the words that write and sync leave in simulated controller memory. The helpers read
 * simulator memory back, parse the frames that were sent, and line memory up against each
 * controller's DBImage. Together they let the tests assert several things: a sync writes only
 * slots whose lists changed, a revoked key is overwritten with all-ones words, a controller is
 * read whole when it was never confirmed or a spot check fails, and an interrupted write records
 * only words that were answered. Each test builds its own site, and most run a full write first so
 * the later sync has confirmed tables to compare against.
 */
#include "CtlFixtures.h"

#include "link/devices/ImageAlignment.h"
#include "link/devices/TableRules.h"
#include "sim/SimFrames.h"

#include <QJsonArray>

namespace {

SimOptions quickAnswers()
{
    // Every test starts its simulator with these options; the interrupted-write test copies them
    // and then adds stopAfter.
    SimOptions options;
    options.answersPerConnection = 16;
    return options;
}

QJsonObject jsonController(const QJsonObject &report, const QString &id)
{
    // Returns the first controller whose string "id" matches. When none does it returns an empty
    // object, so lookups on it yield false or 0 and the calling check fails on the value rather
    // than crashing.
    for (const QJsonValue &c : report.value("controllers").toArray()) {
        if (c.toObject().value("id").toString() == id)
            return c.toObject();
    }
    return {};
}

// The controllers with a table, by ID.
QList<const TDevice *> withTables(const TDeviceTable &table)
{
    QList<const TDevice *> out;
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        // Empty slots and controllers with Capacity 0 are skipped. The order follows slot order,
        // so first() below means the lowest slot that has a table.
        if (table.Device(slot) && table.Device(slot)->Capacity > 0)
            out.append(table.Device(slot));
    }
    return out;
}

bool holds(const TDevice &d, const QString &mediaId)
{
    for (int row = 0; row < d.Capacity; ++row) {
        // Compares the database text of each row from 0 to Capacity-1; the first match returns
        // true.
        if (DatabaseSlotText(d, row) == mediaId)
            return true;
    }
    return false;
}

// The "WE" frames among frames, as (address, value).
QList<QPair<int, int>> writes(const QStringList &frames)
{
    QList<QPair<int, int>> out;
    for (const QString &frame : frames) {
        // Frames that fail to parse, and every command other than Write, are dropped. Frame order
        // is kept, which the word-pattern check in addedPersonIsSentToItsControllersOnly depends
        // on.
        const std::optional<SimFrame> f = ParseFrame(frame.toLatin1());
        if (f && f->command == SimFrame::Command::Write)
            out.append({f->address, f->value});
    }
    return out;
}

// Every table word of the simulator is what the database says, lined up as the sync
// lines it up (a media ID where the controller holds it).
void expectSimulatorHolds(const CtlSite &site)
{
    // For each controller with a table, the simulator's words are copied into CtrlImage.
    // AlignDBImage then lines the database image up against them, and DifferingRows must come out
    // empty. A failure names the controller ID.
    const std::unique_ptr<TDeviceTable> images = site.images();
    for (const TDevice *d : withTables(*images)) {
        TDevice aligned = *d;
        for (int i = d->TableBegin(); i < d->TableEnd(); ++i)
            aligned.CtrlImage[size_t(i)] = site.sim->memoryWord(d->PortNum, d->ID.toInt(), d->ControllerAddress(i));
        AlignDBImage(aligned);
        QVERIFY2(DifferingRows(aligned).isEmpty(), qPrintable(d->ID));
    }
}

void expectVerifyClean(const CtlSite &site)
{
    // A clean verify means exit code 0 and zero differ, missing and extra counts for every
    // controller; the match count is not checked.
    const CtlResult verify = site.run({"verify", "--json"});
    QVERIFY2(verify.finished, qPrintable(verify.err));
    QVERIFY2(verify.exitCode == 0, qPrintable(verify.out + verify.err));
    for (const QJsonValue &c : verify.json().value("controllers").toArray()) {
        const QJsonObject counts = c.toObject().value("slots").toObject();
        QCOMPARE(counts.value("extraInController").toInt(), 0);
        QCOMPARE(counts.value("missingFromController").toInt(), 0);
        QCOMPARE(counts.value("differ").toInt(), 0);
    }
}

void addPersonToEveryZoneOf(CtlSite &site, const QString &zone, const QString &mediaId)
{
    // The new link row's ID is MAX(ID)+1, or 1 when the table is empty, so repeated calls on one
    // site do not collide there. The person and media inserts use fixed keys and can only run once
    // per site.
    site.database.exec("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime) VALUES ('N1', 'Novak', 'Nova')");
    site.database.exec(QStringLiteral("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) "
                                      "VALUES ('%1', 'N1', '2001-01-01 00:00:00')")
                           .arg(mediaId));
    site.database.exec(QStringLiteral("INSERT INTO tblDorvOsobe_Zone (ID, IDZaposlenog, IDZone, UkljucenIPinKod) "
                                      "VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM tblDorvOsobe_Zone), 'N1', '%1', 0)")
                           .arg(zone));
}

CtlResult runOk(const CtlSite &site, const QStringList &arguments)
{
    const CtlResult result = site.run(arguments);
    // A failed run is only logged, with its output; the caller's QCOMPARE on exitCode is what
    // fails the test.
    if (!result.finished || result.exitCode != 0)
        qWarning("%s\n%s", qPrintable(result.out), qPrintable(result.err));
    return result;
}

} // namespace

// The sync writes what changed since the controllers last confirmed their tables, and
// nothing else; write and sync leave every controller as verify finds it matching.
class TestCtlSync : public QObject
{
    Q_OBJECT

private slots:
    void writeThenVerifyAgreeAfterARevokedKey()
    {
        CtlSite site;
        Link71Simulator &sim = site.startSimulator(quickAnswers());
        QCOMPARE(runOk(site, {"write"}).exitCode, 0);
        // The key of someone on a controller's list is revoked; the full write again.
        const std::unique_ptr<TDeviceTable> before = site.images();
        const TDevice &d = *withTables(*before).first();
        // The revoked key is row 0 of the first controller that has a table, read from images
        // taken before the delete.
        const QString revoked = DatabaseSlotText(d, 0);
        site.database.exec(QStringLiteral("DELETE FROM Zaposleni_IDMemorija WHERE IDNo = '%1'").arg(revoked));
        QCOMPARE(runOk(site, {"write"}).exitCode, 0);
        expectVerifyClean(site);
        // No slot keeps the first twelve digits of the revoked key.
        for (int row = 0; row < d.Capacity; ++row) {
            QString held;
            // Each slot's first three words are formatted as four hex digits each, giving 12
            // characters to compare with the first 12 of the revoked key.
            for (int w = 0; w < 3; ++w)
                held += QString::asprintf("%04X", sim.memoryWord(d.PortNum, d.ID.toInt(), d.ControllerAddress(d.RowIndex(row) + w)));
            QVERIFY(held != revoked.left(12));
        }
    }

    void addedPersonIsSentToItsControllersOnly()
    {
        CtlSite site;
        Link71Simulator &sim = site.startSimulator(quickAnswers());
        QCOMPARE(runOk(site, {"write"}).exitCode, 0);
        expectVerifyClean(site);

        // Sorting first, the new ID shifts every row of the lists it joins.
        const QString mediaId = QStringLiteral("00000000000000A1");
        // The lowest zone ID from the view; the new person is linked to that one zone.
        const QString zone = site.database.scalar("SELECT MIN(IDZone) FROM viewDorvZoneKontrolera").toString();
        addPersonToEveryZoneOf(site, zone, mediaId);
        const std::unique_ptr<TDeviceTable> after = site.images();

        // The batch count before the sync, so that framesSince returns only the frames this sync
        // sent.
        const qsizetype firstBatch = sim.batches().size();
        const CtlResult sync = runOk(site, {"sync", "--json"});
        QCOMPARE(sync.exitCode, 0);
        const QList<QPair<int, int>> written = writes(framesSince(sim, int(firstBatch)));
        int receiving = 0;
        for (const TDevice *d : withTables(*after)) {
            const QJsonObject c = jsonController(sync.json(), d->ID);
            // A controller whose list gained the ID sends its spot checks plus one slot's words;
            // every other controller sends only its spot checks, and none is read whole. With 6
            // spot checks, for example, that is 6 + WordsPerSlot frames against 6.
            const int checks = int(SpotCheckIndexes(*d).size());
            QVERIFY2(!c.value("readWhole").toBool(), qPrintable(d->ID));
            if (holds(*d, mediaId)) {
                ++receiving;
                QCOMPARE(c.value("written").toObject().value("slots").toInt(), 1);
                QCOMPARE(c.value("framesSent").toInt(), checks + TDevice::WordsPerSlot);
            } else {
                QCOMPARE(c.value("written").toObject().value("slots").toInt(), 0);
                QCOMPARE(c.value("framesSent").toInt(), checks);
            }
        }
        QVERIFY(receiving > 0);
        // Every receiving controller gets exactly one slot, so the total count of write frames is
        // receiving × WordsPerSlot.
        QCOMPARE(written.size(), receiving * TDevice::WordsPerSlot);
        // "00000000000000A1" split into 16-bit groups gives 0000, 0000, 0000, 00A1, and each
        // written slot must repeat that pattern in frame order.
        const QList<int> words = {0x0000, 0x0000, 0x0000, 0x00A1};
        for (qsizetype i = 0; i < written.size(); ++i)
            QCOMPARE(written[i].second, words[i % TDevice::WordsPerSlot]);
        expectSimulatorHolds(site);
        expectVerifyClean(site);

        // Nothing changed: only the checks.
        const CtlResult again = runOk(site, {"sync", "--json"});
        QCOMPARE(again.exitCode, 0);
        for (const TDevice *d : withTables(*after)) {
            const QJsonObject c = jsonController(again.json(), d->ID);
            QCOMPARE(c.value("framesSent").toInt(), int(SpotCheckIndexes(*d).size()));
        }
    }

    void revokedKeyIsErasedWhole()
    {
        CtlSite site;
        Link71Simulator &sim = site.startSimulator(quickAnswers());
        QCOMPARE(runOk(site, {"write"}).exitCode, 0);
        const std::unique_ptr<TDeviceTable> before = site.images();
        const TDevice &d = *withTables(*before).first();
        // Row 1 is revoked here, so the erased slot is not the first one.
        const QString revoked = DatabaseSlotText(d, 1);
        site.database.exec(QStringLiteral("DELETE FROM Zaposleni_IDMemorija WHERE IDNo = '%1'").arg(revoked));

        const qsizetype firstBatch = sim.batches().size();
        QCOMPARE(runOk(site, {"sync"}).exitCode, 0);
        const QList<QPair<int, int>> written = writes(framesSince(sim, int(firstBatch)));
        QVERIFY(!written.isEmpty());
        // Writes arrive in whole slots, and every word is 65535, which leaves all of the slot's
        // words at all-ones in memory.
        QCOMPARE(written.size() % TDevice::WordsPerSlot, 0);
        for (const auto &w : written)
            QCOMPARE(w.second, 65535);
        for (int w = 0; w < TDevice::WordsPerSlot; ++w)
            QCOMPARE(sim.memoryWord(d.PortNum, d.ID.toInt(), d.ControllerAddress(d.RowIndex(1) + w)), quint16(65535));
        expectVerifyClean(site);
    }

    void interruptedWriteRecordsOnlyConfirmedWords()
    {
        CtlSite site;
        SimOptions stopping = quickAnswers();
        // With stopAfter set, the full write cannot finish and must exit with 1.
        stopping.stopAfter = 300;
        const Link71Simulator &first = site.startSimulator(stopping);
        const CtlResult write = site.run({"write", "--timeout", "1"});
        QCOMPARE(write.exitCode, 1);

        const std::unique_ptr<TDeviceTable> images = site.images();
        // Each recorded row reads "controller|index|word". Their count must equal the simulator's
        // answersSent, and each recorded word must equal what the simulator holds at that index.
        const QStringList recorded =
            site.database.rows("SELECT IDKontrolera, Indeks, Rec FROM tblDorvPotvrdjenaSlika");
        QCOMPARE(recorded.size(), first.answersSent());
        for (const QString &row : recorded) {
            const QStringList f = row.split(u'|');
            const TDevice *d = nullptr;
            // d ends up as the last controller with a matching ID; it stays null when the recorded
            // ID belongs to no controller with a table.
            for (const TDevice *c : withTables(*images))
                d = c->ID == f[0] ? c : d;
            QVERIFY(d);
            QCOMPARE(int(first.memoryWord(d->PortNum, d->ID.toInt(), d->ControllerAddress(f[1].toInt()))), f[2].toInt());
        }

        // The same controllers, answering again.
        const std::unique_ptr<Link71Simulator> stopped = std::move(site.sim);
        Link71Simulator &second = site.startSimulator(quickAnswers());
        for (const TDevice *d : withTables(*images)) {
            for (int i = d->TableBegin(); i < d->TableEnd(); ++i) {
                const int a = d->ControllerAddress(i);
                second.setMemoryWord(d->PortNum, d->ID.toInt(), a, stopped->memoryWord(d->PortNum, d->ID.toInt(), a));
            }
        }
        // This sync has to finish the interrupted tables, starting from the words confirmed so
        // far.
        const CtlResult sync = runOk(site, {"sync"});
        QCOMPARE(sync.exitCode, 0);
        expectSimulatorHolds(site);
        expectVerifyClean(site);
    }

    void memoryChangedBehindOurBackIsReadWhole()
    {
        CtlSite site;
        Link71Simulator &sim = site.startSimulator(quickAnswers());
        QCOMPARE(runOk(site, {"write"}).exitCode, 0);
        const std::unique_ptr<TDeviceTable> images = site.images();
        const TDevice &d = *withTables(*images).first();
        // The last spot-checked word is changed without the tool's knowledge. The sync must notice
        // it and read only this controller whole.
        const int changed = SpotCheckIndexes(d).last();
        sim.setMemoryWord(d.PortNum, d.ID.toInt(), d.ControllerAddress(changed), 0x1234);

        const CtlResult sync = runOk(site, {"sync", "--json"});
        QCOMPARE(sync.exitCode, 0);
        QVERIFY(jsonController(sync.json(), d.ID).value("readWhole").toBool());
        for (const TDevice *other : withTables(*images)) {
            if (other->ID != d.ID)
                QVERIFY(!jsonController(sync.json(), other->ID).value("readWhole").toBool());
        }
        expectSimulatorHolds(site);
        expectVerifyClean(site);
    }

#ifdef Q_OS_UNIX
    // The watch syncs at start and again once the lists change, and stops on SIGTERM.
    void watchFollowsTheDatabaseAndStopsOnSigterm()
    {
        CtlSite site;
        Link71Simulator &sim = site.startSimulator(quickAnswers());
        QProcess watch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The watch process is given config and data homes under site.home instead of the user's
        // own.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), site.home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), site.home.filePath(QStringLiteral("data")));
        watch.setProcessEnvironment(env);
        watch.start(QStringLiteral(DORVALEN_CTL),
                    {"sync", "--watch", "1", "--server-port", QString::number(sim.port()), "--answer-port",
                     QString::number(site.answerPort), "--listen", "127.0.0.1"});
        QVERIFY(watch.waitForStarted(10000));
        QByteArray out;
        const auto reports = [&] {
            // Output is accumulated because readAllStandardOutput drains the buffer; each finished
            // sync adds one summary line, which is counted here.
            out += watch.readAllStandardOutput();
            return out.count("Kontrolera: ");
        };
        // The first report is the sync run at start; once it appears, the first controller's
        // memory must equal its DBImage.
        QTRY_VERIFY_WITH_TIMEOUT(reports() == 1, 120000);
        const std::unique_ptr<TDeviceTable> images = site.images();
        const TDevice &d = *withTables(*images).first();
        for (int i = d.TableBegin(); i < d.TableEnd(); ++i)
            QCOMPARE(sim.memoryWord(d.PortNum, d.ID.toInt(), d.ControllerAddress(i)), d.DBImage[size_t(i)]);

        // Nothing changed: no sync. A change: one.
        QTest::qWait(2500);
        QCOMPARE(reports(), 1);
        const QString zone = site.database.scalar("SELECT MIN(IDZone) FROM viewDorvZoneKontrolera").toString();
        addPersonToEveryZoneOf(site, zone, QStringLiteral("00000000000000A1"));
        QTRY_VERIFY_WITH_TIMEOUT(reports() == 2, 60000);
        expectSimulatorHolds(site);

        // On Unix terminate() sends SIGTERM; the process must stop normally with exit code 0 and
        // write its stop message to stderr.
        watch.terminate();
        QVERIFY(watch.waitForFinished(15000));
        QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(watch.exitCode(), 0);
        QVERIFY(watch.readAllStandardError().contains("zaustavljen"));
    }
#endif

    void neverConfirmedIsReadWholeFirst()
    {
        CtlSite site;
        site.startSimulator(quickAnswers());
        const std::unique_ptr<TDeviceTable> images = site.images();
        // No write has confirmed anything on this site, so each controller is read whole: Capacity
        // × WordsPerSlot frames, with zero slots written.
        site.preload(*images);
        const CtlResult sync = runOk(site, {"sync", "--json"});
        QCOMPARE(sync.exitCode, 0);
        for (const TDevice *d : withTables(*images)) {
            const QJsonObject c = jsonController(sync.json(), d->ID);
            QVERIFY(c.value("readWhole").toBool());
            QCOMPARE(c.value("written").toObject().value("slots").toInt(), 0);
            QCOMPARE(c.value("framesSent").toInt(), d->Capacity * TDevice::WordsPerSlot);
        }
    }
};

// The test runs without a GUI application; the .moc include is needed because the Q_OBJECT class
// lives in this .cpp.
QTEST_GUILESS_MAIN(TestCtlSync)
#include "tst_ctlsync.moc"
