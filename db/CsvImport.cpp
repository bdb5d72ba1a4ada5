/*
 * Matches a CSV header against the known columns of each import kind, maps each row's fields into
 * the database's column order, and hands planning and committing to the per-kind functions. Header
 * captions match a column's own name or one of its listed captions after case, blanks, punctuation
 * and diacritics are folded away. A missing required column becomes the plan's problem and stops
 * planning, and commit refuses any plan that is not writable before anything is written.
 */
#include "db/CsvImportParts.h"

#include "db/DbError.h"

namespace CsvImport {

namespace {

struct ColumnNames
{
    QString column;
    QStringList captions; // besides the column's own name
    bool required;
};

// The list order fixes the order of ColumnMap positions and therefore of each Row's values.
const QList<ColumnNames> &namesOf(Kind kind)
{
    static const QList<ColumnNames> persons = {
        {QStringLiteral("IDZaposlenog"), {QStringLiteral("ID")}, true},
        {QStringLiteral("Prezime"), {}, true},
        {QStringLiteral("Ime"), {}, true},
        {QStringLiteral("IDSektora"), {QStringLiteral("Sektor"), QStringLiteral("ID Sektora")}, true},
        {QStringLiteral("PinKod"), {QStringLiteral("PIN kod")}, false},
    };
    static const QList<ColumnNames> media = {
        {QStringLiteral("IDZaposlenog"), {QStringLiteral("ID")}, true},
        {QStringLiteral("IDNo"), {QStringLiteral("Media ID")}, true},
        {QStringLiteral("DatumDodeljivanja"),
         {QStringLiteral("Važi od"), QStringLiteral("Datum i vreme"), QStringLiteral("Datum")}, true},
    };
    return kind == Kind::Persons ? persons : media;
}

// Captions compare without regard to case, blanks or diacritics ("Vazi od", "PIN KOD").
QString folded(const QString &caption)
{
    QString out;
    // NFD splits accented letters into base letter plus mark; marks, blanks and punctuation are
    // dropped, so "ID Sektora" folds to "idsektora" and matches "IDSektora", and "Važi od" becomes
    // "vaziod".
    for (QChar c : caption.normalized(QString::NormalizationForm_D)) {
        if (c.isLetterOrNumber() && c.category() != QChar::Mark_NonSpacing)
            out.append(c.toLower());
    }
    // đ has no decomposition, so it is replaced after lowercasing; "Đ" has already become "đ" by
    // then.
    return out.replace(QStringLiteral("đ"), QStringLiteral("dj"));
}

// The first header column matching any accepted name wins; -1 when none does.
int positionOf(const ColumnNames &names, const QStringList &header)
{
    QStringList wanted = names.captions;
    wanted.prepend(names.column);
    for (qsizetype i = 0; i < header.size(); ++i) {
        for (const QString &w : wanted) {
            if (folded(header.at(i)) == folded(w))
                return int(i);
        }
    }
    return -1;
}

} // namespace

QStringList columns(Kind kind)
{
    QStringList out;
    for (const ColumnNames &n : namesOf(kind))
        out.append(n.column);
    return out;
}

ColumnMap mapColumns(Kind kind, const QStringList &header)
{
    ColumnMap map;
    QStringList missing;
    for (const ColumnNames &n : namesOf(kind)) {
        // Exactly one position per known column, -1 for any column the header lacks, optional or
        // required.
        map.positions.append(positionOf(n, header));
        if (n.required && map.positions.last() < 0)
            missing.append(n.column);
    }
    map.missing = missing.join(QStringLiteral(", "));
    return map;
}

std::optional<Kind> kindOf(const QStringList &header)
{
    // A media file names IDNo; a person file the names.
    if (mapColumns(Kind::Media, header).missing.isEmpty())
        return Kind::Media;
    if (mapColumns(Kind::Persons, header).missing.isEmpty())
        return Kind::Persons;
    return std::nullopt;
}

QStringList valuesOf(const ColumnMap &map, const QStringList &fields)
{
    QStringList out;
    // A -1 position or a field past the end of a short row yields an empty value; present values
    // are trimmed.
    for (int position : map.positions)
        out.append(position >= 0 && position < fields.size() ? fields.at(position).trimmed() : QString());
    return out;
}

QString lineText(int line)
{
    return QStringLiteral("red %1").arg(line);
}

QString kindText(Kind kind)
{
    return kind == Kind::Persons ? QStringLiteral("Osobe") : QStringLiteral("Media ID");
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::New:
        return QStringLiteral("novo");
    case Verdict::Change:
        return QStringLiteral("izmena");
    case Verdict::Unchanged:
        return QStringLiteral("bez izmene");
    case Verdict::Error:
        break;
    }
    // Error, and any value outside the enum, yields "greška".
    return QStringLiteral("greška");
}

int Plan::count(Verdict verdict) const
{
    int n = 0;
    for (const Row &row : rows)
        n += row.verdict == verdict ? 1 : 0;
    return n;
}

Plan plan(const QSqlDatabase &db, Kind kind, const CsvRead::Table &table)
{
    Plan plan;
    plan.kind = kind;
    plan.encoding = table.encoding;
    plan.delimiter = table.delimiter;
    const ColumnMap map = mapColumns(kind, table.header);
    // With a problem set the plan has no rows and writable() is false.
    if (!map.missing.isEmpty()) {
        plan.problem = QStringLiteral("Zaglavlje fajla ne imenuje kolone: %1.").arg(map.missing);
        return plan;
    }
    if (kind == Kind::Persons)
        planPersons(db, map, table, plan);
    else
        planMedia(db, map, table, plan);
    return plan;
}

int commit(TdmGZ &gz, const Plan &plan)
{
    // Checked before dispatching, so a refused plan writes nothing at all.
    if (!plan.writable())
        throw DbError(QStringLiteral("The import has refused rows; nothing is written."));
    return plan.kind == Kind::Persons ? commitPersons(gz, plan) : commitMedia(gz, plan);
}

} // namespace CsvImport
