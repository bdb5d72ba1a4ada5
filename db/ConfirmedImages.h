#pragma once

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class DbConnection;

// What one controller confirmed that it holds: image index → word, and when it last
// confirmed any of them.
struct ConfirmedImage
{
    QMap<int, quint16> words;
    QDateTime confirmedAt;
};

// The confirmed images of the controllers named (all of them when ids is empty), by
// controller ID. Throws DbError.
QHash<QString, ConfirmedImage> LoadConfirmedImages(DbConnection &connection, const QStringList &ids = {});

// Records the words a controller has just confirmed, in one transaction: every other word
// keeps what it had. Throws DbError, and nothing is recorded.
void StoreConfirmedWords(DbConnection &connection, const QString &id, const QMap<int, quint16> &words);
