// The import of persons: ID, surname, first name, department and (if the file has it) PIN.
#include "db/AuditTrail.h"
#include "db/CsvImportParts.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cctype>

namespace CsvImport {

namespace {

// Indexes into a row's values in the persons kind's column order; Pin holds a value only when the
// file has that column.
enum Column { Id, Surname, Name, Department, Pin };

// The longest accepted ID, surname and first name. The department is not length-checked, since it
// is replaced by a stored ID.
constexpr int kTextLength = 50;

// A person's stored fields, compared with the file's to find changes and logged as the old values
// of a change.
struct StoredPerson
{
    QString surname, name, department, pin;
};

// Runs a forward-only query and throws DbError with the driver's text on failure.
QSqlQuery select(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
    return q;
}

// Prepares a statement for repeated use; a failure throws at once instead of at each run.
QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    return q;
}

// Binds values by position from zero in list order, so callers must build the list in the
// placeholders' order.
void run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw DbError(q.lastError().text());
}

// Needs exactly four characters, each a hexadecimal digit in either case: "0A1f" passes, while
// "12G4" and "123" fail.
bool isPin(const QString &pin)
{
    if (pin.size() != 4)
        return false;
    for (QChar c : pin) {
        if (!isxdigit(c.toLatin1()))
            return false;
    }
    return true;
}

// Departments by ID, and by name where the name is one department's only.
class Departments
{
public:
    explicit Departments(const QSqlDatabase &db)
    {
        QSqlQuery q = select(db, QStringLiteral("SELECT IDSektora, NazivSektora FROM Sektor"));
        while (q.next()) {
            const QString id = q.value(0).toString();
            // IDs are looked up without case but returned as stored.
            m_ids.insert(id.toLower(), id);
            const QString name = q.value(1).toString().toLower();
            // A name met a second time is mapped to an empty ID, so a name shared by two
            // departments finds nothing and the row reports an unknown department.
            m_byName.insert(name, m_byName.contains(name) ? QString() : id);
        }
    }
    // The stored ID the text stands for, or empty.
    QString find(const QString &text) const
    {
        const QString key = text.toLower();
        // An ID match wins over a name match, so a department whose name equals another
        // department's ID finds that other department.
        return m_ids.contains(key) ? m_ids.value(key) : m_byName.value(key);
    }

private:
    QHash<QString, QString> m_ids;
    QHash<QString, QString> m_byName;
};

// Keyed by lower-cased person ID, the same key planPersons and commitPersons look up.
QHash<QString, StoredPerson> storedPersons(const QSqlDatabase &db)
{
    QHash<QString, StoredPerson> out;
    QSqlQuery q = select(db, QStringLiteral("SELECT IDZaposlenog, Prezime, Ime, IDSektora, PinKod FROM Zaposleni"));
    while (q.next()) {
        out.insert(q.value(0).toString().toLower(), {q.value(1).toString(), q.value(2).toString(),
                                                     q.value(3).toString(), q.value(4).toString()});
    }
    return out;
}

// Checks a row with no database access; the department is checked against stored departments
// later.
QStringList problemsOf(const QStringList &v, bool hasPin)
{
    QStringList problems;
    if (v[Id].isEmpty() || v[Surname].isEmpty() || v[Name].isEmpty() || v[Department].isEmpty())
        problems.append(QStringLiteral("ID, prezime, ime i sektor moraju biti popunjeni"));
    for (int c : {Id, Surname, Name}) {
        if (v[c].size() > kTextLength)
            problems.append(QStringLiteral("%1 je duže od %2 znakova").arg(columns(Kind::Persons).at(c)).arg(kTextLength));
    }
    // An empty PIN passes; only a filled one must have the right form.
    if (hasPin && !v[Pin].isEmpty() && !isPin(v[Pin]))
        problems.append(QStringLiteral("PIN kod mora imati tačno 4 heksadecimalne cifre"));
    return problems;
}

// An empty result makes the row Unchanged. The arrays are indexed by Column, so index 0 (Id) is
// only a placeholder.
QString changesOf(const QStringList &v, const StoredPerson &s, bool hasPin)
{
    QStringList changes;
    const QString labels[] = {QString(), QStringLiteral("prezime"), QStringLiteral("ime"), QStringLiteral("sektor")};
    const QString stored[] = {QString(), s.surname, s.name, s.department};
    for (int c : {Surname, Name, Department}) {
        // The department is compared without case, because planPersons has already replaced the
        // file's value with a stored ID; surname and name must match exactly.
        const bool same = c == Department ? v[c].compare(stored[c], Qt::CaseInsensitive) == 0 : v[c] == stored[c];
        if (!same)
            changes.append(QStringLiteral("%1: %2 → %3").arg(labels[c], stored[c], v[c]));
    }
    // The PIN is compared only when the file carries it, and the note names the change without
    // showing either PIN.
    if (hasPin && v[Pin] != s.pin)
        changes.append(QStringLiteral("PIN kod"));
    return changes.join(QStringLiteral("; "));
}

// The file row's audited fields, with PinKod only when the file has that column.
AuditTrail::Fields fieldsOf(const QStringList &v, bool hasPin)
{
    AuditTrail::Fields out = {{QStringLiteral("Prezime"), v[Surname]},
                              {QStringLiteral("Ime"), v[Name]},
                              {QStringLiteral("IDSektora"), v[Department]}};
    if (hasPin)
        out.append({QStringLiteral("PinKod"), v[Pin]});
    return out;
}

} // namespace

