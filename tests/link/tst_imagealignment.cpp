/*
 * Table-driven tests for AlignDBImage. Each case fills a "TK71" controller image and database
 * image from row-to-ID maps through StoreMediaID, then aligns the database image. It then checks
 * every row's text against the expected lined-up image, and the list of rows that DifferingRows
 * reports. A separate test checks that SpotCheckIndexes picks indexes inside the device's table,
 * spread over more than half of it and covering every word position of a slot.
 */
#include "link/devices/ImageAlignment.h"
#include "link/devices/TableRules.h"

#include <QTest>

namespace {

using Rows = QMap<int, QString>; // row → media ID

// Builds a media ID from 16 copies of one character, so id('A') is sixteen As.
QString id(char c)
{
    return QString(16, QLatin1Char(c));
}

} // namespace

// How the sync lines the database image up with what a controller holds, case by case.
class TestImageAlignment : public QObject
{
    Q_OBJECT

private slots:
    void alignment_data()
    {
        QTest::addColumn<Rows>("controller");
        QTest::addColumn<Rows>("database");
        QTest::addColumn<Rows>("aligned");   // rows of the lined-up database image
        QTest::addColumn<QList<int>>("differing");

        const QString a = id('A'), b = id('B'), c = id('C'), n = id('1'), x = id('E');
        // The controller holds A, B and C in rows 0 to 2, and the database puts the new ID first.
        // A, B and C stay in the rows where the controller has them, so the new ID lands in row 3,
        // and only row 3 differs.
        QTest::newRow("a new ID sorting first goes to the first empty row")
            << Rows{{0, a}, {1, b}, {2, c}} << Rows{{0, n}, {1, a}, {2, b}, {3, c}}
            << Rows{{0, a}, {1, b}, {2, c}, {3, n}} << QList<int>{3};
        QTest::newRow("a revoked ID leaves its row to be erased")
            << Rows{{0, a}, {1, b}, {2, c}} << Rows{{0, a}, {1, c}} << Rows{{0, a}, {2, c}} << QList<int>{1};
        // Row 1 differs because it gains B. Row 5 differs because the controller still holds E
        // there while the aligned image leaves it empty.
        QTest::newRow("a new ID takes its own row when it is free")
            << Rows{{0, a}, {5, x}} << Rows{{0, a}, {1, b}} << Rows{{0, a}, {1, b}} << QList<int>{1, 5};
        // C stays in row 2, where the controller has it. The new ID takes row 1, because that
        // row's E is no longer in the database.
        QTest::newRow("else a row holding what is no longer wanted")
            << Rows{{0, a}, {1, x}, {2, c}} << Rows{{0, a}, {1, c}, {2, n}} << Rows{{0, a}, {1, n}, {2, c}}
            << QList<int>{1};
        QTest::newRow("the same image is left as it is")
            << Rows{{0, a}, {1, b}} << Rows{{0, a}, {1, b}} << Rows{{0, a}, {1, b}} << QList<int>{};
        // The second table of a "TK71" starts at row 124: an ID held in the other table moves.
        QTest::newRow("an ID is never kept across the tables")
            << Rows{{0, a}} << Rows{{124, a}} << Rows{{124, a}} << QList<int>{0, 124};
    }

    void alignment()
    {
        QFETCH(Rows, controller);
        QFETCH(Rows, database);
        QFETCH(Rows, aligned);
        QFETCH(QList<int>, differing);
        TDevice d(QStringLiteral("1"), QString(), QStringLiteral("TK71"), QString(), QString(), 1);
        // Both images start all empty, so any row not named in the maps must compare equal to
        // EmptySlotText.
        d.CtrlImage.fill(TDevice::EmptyWord);
        d.DBImage.fill(TDevice::EmptyWord);
        for (auto it = controller.cbegin(); it != controller.cend(); ++it)
            QVERIFY(StoreMediaID(d.CtrlImage, d.RowIndex(it.key()), it.value()));
        for (auto it = database.cbegin(); it != database.cend(); ++it)
            QVERIFY(StoreMediaID(d.DBImage, d.RowIndex(it.key()), it.value()));

        AlignDBImage(d);
        for (int row = 0; row < d.Capacity; ++row)
            QCOMPARE(DatabaseSlotText(d, row), aligned.value(row, EmptySlotText));
        QCOMPARE(DifferingRows(d), differing);
    }

    void spotCheckSpreadsOverTheTable()
    {
        TDevice d(QStringLiteral("1"), QString(), QStringLiteral("TK71 2.1"), QString(), QString(), 1);
        const QList<int> indexes = SpotCheckIndexes(d);
        QVERIFY(indexes.size() >= 4);
        for (int i : indexes)
            QVERIFY(i >= d.TableBegin() && i < d.TableEnd());
        QVERIFY(indexes.last() - indexes.first() > (d.TableEnd() - d.TableBegin()) / 2);
        QSet<int> words;
        for (int i : indexes)
            words.insert(i % TDevice::WordsPerSlot);
        QCOMPARE(words.size(), TDevice::WordsPerSlot);
    }
};

QTEST_GUILESS_MAIN(TestImageAlignment)
#include "tst_imagealignment.moc"
