/*
 * Builds the audit-trail SQL as text with named placeholders. where() adds one condition per
 * filled Filter field, and parameters() fills a value for the same fields, so the two must stay in
 * step. selectText orders newest first and limits with TOP on SQL Server or LIMIT on SQLite;
 * countText uses the same conditions.
 */
#include "db/AuditQuery.h"

#include <QStringList>

namespace AuditQuery {

namespace {

// LIKE patterns take the typed text literally.
QString literal(const QString &text)
{
    // Backslashes are doubled first, so the backslashes added before % and _ are not doubled
    // again. For example, a_b becomes a\_b, which matches literally under ESCAPE '\'.
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('%'), QLatin1String("\\%"));
    out.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return out;
}

QString where(const SqlDialect &dialect, const Filter &f)
{
    QStringList conditions;
    if (f.from.isValid())
        conditions.append(QStringLiteral("d.Vreme >= :OdVremena"));
    if (f.to.isValid())
        conditions.append(QStringLiteral("d.Vreme < :DoVremena"));
    if (!f.user.isEmpty())
        conditions.append(QStringLiteral("d.Korisnik = :Korisnik"));
    if (!f.action.isEmpty())
        conditions.append(QStringLiteral("d.Akcija = :Akcija"));
    if (!f.record.isEmpty()) {
        // The key itself, or one part of a key of two ("P1 / G1"), or the values of the
        // row; or a person of that name, whose ID leads every key about them. The
        // persons are looked up once, not for every record.
        const bool lite = dialect.kind() == SqlDialect::Sqlite;
        // The key up to its first ' / '. Appending ' / ' gives the whole key when there is none.
        // On SQLite this compares without case.
        const QString keyHead = lite ? QStringLiteral("substr(d.Kljuc, 1, instr(d.Kljuc || ' / ', ' / ') - 1) COLLATE NOCASE")
                                     : QStringLiteral("LEFT(d.Kljuc, CHARINDEX(' / ', d.Kljuc + ' / ') - 1)");
        const QString fullName = dialect.concat({QStringLiteral("z.Prezime"), QStringLiteral("' '"), QStringLiteral("z.Ime")});
        const QString nameFirst = dialect.concat({QStringLiteral("z.Ime"), QStringLiteral("' '"), QStringLiteral("z.Prezime")});
        // Each placeholder appears once. For that reason, parameters() binds a twin for every
        // repeated value.
        conditions.append(
            QStringLiteral("(d.Kljuc = :Zapis OR d.Kljuc LIKE :ZapisPrvi ESCAPE '\\' OR d.Kljuc LIKE :ZapisDrugi ESCAPE '\\'"
                           " OR d.Pre LIKE :ZapisTekst ESCAPE '\\' OR d.Posle LIKE :ZapisTekst2 ESCAPE '\\'"
                           " OR %1 IN (SELECT z.IDZaposlenog FROM Zaposleni z"
                           " WHERE %2 LIKE :Ime1 ESCAPE '\\' OR %3 LIKE :Ime2 ESCAPE '\\'))")
                .arg(keyHead, fullName, nameFirst));
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

const QString kColumns = QStringLiteral("d.ID, d.Vreme, d.Racunar, d.Korisnik, d.Tabela, d.Kljuc, d.Akcija, d.Pre, d.Posle");

} // namespace

QString selectText(const SqlDialect &dialect, const Filter &filter, int limit)
{
    // A limit of zero or less adds neither TOP nor LIMIT.
    const bool top = limit > 0 && dialect.kind() == SqlDialect::SqlServer;
    const bool tail = limit > 0 && dialect.kind() == SqlDialect::Sqlite;
    return QStringLiteral("SELECT %1%2 FROM tblDorvDnevnikIzmena d%3 ORDER BY d.ID DESC%4")
        .arg(top ? QStringLiteral("TOP %1 ").arg(limit) : QString(), kColumns, where(dialect, filter),
             tail ? QStringLiteral(" LIMIT %1").arg(limit) : QString());
}

QString countText(const SqlDialect &dialect, const Filter &filter)
{
    return QStringLiteral("SELECT COUNT(*) AS Broj FROM tblDorvDnevnikIzmena d") + where(dialect, filter);
}

QVariantMap parameters(const Filter &f)
{
    // Times as text in the stored form, which both databases compare as dates.
    const QString stamp = QStringLiteral("yyyy-MM-dd 00:00:00");
    QVariantMap p;
    if (f.from.isValid())
        p.insert(QStringLiteral("OdVremena"), f.from.toString(stamp));
    if (f.to.isValid())
        p.insert(QStringLiteral("DoVremena"), f.to.addDays(1).toString(stamp));
    if (!f.user.isEmpty())
        p.insert(QStringLiteral("Korisnik"), f.user);
    if (!f.action.isEmpty())
        p.insert(QStringLiteral("Akcija"), f.action);
    if (!f.record.isEmpty()) {
        const QString text = literal(f.record);
        // The exact match uses the typed text unchanged. The LIKE patterns use the escaped text:
        // ZapisPrvi matches the first part of a two-part key, ZapisDrugi the last part.
        p.insert(QStringLiteral("Zapis"), f.record);
        p.insert(QStringLiteral("ZapisPrvi"), text + QStringLiteral(" / %"));
        p.insert(QStringLiteral("ZapisDrugi"), QStringLiteral("% / ") + text);
        // A value as written into the row's text: "=Perić;" or "=Perić" at the end.
        p.insert(QStringLiteral("ZapisTekst"), QStringLiteral("%=") + text + QStringLiteral("%"));
        p.insert(QStringLiteral("ZapisTekst2"), QStringLiteral("%=") + text + QStringLiteral("%"));
        p.insert(QStringLiteral("Ime1"), QStringLiteral("%") + text + QStringLiteral("%"));
        p.insert(QStringLiteral("Ime2"), QStringLiteral("%") + text + QStringLiteral("%"));
    }
    return p;
}

QString usersText()
{
    return QStringLiteral("SELECT DISTINCT Korisnik FROM tblDorvDnevnikIzmena ORDER BY Korisnik");
}

} // namespace AuditQuery