void planPersons(const QSqlDatabase &db, const ColumnMap &map, const CsvRead::Table &table, Plan &plan)
{
    // The PIN column counts as present when its mapped position is not -1.
    plan.hasPin = map.positions.value(Pin) >= 0;
    const Departments departments(db);
    const QHash<QString, StoredPerson> stored = storedPersons(db);
    QHash<QString, int> seen;
    for (const CsvRead::Row &fileRow : table.rows) {
        Row row{fileRow.line, valuesOf(map, fileRow.fields), Verdict::Error, QString()};
        QStringList &v = row.values;
        QStringList problems = problemsOf(v, plan.hasPin);
        // IDs compare without case, so "a1" on a later line repeats "A1", and the note points at
        // the first line.
        const QString key = v[Id].toLower();
        if (!key.isEmpty() && seen.contains(key))
            problems.append(QStringLiteral("ID se ponavlja u fajlu (%1)").arg(lineText(seen.value(key))));
        else if (!key.isEmpty())
            seen.insert(key, row.line);
        // An empty department is already reported by problemsOf and is not looked up.
        if (!v[Department].isEmpty()) {
            const QString department = departments.find(v[Department]);
            if (department.isEmpty())
                problems.append(QStringLiteral("nepoznat sektor %1").arg(v[Department]));
            else
                v[Department] = department;
        }
        if (!problems.isEmpty()) {
            row.note = problems.join(QStringLiteral("; "));
        } else if (!stored.contains(key)) {
            row.verdict = Verdict::New;
        } else {
            // An existing person is a Change when changesOf finds any difference, with that list
            // as the note.
            row.note = changesOf(v, stored.value(key), plan.hasPin);
            row.verdict = row.note.isEmpty() ? Verdict::Unchanged : Verdict::Change;
        }
        plan.rows.append(row);
    }
}

// Writes New and Change rows in connMain's transaction and returns how many. The stored persons
// are read again inside it, so audit old values and PIN comparisons reflect the database at commit
// time.
int commitPersons(TdmGZ &gz, const Plan &plan)
{
    int written = 0;
    gz.connMain->transaction([&] {
        const QSqlDatabase db = gz.connMain->database();
        const QHash<QString, StoredPerson> stored = storedPersons(db);
        // With a PIN column the insert gains a fifth placeholder and the update a PinKod
        // assignment, matching the four or three values built below.
        const QString pinColumn = plan.hasPin ? QStringLiteral(", PinKod") : QString();
        QSqlQuery insert = prepared(db, QStringLiteral("INSERT INTO Zaposleni (IDZaposlenog, Prezime, Ime, IDSektora%1) "
                                                       "VALUES (?, ?, ?, ?%2)")
                                            .arg(pinColumn, plan.hasPin ? QStringLiteral(", ?") : QString()));
        QSqlQuery update = prepared(db, QStringLiteral("UPDATE Zaposleni SET Prezime = ?, Ime = ?, IDSektora = ?%1 "
                                                       "WHERE IDZaposlenog = ?")
                                            .arg(plan.hasPin ? QStringLiteral(", PinKod = ?") : QString()));
        QHash<QString, QString> newPins;
        QHash<QString, int> lineOf;
        for (const Row &row : plan.rows) {
            const QStringList &v = row.values;
            const AuditTrail::Fields key = {{QStringLiteral("IDZaposlenog"), v[Id]}};
            // Both statements share this list: the insert puts the ID before it, and the update
            // puts it after for its WHERE clause.
            QVariantList values = {v[Surname], v[Name], v[Department]};
            if (plan.hasPin)
                values.append(v[Pin]);
            if (row.verdict == Verdict::New) {
                AuditTrail::recordNew(db, QStringLiteral("Zaposleni"), key, fieldsOf(v, plan.hasPin));
                run(insert, QVariantList{v[Id]} + values);
            } else if (row.verdict == Verdict::Change) {
                const StoredPerson &s = stored.value(v[Id].toLower());
                // PinKod is always among the before fields, even when the file has no PIN column
                // and the update leaves it alone.
                const AuditTrail::Fields before = {{QStringLiteral("Prezime"), s.surname},
                                                   {QStringLiteral("Ime"), s.name},
                                                   {QStringLiteral("IDSektora"), s.department},
                                                   {QStringLiteral("PinKod"), s.pin}};
                AuditTrail::recordChange(db, QStringLiteral("Zaposleni"), key, before, fieldsOf(v, plan.hasPin));
                run(update, values + QVariantList{v[Id]});
            } else {
                continue;
            }
            ++written;
            // A new person's PIN counts only when filled, and an existing person's only when it
            // differs from the stored PIN.
            const bool pinChanged = plan.hasPin && (row.verdict == Verdict::New ? !v[Pin].isEmpty()
                                                                                 : v[Pin] != stored.value(v[Id].toLower()).pin);
            if (pinChanged) {
                newPins.insert(v[Id], v[Pin]);
                lineOf.insert(v[Id], row.line);
            }
        }
        // A person's new PIN goes into the PIN-bearing form of the media ID, as the
        // person dialog does it; one that cannot take it refuses the whole import.
        const QStringList skipped = RebuildPinBearingMediaIDs(db, newPins);
        // Reports the file line of the first skipped person; the throw rolls back every row of the
        // import.
        if (!skipped.isEmpty())
            throw DbError(QStringLiteral("%1: the PIN-bearing media ID cannot be rebuilt")
                              .arg(lineText(lineOf.value(skipped.first()))));
    });
    return written;
}

} // namespace CsvImport
