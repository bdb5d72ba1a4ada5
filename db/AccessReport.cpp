/*
 * Builds the door-access report. statement() puts together the scope's query as a UNION of direct
 * and group links. ServingContacts::read turns a second query into one serving text per door.
 * read() runs the statement, finds each shown column by name in the result and replaces the
 * served-by cell with that door's serving text. Shared constants for columns, mode labels and the
 * serving-contact condition keep the statement, the columns and ServingContacts in step.
 */
#include "db/AccessReport.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/SqlRun.h"

#include <QDir>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace AccessReport {

namespace {

// Each column pairs the alias the statement selects with its caption. kDoor, kWritten and
// kServedBy take their fields from the header constants, so both sides name the same fields.
const Column kDoor{DoorField, QStringLiteral("Tačka pristupa")};
const Column kDoorName{QStringLiteral("NazivTacke"), QStringLiteral("Naziv tačke pristupa")};
const Column kPerson{QStringLiteral("IDZaposlenog"), QStringLiteral("ID osobe")};
const Column kSurname{QStringLiteral("Prezime"), QStringLiteral("Prezime")};
const Column kName{QStringLiteral("Ime"), QStringLiteral("Ime")};
const Column kDepartment{QStringLiteral("Sektor"), QStringLiteral("Sektor")};
const Column kHow{QStringLiteral("Kako"), QStringLiteral("Kako")};
const Column kZone{QStringLiteral("Zona"), QStringLiteral("Zona")};
const Column kMode{QStringLiteral("Pristup"), QStringLiteral("Pristup")};
const Column kInterval{QStringLiteral("VremenskiInterval"), QStringLiteral("Vremenski interval")};
const Column kKey{QStringLiteral("IDNo"), QStringLiteral("Medij (IDNo)")};
const Column kWritten{WrittenField, QStringLiteral("Upisuje se u kontroler")};
const Column kServedBy{ServedByField, QStringLiteral("Kontroleri i kontakti")};

// Indexed by access mode. modeCase and modeText both use it, so the SQL labels match the text
// labels.
const char *const kModes[] = {"0 - bez PIN koda", "1 - sa PIN kodom", "2 - i sa i bez PIN koda"};

// A contact serves its door when its controller exists and its table is one the
// controllers' memory has.
const QString kServingContacts = QStringLiteral(
    "tblDorvKontaktiKontrolera_TackePristupa kt "
    "JOIN tblDorvKontakti k ON k.IDKontakta = kt.IDKontakta "
    "JOIN tblDorvKontroleri c ON c.IDKontrolera = k.idkontrolera");
// This condition is used both in each branch's EXISTS and in ServingContacts::read. As a result,
// every door in the report has serving text.
const QString kServingTables = QStringLiteral("k.MerodavnaTabela IN (1, 2)");

// Mode 1 gives '1 - sa PIN kodom'. A value outside 0 to 2 falls to ELSE and shows as the number
// itself, as in modeText.
QString modeCase(const QString &mode)
{
    QString out = QStringLiteral("CASE %1").arg(mode);
    for (int m = 0; m < 3; ++m)
        out += QStringLiteral(" WHEN %1 THEN '%2'").arg(m).arg(QLatin1String(kModes[m]));
    return out + QStringLiteral(" ELSE CAST(%1 AS NVARCHAR(10)) END").arg(mode);
}

// The query returns the ID first and the name second. No row gives nullopt, and a blank name gives
// the ID alone. ID 'T1' with name 'Kapija' gives 'Kapija (T1)'.
std::optional<QString> title(QSqlDatabase db, const QString &sql, const QString &id)
{
    QSqlQuery q = RunPrepared(db, sql, {id});
    if (!q.next())
        return std::nullopt;
    const QString name = q.value(1).toString().trimmed();
    return name.isEmpty() ? q.value(0).toString() : QStringLiteral("%1 (%2)").arg(name, q.value(0).toString());
}

} // namespace

