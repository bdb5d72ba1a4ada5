/*
 * Tests the controller state window against a simulated site of four TK71 controllers, and the
 * Serbian wording of the "slots waiting" count. StateSite builds the site: catalogue rows and
 * access lists in a temporary SQLite database, a device per controller, and each controller's
 * database image. For controllers 1 and 2 it records confirmed words and writes the same words
 * into the simulator's memory, so the window starts with every state on screen. The write test
 * runs the window's command twice, first while the server refuses connections and then while it
 * answers. It counts the WE frames sent and reads the simulator's memory back against the
 * database.
 */
#include "ToolFixtures.h"

#include "db/ConfirmedImages.h"
#include "db/ConnectionString.h"
#include "db/uDMGZ.h"
#include "link/devices/DBImage.h"
#include "link/devices/ImageAlignment.h"
#include "link/devices/TableRules.h"
#include "link/sync/ControllerStates.h"
#include "tools/ControllerStateWindow.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Sixteen hex digits: "A2000000" followed by n in eight hex digits, upper-cased. For example, 100
// is 0x64, which gives "A200000000000064".
QString mediaId(int n)
{
    return QStringLiteral("A2000000%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
}

// The IDs first to first+count-1. StateSite starts controller c at 100*c, so no two controllers
// share an ID.
QStringList mediaIds(int first, int count)
{
    QStringList out;
    for (int n = first; n < first + count; ++n)
        out.append(mediaId(n));
    return out;
}

// Keys each word of the device's table range [TableBegin, TableEnd) by its image index, the form
// StoreConfirmedWords takes.
QMap<int, quint16> wordsOf(const TDevice &d, const TImage &image)
{
    QMap<int, quint16> words;
    for (int i = d.TableBegin(); i < d.TableEnd(); ++i)
        words.insert(i, image[size_t(i)]);
    return words;
}

// Four "TK71" on the simulated server: 1 holds and confirmed its list, 2 confirmed all but
// one slot of it, 3 and 4 never confirmed anything; 4's list is longer than its table.
struct StateSite
{
    StateSite()
    {
        gz.connectTo(ConnectionString::forSqliteFile(db.fileName()));
        for (int c = 1; c <= 4; ++c) {
            const QString id = QString::number(c);
            lists.controller(id, QStringLiteral("TK71"));
            // Each device goes in at index Count before Count is raised, so slot k holds
            // controller k+1.
            table.Put(table.Count, std::make_unique<TDevice>(id, "Kontroler " + id, "TK71", "", LoopbackHost, 3));
            ++table.Count;
            // Controller 4 gets 130 IDs; the expected not-fitting count of 6 shows that this list
            // overflows its table.
            lists.grant(id, 1, mediaIds(100 * c, c == 4 ? 130 : 5));
        }
        // The images are loaded from the database before the confirmed words are derived from them
        // below.
        if (!LoadAllDBImages(table, *gz.connMain).error.isEmpty())
            qFatal("database images");
        for (int slot : {0, 1}) {
            TDevice &d = *table.Device(slot);
            TImage held = d.DBImage;
            // Changing row 2 of controller 2's copy makes its confirmed words and its memory agree
            // with each other but differ from the database in one slot.
            if (slot == 1)
                StoreMediaID(held, d.RowIndex(2), mediaId(999));
            StoreConfirmedWords(*gz.connMain, d.ID, wordsOf(d, held));
            for (int i = d.TableBegin(); i < d.TableEnd(); ++i)
                net.sim->setMemoryWord(d.PortNum, d.ID.toInt(), d.ControllerAddress(i), held[size_t(i)]);
        }
    }

    // A cell with no item reads as an empty string, so a blank Confirmed cell compares as empty.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < window.grdStanje->rowCount(); ++r)
            out.append(window.grdStanje->item(r, c) ? window.grdStanje->item(r, c)->text() : QString());
        return out;
    }

    TempDatabase db;
    AccessLists lists{db};
    TdmGZ gz;
    SimulatedLink net;
    TDeviceTable table;
    ControllerStateWindow window{table, *gz.connMain};
};

const int StateColumn = 2;
const int ConfirmedColumn = 3;
const int NotFittingColumn = 4;

} // namespace

class TestControllerState : public QObject
{
    Q_OBJECT

private slots:
    // MessageBoxes is switched to scripted mode before every test function.
    void init()
    {
        MessageBoxes::setScripted(true);
    }

