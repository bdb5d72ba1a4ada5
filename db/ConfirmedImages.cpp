#include "db/ConfirmedImages.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw DbError(q.lastError().text());
}

} // namespace

QHash<QString, ConfirmedImage> LoadConfirmedImages(DbConnection &connection, const QStringList &ids)
{
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT IDKontrolera, Indeks, Rec, Potvrdjeno FROM tblDorvPotvrdjenaSlika")))
        throw DbError(q.lastError().text());
    exec(q);
    QHash<QString, ConfirmedImage> images;
    while (q.next()) {
        const QString id = q.value(0).toString();
        if (!ids.isEmpty() && !ids.contains(id))
            continue;
        ConfirmedImage &image = images[id];
        image.words.insert(q.value(1).toInt(), quint16(q.value(2).toUInt()));
        const QDateTime at = q.value(3).toDateTime();
        if (at.isValid() && (!image.confirmedAt.isValid() || at > image.confirmedAt))
            image.confirmedAt = at;
    }
    return images;
}

void StoreConfirmedWords(DbConnection &connection, const QString &id, const QMap<int, quint16> &words)
{
    if (words.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    connection.transaction([&] {
        // Update first and insert only what is new: the same two statements on both servers.
        QSqlQuery update(connection.database());
        QSqlQuery insert(connection.database());
        if (!update.prepare(QStringLiteral("UPDATE tblDorvPotvrdjenaSlika SET Rec = ?, Potvrdjeno = ? "
                                           "WHERE IDKontrolera = ? AND Indeks = ?"))
            || !insert.prepare(QStringLiteral("INSERT INTO tblDorvPotvrdjenaSlika (IDKontrolera, Indeks, Rec, "
                                              "Potvrdjeno) VALUES (?, ?, ?, ?)")))
            throw DbError(update.lastError().text() + insert.lastError().text());
        for (auto it = words.cbegin(); it != words.cend(); ++it) {
            update.bindValue(0, int(it.value()));
            update.bindValue(1, now);
            update.bindValue(2, id);
            update.bindValue(3, it.key());
            exec(update);
            if (update.numRowsAffected() > 0)
                continue;
            insert.bindValue(0, id);
            insert.bindValue(1, it.key());
            insert.bindValue(2, int(it.value()));
            insert.bindValue(3, now);
            exec(insert);
        }
    });
}
