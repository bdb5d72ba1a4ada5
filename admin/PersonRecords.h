#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What belongs to a person under the person's ID: links to groups and zones (ours) and
// media-ID assignments (the attendance system's). Failures throw DbError.
namespace PersonRecords {

// The statements that delete a person with the person's own links, in the order they run.
// The media-ID assignments stay: the access lists never grant through a missing person.
QStringList deleteStatements(const QString &id);

// Carries links and media-ID assignments to a changed ID; runs in the caller's transaction.
void carryToNewId(QSqlDatabase db, const QString &oldId, const QString &newId);

// What an earlier person left under an ID that nobody holds now.
struct Leftovers
{
    int mediaIds = 0;
    int links = 0;
    bool any() const { return mediaIds > 0 || links > 0; }
};
Leftovers leftoversOf(QSqlDatabase db, const QString &id);
// The Yes/No question before a person takes an ID with leftovers.
QString leftoversQuestion(const QString &id, const Leftovers &leftovers);

} // namespace PersonRecords
