// The import of media-ID assignments: person ID, media ID and the date it is given on.
#include "base/iButton.h"
#include "db/AuditTrail.h"
#include "db/CsvImportParts.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace CsvImport {

namespace {

// Indexes into a row's values, in the order valuesOf returns them for this kind.
enum Column { Person, MediaId, Date };

// File dates and stored dates are compared as text, so both are rewritten into this one form
// before they can match.
const QString kStoredDate = QStringLiteral("yyyy-MM-dd HH:mm:ss");

struct StoredPerson
{
    QString id;
    QString pin;
};

// Runs a forward-only query and throws DbError with the driver's text if it fails, so callers only
// step through the results.
QSqlQuery select(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
    return q;
}

// The forms spreadsheets of the region write dates in; a date alone is midnight.
QDateTime parseDate(const QString &text)
{
    // The formats are tried in order and the first that gives a valid date-time wins; text
    // matching none gives an invalid QDateTime, which planMedia reports as a bad date.
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd",          "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm",
                                          "d.M.yyyy",            "d.M.yyyy. H:mm",   "d.M.yyyy.",
                                          "d/M/yyyy H:mm",       "d/M/yyyy"};
    for (const char *format : formats) {
        const QDateTime when = QDateTime::fromString(text, QLatin1String(format));
        if (when.isValid())
            return when;
    }
    return QDateTime();
}

// The stored form of a date, whichever way the driver hands it over.
QString storedDate(const QVariant &value)
{
    // Real date-time values are formatted directly. Text values are cut to 19 characters, with a
    // 'T' separator turned into a space, before parsing, so fractional seconds drop off. Text that
    // still does not parse is returned unchanged and so never equals a file date.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().toString(kStoredDate);
    const QDateTime when = parseDate(value.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')));
    return when.isValid() ? when.toString(kStoredDate) : value.toString();
}

// Returns an empty string for a good media ID, otherwise the message to show.
QString mediaIdProblem(const QString &mediaId)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    if (!hex.match(mediaId).hasMatch())
        return QStringLiteral("Media ID mora imati tačno 16 heksadecimalnih cifara");
    // The expected check byte as two upper-case hex digits, zero-padded, so a value of 5 becomes
    // "05"; it must equal the ID's first two digits, compared without case.
    const QString check = QStringLiteral("%1").arg(MediaIDCRC(mediaId), 2, 16, QLatin1Char('0')).toUpper();
    if (mediaId.left(2).toUpper() != check)
        return QStringLiteral("pogrešan kontrolni bajt Media ID-a (treba %1)").arg(check);
    return QString();
}

// Person IDs are lower-cased and media IDs upper-cased, so "Ab" with "0f…" and "aB" with "0F…"
// give the same key; the newline keeps the two parts from running together.
QString pairKey(const QString &person, const QString &mediaId)
{
    return person.toLower() + QLatin1Char('\n') + mediaId.toUpper();
}

// Keyed by lower-cased person ID; each entry keeps the ID as stored and its PIN.
QHash<QString, StoredPerson> storedPersons(const QSqlDatabase &db)
{
    QHash<QString, StoredPerson> out;
    QSqlQuery q = select(db, QStringLiteral("SELECT IDZaposlenog, PinKod FROM Zaposleni"));
    while (q.next())
        out.insert(q.value(0).toString().toLower(), {q.value(0).toString(), q.value(1).toString()});
    return out;
}

// The stored date of each assignment, by person and media ID.
QHash<QString, QString> storedAssignments(const QSqlDatabase &db)
{
    QHash<QString, QString> out;
    QSqlQuery q = select(db, QStringLiteral("SELECT IDZaposlenog, IDNo, DatumDodeljivanja FROM Zaposleni_IDMemorija"));
    while (q.next())
        out.insert(pairKey(q.value(0).toString(), q.value(1).toString()), storedDate(q.value(2)));
    return out;
}

} // namespace

