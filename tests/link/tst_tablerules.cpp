#include "link/devices/TableRules.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<int>)

// The table rules every window and tool shares, case by case.
class TestTableRules : public QObject
{
    Q_OBJECT

private slots:
    void answerMapsToItsRow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("awaited"); // the kind the step waits for
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<int>("imageIndex"); // -1: refused
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("completesRow");
        QTest::addColumn<int>("number"); // "R.br."
        QTest::addColumn<int>("table");

        const int no = -1;
        // "TK71 2.1": the table starts at slot 1; address 7 completes row 0.
        QTest::newRow("TK71 2.1 first word") << "TK71 2.1" << "RE" << QStringList{"RE", "1", "4", "1"} << 4 << 0 << false << 1 << 1;
        QTest::newRow("TK71 2.1 last word of row 0") << "TK71 2.1" << "RE" << QStringList{"RE", "1", "7", "1"} << 7 << 0 << true << 1 << 1;
        QTest::newRow("TK71 2.1 last word of the table")
            << "TK71 2.1" << "WE" << QStringList{"WE", "1", "495", "65535"} << 495 << 122 << true << 123 << 1;
        QTest::newRow("TK71 2.1 slot 0 is no row") << "TK71 2.1" << "RE" << QStringList{"RE", "1", "3", "1"} << no << 0 << false << 0 << 0;
        QTest::newRow("TK71 2.1 beyond the table") << "TK71 2.1" << "RE" << QStringList{"RE", "1", "496", "1"} << no << 0 << false << 0 << 0;
        // "TK71": the second bank answers at address + 528; its rows go on from 124.
        QTest::newRow("TK71 last word of the first bank")
            << "TK71" << "RE" << QStringList{"RE", "1", "495", "1"} << 495 << 123 << true << 124 << 1;
        QTest::newRow("TK71 1027 is row 124") << "TK71" << "RE" << QStringList{"RE", "1", "1027", "9"} << 499 << 124 << true << 125 << 1;
        QTest::newRow("TK71 last word") << "TK71" << "WE" << QStringList{"WE", "1", "1535", "65535"} << 1007 << 251 << true << 252 << 1;
        QTest::newRow("TK71 between the banks") << "TK71" << "RE" << QStringList{"RE", "1", "600", "1"} << no << 0 << false << 0 << 0;
        QTest::newRow("TK71 beyond the second bank") << "TK71" << "RE" << QStringList{"RE", "1", "1536", "1"} << no << 0 << false << 0 << 0;
        // "TK71D": the second table is numbered from 1 again.
        QTest::newRow("TK71D first row of the second table")
            << "TK71D" << "RE" << QStringList{"RE", "1", "1027", "1"} << 499 << 124 << true << 1 << 2;
        QTest::newRow("TK71D last word") << "TK71D" << "RE" << QStringList{"RE", "1", "1535", "1"} << 1007 << 251 << true << 128 << 2;
        QTest::newRow("TK71D last row of the first table")
            << "TK71D" << "RE" << QStringList{"RE", "1", "495", "1"} << 495 << 123 << true << 124 << 1;
        // A type without a table takes no word answer.
        QTest::newRow("TK96") << "TK96" << "RE" << QStringList{"RE", "1", "0", "1"} << no << 0 << false << 0 << 0;
        // Answers that are not what they claim.
        QTest::newRow("word beyond 16 bits") << "TK71" << "RE" << QStringList{"RE", "1", "3", "65536"} << no << 0 << false << 0 << 0;
        QTest::newRow("negative word") << "TK71" << "RE" << QStringList{"RE", "1", "3", "-1"} << no << 0 << false << 0 << 0;
        QTest::newRow("address no number") << "TK71" << "RE" << QStringList{"RE", "1", "3x", "1"} << no << 0 << false << 0 << 0;
        QTest::newRow("other kind") << "TK71" << "RE" << QStringList{"WE", "1", "3", "1"} << no << 0 << false << 0 << 0;
        QTest::newRow("short") << "TK71" << "RE" << QStringList{"RE", "1", "3"} << no << 0 << false << 0 << 0;
    }

    void answerMapsToItsRow()
    {
        QFETCH(QString, type);
        QFETCH(QString, awaited);
        QFETCH(QStringList, answer);
        QFETCH(int, imageIndex);
        const TDevice d(QStringLiteral("1"), QString(), type, QString(), QString(), 1);
        const QByteArray kind = awaited.toLatin1();
        const std::optional<WordAnswer> decoded = DecodeWordAnswer(d, answer, QLatin1String(kind));
        QCOMPARE(decoded.has_value(), imageIndex >= 0);
        if (!decoded)
            return;
        QCOMPARE(decoded->imageIndex, imageIndex);
        QCOMPARE(int(decoded->word), answer[3].toInt());
        QCOMPARE(d.ControllerAddress(decoded->imageIndex), answer[2].toInt());
        const int row = RowOfIndex(d, imageIndex);
        QTEST(row, "row");
        QTEST(IsLastWordOfSlot(imageIndex), "completesRow");
        QTEST(TableRowNumber(d, row), "number");
        QTEST(TableOfRow(d, row), "table");
        QCOMPARE(SlotOfRow(d, row), imageIndex / TDevice::WordsPerSlot);
        QVERIFY(RowIndexes(d, {row}).contains(imageIndex));
    }

    void rowsOutsideTheTable()
    {
        const TDevice d(QStringLiteral("1"), QString(), QStringLiteral("TK71 2.1"), QString(), QString(), 1);
        QCOMPARE(RowOfIndex(d, 3), -1);
        QCOMPARE(RowOfIndex(d, 0), -1);
        QCOMPARE(RowOfIndex(d, 4), 0);
        QCOMPARE(TableIndexes(d).size(), 492);
        QCOMPARE(TableIndexes(d).first(), 4);
        QCOMPARE(TableIndexes(d).last(), 495);
    }

    void controllerNumber_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<int>>("number");
        QTest::newRow("digits") << "12" << std::optional<int>(12);
        QTest::newRow("leading zero") << "007" << std::optional<int>(7);
        QTest::newRow("NUL inside") << QString::fromUtf16(u"8\u00009", 3) << std::optional<int>();
        QTest::newRow("NUL at the end") << QString::fromUtf16(u"8\u0000", 2) << std::optional<int>();
        QTest::newRow("empty") << "" << std::optional<int>();
        QTest::newRow("blank") << " 8" << std::optional<int>();
        QTest::newRow("sign") << "+8" << std::optional<int>();
        QTest::newRow("minus") << "-8" << std::optional<int>();
        QTest::newRow("letters") << "A1" << std::optional<int>();
        QTest::newRow("other script's digits") << QString::fromUtf16(u"\u0663") << std::optional<int>();
        QTest::newRow("largest") << "999999999" << std::optional<int>(999999999);
        QTest::newRow("too long") << "1234567890" << std::optional<int>();
    }

    void controllerNumber()
    {
        QFETCH(QString, id);
        QTEST(ControllerNumber(id), "number");
    }

    void slotComparison_data()
    {
        QTest::addColumn<QString>("controller");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("match");
        const QString empty = EmptySlotText;
        const QString a = QStringLiteral("00000000000000AB");
        QTest::newRow("both empty") << empty << empty << int(SlotMatch::Same);
        QTest::newRow("same") << a << a << int(SlotMatch::Same);
        QTest::newRow("missing from the controller") << empty << a << int(SlotMatch::MissingFromController);
        QTest::newRow("extra in the controller") << a << empty << int(SlotMatch::ExtraInController);
        QTest::newRow("differ") << a << QStringLiteral("00000000000000AC") << int(SlotMatch::Differ);
        // A media ID typed by hand in lower case is text of its own until it is written.
        QTest::newRow("case counts") << a << QStringLiteral("00000000000000ab") << int(SlotMatch::Differ);
    }

    void slotComparison()
    {
        QFETCH(QString, controller);
        QFETCH(QString, database);
        QTEST(int(CompareSlotTexts(controller, database)), "match");
    }
};

QTEST_GUILESS_MAIN(TestTableRules)
#include "tst_tablerules.moc"