    // The count of slots waiting, in Serbian's three forms.
    void slotsWaitingSaysTheCountAsSpoken_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Rows ending in 1, except those ending in 11, take the singular form.
        for (int n : {1, 21, 101})
            QTest::addRow("%d", n) << n << QString("%1 slot čeka upis").arg(n);
        // Rows ending in 2 to 4, except 12 to 14, take "slota čekaju". For example, 252 ends in 2.
        for (int n : {2, 4, 23, 104, 252})
            QTest::addRow("%d", n) << n << QString("%1 slota čekaju upis").arg(n);
        // Rows ending in 5 to 9 or 0 take "slotova čeka", and so do the teens, even when the
        // number ends in 1 or 2, as 111 and 112 do.
        for (int n : {5, 11, 12, 14, 20, 111, 112, 257})
            QTest::addRow("%d", n) << n << QString("%1 slotova čeka upis").arg(n);
    }

    void slotsWaitingSaysTheCountAsSpoken()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        ControllerStateRow row;
        row.state = ControllerState::SlotsWaiting;
        row.slotsWaiting = count;
        QCOMPARE(ControllerStateText(row), text);
    }

    // Every state as a row; the window's command writes only the changes, and a controller
    // that does not answer is shown as such until it does.
    void rowsForEachStateAndTheWriteOfTheChanges()
    {
        StateSite site;
        bool checked = false;
        // The zero-delay timer runs the checks once Execute's modal loop has started. The scope
        // guard closes the dialog even when a QCOMPARE returns early, so Execute returns;
        // `checked` then stays false and the QVERIFY after Execute fails.
        QTimer::singleShot(0, &site.window, [&] {
            const auto finish = qScopeGuard([&] { site.window.done(QDialog::Accepted); });
            QCOMPARE(site.column(StateColumn), (QStringList{"u skladu sa bazom", "1 slot čeka upis",
                                                            "nikad potvrđeno", "nikad potvrđeno"}));
            QVERIFY(!site.column(ConfirmedColumn)[0].isEmpty());
            QVERIFY(site.column(ConfirmedColumn)[2].isEmpty());
            QCOMPARE(site.column(NotFittingColumn), (QStringList{"0", "0", "0", "6"}));
            // When DORVALEN_GRAB is set, the window is saved as an image at the path it names.
            if (qEnvironmentVariableIsSet("DORVALEN_GRAB"))
                site.window.grab().save(qEnvironmentVariable("DORVALEN_GRAB"));

            // The server takes nothing: every controller is unreachable.
            QVERIFY(site.net.sim->setRefusing(true));
            site.window.btnUpisiPromene->click();
            // The button turning enabled again marks the end of the write, allowed up to 60 s.
            QTRY_VERIFY_WITH_TIMEOUT(site.window.btnUpisiPromene->isEnabled(), 60000);
            QCOMPARE(site.column(StateColumn), QStringList(4, "nedostupan"));

            QVERIFY(site.net.sim->setRefusing(false));
            // Only frames sent after this count belong to the second write.
            const qsizetype before = site.net.frames().size();
            site.window.btnUpisiPromene->click();
            QTRY_VERIFY_WITH_TIMEOUT(site.window.btnUpisiPromene->isEnabled(), 60000);
            QCOMPARE(site.column(StateColumn), QStringList(4, "u skladu sa bazom"));
            // 1: only its check; 2: its check and one slot; 3 and 4: read whole, then written.
            int writes = 0;
            for (const QString &frame : site.net.frames().mid(before))
                writes += frame.contains(" WE ") ? 1 : 0;
            QCOMPARE(writes, 4 * (1 + 5 + 124));
            for (int slot = 0; slot < 4; ++slot) {
                TDevice held = *site.table.Device(slot);
                for (int i = held.TableBegin(); i < held.TableEnd(); ++i)
                    held.CtrlImage[size_t(i)] = site.net.sim->memoryWord(3, slot + 1, held.ControllerAddress(i));
                AlignDBImage(held);
                // After alignment, no row may differ, so the memory of every controller, 3 and 4
                // included, now holds what the database says.
                QVERIFY(DifferingRows(held).isEmpty());
            }
            checked = true;
        });
        // Execute blocks, running the dialog over the simulated link until the queued checks close
        // it.
        site.window.Execute(*site.net.link);
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestControllerState)
#include "tst_controllerstate.moc"