// Scope::All leaves the switch and takes the full list. The door scope drops the door columns and
// kServedBy; the person scope drops the person columns.
QList<Column> columns(Scope scope)
{
    switch (scope) {
    case Scope::Door:
        return {kPerson, kSurname, kName, kDepartment, kHow, kZone, kMode, kInterval, kKey, kWritten};
    case Scope::Person:
        return {kDoor, kDoorName, kHow, kZone, kMode, kInterval, kKey, kWritten, kServedBy};
    case Scope::All:
        break;
    }
    return {kDoor,   kDoorName, kPerson,   kSurname, kName,    kDepartment, kHow,
            kZone,   kMode,     kInterval, kKey,     kWritten, kServedBy};
}

QString modeText(int mode)
{
    return mode >= 0 && mode < 3 ? QString::fromLatin1(kModes[mode]) : QString::number(mode);
}

// The name bound here must match the placeholder statement() writes for the scope. All has no
// placeholder, so read() binds nothing.
QString parameter(Scope scope)
{
    switch (scope) {
    case Scope::Door:
        return DoorField;
    case Scope::Person:
        return kPerson.field;
    case Scope::All:
        break;
    }
    return {};
}

QString statement(const SqlDialect &dialect, Scope scope)
{
    // The result is the interval ID with its start and end cut to HH:MM, such as 'I1
    // (08:00-16:00)'. Whenever this text is null, the branch's COALESCE shows the link's bare
    // interval ID instead.
    const QString interval = dialect.concat({QStringLiteral("vi.IDIntervala"), QStringLiteral("' ('"),
                                             dialect.adapt(QStringLiteral("CONVERT(VARCHAR(5), vi.Od, 108)")),
                                             QStringLiteral("'-'"),
                                             dialect.adapt(QStringLiteral("CONVERT(VARCHAR(5), vi.Do, 108)")),
                                             QStringLiteral("')'")});
    QString where;
    QString order;
    switch (scope) {
    case Scope::Door:
        where = QStringLiteral(" AND tp.IDTackePristupa = :IDTackePristupa");
        order = QStringLiteral("Prezime, Ime, IDZaposlenog, Kako, Zona, IDNo, UpisaniIDNo");
        break;
    case Scope::Person:
        where = QStringLiteral(" AND z.IDZaposlenog = :IDZaposlenog");
        order = QStringLiteral("IDTackePristupa, Kako, Zona, IDNo, UpisaniIDNo");
        break;
    case Scope::All:
        order = QStringLiteral("IDTackePristupa, Prezime, Ime, IDZaposlenog, Kako, Zona, IDNo, UpisaniIDNo");
        break;
    }
    // One branch per kind of link, each from the door to the person, so the database can
    // follow its indexes from either end. The active media IDs are the assignments that
    // viewMediaIDActive holds, looked up per person rather than worked out for everyone.
    const auto branch = [&](const QString &how, const QString &links, const QString &person) {
        // Each branch goes from the door through its zones and the links to the person, and joins
        // only active media IDs. The derived table f gives one row per form the mode allows: Oblik
        // 0 (plain) for modes 0 and 2, Oblik 1 (PIN-bearing, non-empty) for modes 1 and 2. So mode
        // 2 with both forms gives two rows, and a grant with no form gives one row with
        // UpisaniIDNo null. Kontroleri carries the door ID until read() replaces it.
        return QStringLiteral(
                   "SELECT tp.IDTackePristupa AS IDTackePristupa, tp.Naziv AS NazivTacke, "
                   "z.IDZaposlenog AS IDZaposlenog, z.Prezime AS Prezime, z.Ime AS Ime, s.NazivSektora AS Sektor, "
                   "%1 AS Kako, COALESCE(zo.Naziv, zo.IDZone) AS Zona, %2 AS Pristup, "
                   "COALESCE(%3, CAST(lz.IDVremenskogintervala AS NVARCHAR(10))) AS VremenskiInterval, "
                   "m.IDNo AS IDNo, CASE f.Oblik WHEN 0 THEN m.IDNo WHEN 1 THEN m.IDNoSaPinKodom END AS UpisaniIDNo, "
                   "tp.IDTackePristupa AS Kontroleri "
                   "FROM tblDorvTackePristupa tp "
                   "JOIN tblDorvZone_TackePristupa zt ON zt.IDTackePristupa = tp.IDTackePristupa "
                   "JOIN tblDorvZone zo ON zo.IDZone = zt.IDZone "
                   "%4 "
                   "JOIN Zaposleni z ON z.IDZaposlenog = %5 "
                   "LEFT JOIN Sektor s ON s.IDSektora = z.IDSektora "
                   "LEFT JOIN tblDorvVremenskiIntervali vi "
                   "ON vi.IDIntervala = CAST(lz.IDVremenskogintervala AS NVARCHAR(10)) "
                   "LEFT JOIN Zaposleni_IDMemorija m ON m.IDZaposlenog = z.IDZaposlenog AND EXISTS "
                   "(SELECT 1 FROM viewMediaIDActive a WHERE a.IDZaposlenog = m.IDZaposlenog AND a.IDNo = m.IDNo) "
                   "LEFT JOIN (SELECT 0 AS Oblik UNION ALL SELECT 1) f "
                   "ON (f.Oblik = 0 AND lz.UkljucenIPinKod IN (0, 2)) "
                   "OR (f.Oblik = 1 AND lz.UkljucenIPinKod IN (1, 2) "
                   "AND m.IDNoSaPinKodom IS NOT NULL AND m.IDNoSaPinKodom <> '') "
                   "WHERE EXISTS (SELECT 1 FROM %6 WHERE kt.IDTackePristupa = tp.IDTackePristupa AND %7)%8")
            .arg(how, modeCase(QStringLiteral("lz.UkljucenIPinKod")), interval, links, person, kServingContacts,
                 kServingTables, where);
    };
    const QString direct = branch(QStringLiteral("'direktno'"),
                                  QStringLiteral("JOIN tblDorvOsobe_Zone lz ON lz.IDZone = zo.IDZone"),
                                  QStringLiteral("lz.IDZaposlenog"));
    // The group branch reaches people through the group's zone links and group membership, and its
    // Kako text names the group.
    const QString viaGroup = branch(
        dialect.concat({QStringLiteral("'preko grupe '"), QStringLiteral("COALESCE(g.Naziv, g.IDGrupe)")}),
        QStringLiteral("JOIN tblDorvGrupe_Zone lz ON lz.IDZone = zo.IDZone "
                       "JOIN tblDorvGrupe g ON g.IDGrupe = lz.IDGrupe "
                       "JOIN tblDorvOsobe_Grupe og ON og.IDGrupe = g.IDGrupe"),
        QStringLiteral("og.IDZaposlenog"));
    // UNION drops the rows that links given twice would repeat.
    return direct + QStringLiteral(" UNION ") + viaGroup + QStringLiteral(" ORDER BY ") + order;
}

