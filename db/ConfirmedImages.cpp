/*
 * Reads and writes the words each controller confirmed, kept in tblDorvPotvrdjenaSlika as one row
 * per controller and index with the word and a time. Loading reads the whole table forward-only,
 * filters by controller in memory and folds the rows into one map per controller, keeping the
 * latest valid time. Storing runs in one transaction. It first deletes the stored rows over each
 * run of consecutive indices being written, then inserts the new words in multi-row batches, so
 * indices outside the given map keep their rows.
 */
#include "db/ConfirmedImages.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Four values a row: within SQLite's 999 and SQL Server's 2,100 parameters a statement.
constexpr int RowsPerInsert = 200;

// Both helpers turn a failed exec or prepare into a DbError carrying the driver's text, so callers
// only ever see that one exception type.
void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw DbError(q.lastError().text());
}

void prepare(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
}

// For rows = 3 this yields three "(?, ?, ?, ?)" groups, twelve placeholders in the column order
// that the binding loop below relies on.
QString insertStatement(int rows)
{
    QStringList values;
    for (int row = 0; row < rows; ++row)
        values.append(QStringLiteral("(?, ?, ?, ?)"));
    return QStringLiteral("INSERT INTO tblDorvPotvrdjenaSlika (IDKontrolera, Indeks, Rec, Potvrdjeno) VALUES ")
           + values.join(QStringLiteral(", "));
}

// The indices as runs of consecutive ones, [first, last] each: a whole table is one run.
QList<std::pair<int, int>> consecutiveRuns(const QMap<int, quint16> &words)
{
    QList<std::pair<int, int>> runs;
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        // QMap iterates keys in ascending order, so a key exactly one past the last run's end
        // extends it; keys 3, 4, 5, 9 give [3,5] and [9,9].
        if (!runs.isEmpty() && runs.last().second == it.key() - 1)
            runs.last().second = it.key();
        else
            runs.append({it.key(), it.key()});
    }
    return runs;
}

} // namespace

QHash<QString, ConfirmedImage> LoadConfirmedImages(DbConnection &connection, const QStringList &ids)
{
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    prepare(q, SqlDialect::of(connection.database())
                   .adapt(QStringLiteral("SELECT IDKontrolera, Indeks, Rec, Potvrdjeno FROM tblDorvPotvrdjenaSlika")));
    exec(q);
    QHash<QString, ConfirmedImage> images;
    while (q.next()) {
        const QString id = q.value(0).toString();
        // An empty ids list keeps every controller; otherwise rows of unnamed controllers are read
        // and skipped here.
        if (!ids.isEmpty() && !ids.contains(id))
            continue;
        // operator[] creates an empty image on a controller's first row.
        ConfirmedImage &image = images[id];
        image.words.insert(q.value(1).toInt(), quint16(q.value(2).toUInt()));
        const QDateTime at = q.value(3).toDateTime();
        // Null or invalid times are ignored, and the latest valid time across all of a
        // controller's rows wins.
        if (at.isValid() && (!image.confirmedAt.isValid() || at > image.confirmedAt))
            image.confirmedAt = at;
    }
    return images;
}

void StoreConfirmedWords(DbConnection &connection, const QString &id, const QMap<int, quint16> &words)
{
    // Returns before opening any transaction when there is nothing to store.
    if (words.isEmpty())
        return;
    // One timestamp is shared by every row written in this call.
    const QDateTime now = QDateTime::currentDateTime();
    const SqlDialect dialect = SqlDialect::of(connection.database());
    connection.transaction([&] {
        // A handful of statements per controller rather than one per word: a full table is
        // a thousand words, and on a server each statement is a round trip.
        QSqlQuery erase(connection.database());
        prepare(erase, dialect.adapt(QStringLiteral("DELETE FROM tblDorvPotvrdjenaSlika "
                                                    "WHERE IDKontrolera = ? AND Indeks BETWEEN ? AND ?")));
        // Each delete covers only a run of indices that are about to be rewritten, so words
        // outside the map are never touched.
        for (const auto &[first, last] : consecutiveRuns(words)) {
            erase.bindValue(0, id);
            erase.bindValue(1, first);
            erase.bindValue(2, last);
            exec(erase);
        }
        QSqlQuery insert(connection.database());
        int prepared = 0;
        for (auto it = words.cbegin(); it != words.cend();) {
            // Batch size is min(200, remaining): 450 words give 200, 200, 50. The statement is
            // prepared again only when the size changes, here once more for the final 50.
            const int rows = int(std::min<qsizetype>(RowsPerInsert, std::distance(it, words.cend())));
            if (rows != prepared) {
                prepare(insert, dialect.adapt(insertStatement(rows)));
                prepared = rows;
            }
            for (int row = 0; row < rows; ++row, ++it) {
                // Placeholder 4*row+k is column k of that row, matching insertStatement's order.
                insert.bindValue(4 * row, id);
                insert.bindValue(4 * row + 1, it.key());
                insert.bindValue(4 * row + 2, int(it.value()));
                insert.bindValue(4 * row + 3, now);
            }
            exec(insert);
        }
    });
}