// Each file row gives exactly one plan row. It is Error with its problems joined, or else New,
// Unchanged or Change against the stored assignment of the same person and media ID.
void planMedia(const QSqlDatabase &db, const ColumnMap &map, const CsvRead::Table &table, Plan &plan)
{
    const QHash<QString, StoredPerson> persons = storedPersons(db);
    const QHash<QString, QString> assignments = storedAssignments(db);
    QHash<QString, QString> activeHolder;
    // Which person each active media ID is with, keyed by upper-cased media ID.
    QSqlQuery active = select(db, QStringLiteral("SELECT IDNo, IDZaposlenog FROM viewMediaIDActive"));
    while (active.next())
        activeHolder.insert(active.value(0).toString().toUpper(), active.value(1).toString());
    // Upper-cased media IDs already met in the file, each mapped to the line that first had it.
    QHash<QString, int> seen;
    for (const CsvRead::Row &fileRow : table.rows) {
        Row row{fileRow.line, valuesOf(map, fileRow.fields), Verdict::Error, QString()};
        QStringList &v = row.values;
        QStringList problems;
        // An unknown person leaves the value as typed; a known one is replaced by its stored
        // spelling, so later comparisons and the commit use the database's ID.
        const StoredPerson person = persons.value(v[Person].toLower());
        if (person.id.isEmpty())
            problems.append(QStringLiteral("nepoznata osoba %1").arg(v[Person]));
        else
            v[Person] = person.id;
        const QString mediaProblem = mediaIdProblem(v[MediaId]);
        if (!mediaProblem.isEmpty())
            problems.append(mediaProblem);
        // An empty media ID is never recorded, so several empty cells do not report each other as
        // repeats; the format check has already flagged them.
        const QString key = v[MediaId].toUpper();
        if (seen.contains(key))
            problems.append(QStringLiteral("Media ID se ponavlja u fajlu (%1)").arg(lineText(seen.value(key))));
        else if (!key.isEmpty())
            seen.insert(key, row.line);
        const QString holder = activeHolder.value(key);
        // A media ID that is active with someone else is refused; one active with the same person
        // passes.
        if (!holder.isEmpty() && holder.compare(v[Person], Qt::CaseInsensitive) != 0)
            problems.append(QStringLiteral("Media ID je aktivan kod osobe %1").arg(holder));
        // A valid date is rewritten in kStoredDate, so a day.month.year cell with no time becomes
        // year-month-day at 00:00:00, the form commitMedia parses back.
        const QDateTime when = parseDate(v[Date]);
        if (!when.isValid())
            problems.append(QStringLiteral("neispravan datum \"%1\"").arg(v[Date]));
        else
            v[Date] = when.toString(kStoredDate);
        if (!problems.isEmpty()) {
            row.note = problems.join(QStringLiteral("; "));
        } else if (!assignments.contains(pairKey(v[Person], v[MediaId]))) {
            row.verdict = Verdict::New;
        } else {
            // For a pair that is already stored only the date can differ: equal text after
            // normalising is Unchanged, otherwise the note shows old → new.
            const QString was = assignments.value(pairKey(v[Person], v[MediaId]));
            row.verdict = was == v[Date] ? Verdict::Unchanged : Verdict::Change;
            if (row.verdict == Verdict::Change)
                row.note = QStringLiteral("datum: %1 → %2").arg(was, v[Date]);
        }
        plan.rows.append(row);
    }
}

// Writes only New and Change rows and returns their count. The stored persons and assignments are
// read again inside the transaction, so the audit's old dates are those stored at commit time.
int commitMedia(TdmGZ &gz, const Plan &plan)
{
    int written = 0;
    // Everything below runs in connMain's transaction, so a throw from any row leaves none of the
    // rows written.
    gz.connMain->transaction([&] {
        const QSqlDatabase db = gz.connMain->database();
        const QHash<QString, StoredPerson> persons = storedPersons(db);
        const QHash<QString, QString> assignments = storedAssignments(db);
        QSqlQuery insert(db);
        QSqlQuery update(db);
        // Both statements are prepared once and reused for every row, with values bound by
        // position.
        if (!insert.prepare(QStringLiteral("INSERT INTO Zaposleni_IDMemorija (IDNo, IDZaposlenog, DatumDodeljivanja) "
                                           "VALUES (?, ?, ?)"))
            || !update.prepare(QStringLiteral("UPDATE Zaposleni_IDMemorija SET DatumDodeljivanja = ? "
                                              "WHERE IDZaposlenog = ? AND IDNo = ?")))
            throw DbError(insert.lastError().text() + update.lastError().text());
        QHash<QString, QString> pins;
        for (const Row &row : plan.rows) {
            const QStringList &v = row.values;
            // The date is bound as a date-time, while the audit receives its text form.
            const QDateTime when = QDateTime::fromString(v[Date], kStoredDate);
            const AuditTrail::Fields key = {{QStringLiteral("IDZaposlenog"), v[Person]},
                                            {QStringLiteral("IDNo"), v[MediaId]}};
            QSqlQuery *statement = nullptr;
            if (row.verdict == Verdict::New) {
                AuditTrail::recordNew(db, QStringLiteral("Zaposleni_IDMemorija"), key,
                                      {{QStringLiteral("DatumDodeljivanja"), v[Date]}}, AuditTrail::Action::Link);
                // The binding order follows the insert's columns: media ID, person, date.
                insert.addBindValue(v[MediaId]);
                insert.addBindValue(v[Person]);
                insert.addBindValue(when);
                statement = &insert;
            } else if (row.verdict == Verdict::Change) {
                AuditTrail::recordChange(
                    db, QStringLiteral("Zaposleni_IDMemorija"), key,
                    {{QStringLiteral("DatumDodeljivanja"), assignments.value(pairKey(v[Person], v[MediaId]))}},
                    {{QStringLiteral("DatumDodeljivanja"), v[Date]}});
                // The binding order follows the update: the date, then the person and media ID of
                // the WHERE clause.
                update.addBindValue(when);
                update.addBindValue(v[Person]);
                update.addBindValue(v[MediaId]);
                statement = &update;
            } else {
                continue;
            }
            // A failing row throws with its file line, which rolls back the whole import.
            if (!statement->exec())
                throw DbError(lineText(row.line) + QStringLiteral(": ") + statement->lastError().text());
            ++written;
            // Records each written person's stored PIN once, however many of their rows were
            // written.
            pins.insert(v[Person], persons.value(v[Person].toLower()).pin);
        }
        // The persons' PIN-bearing media IDs follow the new assignments, as after the
        // media-ID dialog; one that cannot be rebuilt is not the assignment's failure.
        RebuildPinBearingMediaIDs(db, pins);
    });
    return written;
}

} // namespace CsvImport