// Rows come ordered by door, controller and contact number. Each door-and-controller key, joined
// by a newline and lower-cased, keeps the heading of its first row, so the text follows that
// order. Controller 3 'Ulaz' of type X with contact 4 in table 2 gives 'Ulaz (3, X): kontakt 4
// (tabela 2)'.
ServingContacts ServingContacts::read(QSqlDatabase db)
{
    QSqlQuery q = RunPrepared(db, QStringLiteral("SELECT kt.IDTackePristupa, c.IDKontrolera, c.Naziv, c.Tip, "
                                                 "k.RBTouchKontakta, k.MerodavnaTabela FROM %1 WHERE %2 "
                                                 "ORDER BY kt.IDTackePristupa, c.IDKontrolera, k.RBTouchKontakta")
                                                 .arg(kServingContacts, kServingTables));
    // door -> controller -> its contacts, in the order read.
    QHash<QString, QStringList> controllersOfDoor;
    QHash<QString, QStringList> contacts;
    QHash<QString, QString> heading;
    while (q.next()) {
        const QString door = q.value(0).toString().toLower();
        const QString key = door + QLatin1Char('\n') + q.value(1).toString().toLower();
        if (!heading.contains(key)) {
            heading.insert(key, QStringLiteral("%1 (%2, %3)").arg(q.value(2).toString(), q.value(1).toString(),
                                                                 q.value(3).toString()));
            controllersOfDoor[door].append(key);
        }
        contacts[key].append(QStringLiteral("kontakt %1 (tabela %2)").arg(q.value(4).toString(), q.value(5).toString()));
    }
    // When a fetch fails, next() stops early. This check keeps partial contacts from passing as
    // complete.
    if (q.lastError().isValid())
        throw DbError(q.lastError().text());
    ServingContacts out;
    for (auto it = controllersOfDoor.cbegin(); it != controllersOfDoor.cend(); ++it) {
        QStringList parts;
        for (const QString &key : it.value())
            parts.append(heading.value(key) + QStringLiteral(": ") + contacts.value(key).join(QStringLiteral(", ")));
        out.m_text.insert(it.key(), parts.join(QStringLiteral("; ")));
    }
    return out;
}

