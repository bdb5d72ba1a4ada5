// What the database remembers of the words each controller confirmed: a new store keeps
// every other word, one controller's store leaves the others alone, a store that fails
// leaves the image as it was; and the writer that stores them off the window's thread.
#include "db/ConfirmedImages.h"
#include "db/ConfirmedWordsWriter.h"
#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "tests/support/TempDatabase.h"

#include <QTest>

namespace {

// A whole "TK71" table: more words than one statement carries.
QMap<int, quint16> wholeTable(quint16 base)
{
    QMap<int, quint16> words;
    for (int i = 0; i < 1008; ++i)
        words.insert(i, quint16(base + i));
    return words;
}

} // namespace

class TestConfirmedImages : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<TempDatabase>();
        m_db->exec("INSERT INTO tblDorvKontroleri (IDKontrolera, Naziv, Tip) VALUES ('1', 'Ulaz', 'TK71')");
        m_db->exec("INSERT INTO tblDorvKontroleri (IDKontrolera, Naziv, Tip) VALUES ('2', 'Izlaz', 'TK71')");
        m_connection = std::make_unique<DbConnection>();
        m_connection->setConnectionString(ConnectionString::forSqliteFile(m_db->fileName()));
        m_connection->open();
    }

    void cleanup()
    {
        m_connection.reset();
        m_db.reset();
    }

    // Slots written here and there after a whole table: those words change, the rest stay,
    // and the other controller's image is untouched.
    void laterWordsReplaceOnlyTheirOwn()
    {
        StoreConfirmedWords(*m_connection, "1", wholeTable(0));
        StoreConfirmedWords(*m_connection, "2", wholeTable(5000));
        const QMap<int, quint16> later{{0, 0xFFFF}, {1, 0xFFFF}, {2, 0xFFFF}, {3, 0xFFFF},
                                       {400, 0x1234}, {401, 0x5678}, {1007, 0}, {1200, 7}};
        StoreConfirmedWords(*m_connection, "1", later);

        QMap<int, quint16> expected = wholeTable(0);
        for (auto it = later.cbegin(); it != later.cend(); ++it)
            expected.insert(it.key(), it.value());
        const QHash<QString, ConfirmedImage> images = LoadConfirmedImages(*m_connection);
        QCOMPARE(images.size(), 2);
        QCOMPARE(images.value("1").words, expected);
        QCOMPARE(images.value("2").words, wholeTable(5000));
        QVERIFY(images.value("1").confirmedAt.isValid());
        QCOMPARE(LoadConfirmedImages(*m_connection, {"2"}).keys(), QStringList{"2"});
    }

    // The database refuses a word half-way through: nothing of the store stays, the image
    // is the one confirmed before.
    void aFailedStoreLeavesTheImageAsItWas()
    {
        StoreConfirmedWords(*m_connection, "1", wholeTable(0));
        m_db->exec("CREATE TRIGGER refuse BEFORE INSERT ON tblDorvPotvrdjenaSlika WHEN NEW.Indeks = 700 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, StoreConfirmedWords(*m_connection, "1", wholeTable(9000)));
        QCOMPARE(LoadConfirmedImages(*m_connection).value("1").words, wholeTable(0));
    }

    // Words of a controller that is not in the catalogue are refused, not kept as orphans.
    void anUnknownControllerIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, StoreConfirmedWords(*m_connection, "99", {{0, 1}}));
        QVERIFY(LoadConfirmedImages(*m_connection).isEmpty());
    }

    // The writer on its own thread: stores in the order given (a later word wins), names a
    // controller whose words were refused without losing the others', and what is queued
    // when it goes is stored before it goes.
    void theWriterStoresInOrderAndNamesWhatFailed()
    {
        {
            ConfirmedWordsWriter writer(m_connection->connectionString());
            writer.store("1", wholeTable(0));
            writer.store("99", {{0, 1}});
            writer.store("1", {{10, 0xBEEF}});
            writer.store("2", {{3, 3}});
            const QStringList failures = writer.finish();
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures[0].startsWith("99: "), qPrintable(failures[0]));
            QVERIFY(writer.finish().isEmpty());
            writer.store("2", {{4, 4}});
        }
        QMap<int, quint16> first = wholeTable(0);
        first.insert(10, 0xBEEF);
        const QHash<QString, ConfirmedImage> images = LoadConfirmedImages(*m_connection);
        QCOMPARE(images.value("1").words, first);
        QCOMPARE(images.value("2").words, (QMap<int, quint16>{{3, 3}, {4, 4}}));
        QVERIFY(!images.contains("99"));
    }

    // A database that cannot be opened: every store is named with the reason, none hangs.
    void theWriterNamesEveryStoreItCouldNotMake()
    {
        ConfirmedWordsWriter writer(ConnectionString::forSqliteFile(m_db->fileName() + ".missing"));
        writer.store("1", {{0, 1}});
        writer.store("2", {{0, 1}});
        const QStringList failures = writer.finish();
        QCOMPARE(failures.size(), 2);
        QVERIFY2(failures[0].startsWith("1: ") && failures[0].contains(".missing"), qPrintable(failures[0]));
        QVERIFY(failures[1].startsWith("2: "));
    }

private:
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DbConnection> m_connection;
};

QTEST_GUILESS_MAIN(TestConfirmedImages)
#include "tst_confirmedimages.moc"