std::optional<QString> doorTitle(QSqlDatabase db, const QString &id)
{
    return title(db, QStringLiteral("SELECT IDTackePristupa, Naziv FROM tblDorvTackePristupa WHERE IDTackePristupa = ?"),
                 id);
}

std::optional<QString> personTitle(QSqlDatabase db, const QString &id)
{
    const SqlDialect dialect = SqlDialect::of(db);
    return title(db,
                 QStringLiteral("SELECT IDZaposlenog, %1 FROM Zaposleni WHERE IDZaposlenog = ?")
                     .arg(dialect.concat({QStringLiteral("COALESCE(Prezime, '')"), QStringLiteral("' '"),
                                          QStringLiteral("COALESCE(Ime, '')")})),
                 id);
}

// Only the SQLite file, or the database and server names, are shown. A string that does not parse
// gives '(nepoznata)' instead of throwing.
QString describeDatabase(const QString &connectionString)
{
    try {
        const ConnectionSettings settings = ConnectionString::parse(connectionString);
        if (settings.kind == ConnectionSettings::Sqlite)
            return QDir::toNativeSeparators(settings.fileName);
        return QStringLiteral("%1 na serveru %2").arg(settings.database, settings.server);
    } catch (const DbError &) {
        return QStringLiteral("(nepoznata)");
    }
}

// The serving contacts are read before the report statement runs.
Table read(QSqlDatabase db, Scope scope, const QString &id)
{
    const QList<Column> shown = columns(scope);
    const ServingContacts serving = ServingContacts::read(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(statement(SqlDialect::of(db), scope)))
        throw DbError(q.lastError().text());
    if (scope != Scope::All)
        q.bindValue(QLatin1Char(':') + parameter(scope), id);
    if (!q.exec())
        throw DbError(q.lastError().text());
    QList<int> fields;
    for (const Column &c : shown)
        fields.append(q.record().indexOf(c.field));
    Table table;
    for (const Column &c : shown)
        table.captions.append(c.caption);
    // The result is -1 for the door scope, whose columns leave the served-by column out. Its
    // serving text is empty for a door with no entry.
    const int servedBy = int(shown.indexOf(kServedBy, 0));
    while (q.next()) {
        QStringList row;
        row.reserve(fields.size());
        for (int f : fields)
            row.append(q.value(f).toString());
        if (servedBy >= 0)
            row[servedBy] = serving.of(row[servedBy]);
        table.rows.append(row);
    }
    if (q.lastError().isValid())
        throw DbError(q.lastError().text());
    return table;
}

} // namespace AccessReport
