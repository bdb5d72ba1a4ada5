/*
 * Writes rows into the audit table, each stamped with the host name and the OS user. Fields are
 * ordered column-value pairs. describe() turns them into 'column=value; ...' text, masking PIN
 * columns and reducing bytes to their size. keyText joins key values with ' / '. Some record
 * functions read the stored row by its key and others take the caller's before-row; changeOf keeps
 * only the columns whose value differs.
 */
#include "db/AuditTrail.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>

namespace AuditTrail {

namespace {

struct ActionName
{
    Action action;
    const char *text;
};

// This is the order actionTexts offers. An Action not listed here gets empty text from actionText.
constexpr ActionName kActions[] = {
    {Action::New, "Novo"},
    {Action::Change, "Izmena"},
    {Action::Delete, "Brisanje"},
    {Action::Link, "Dodela"},
    {Action::Unlink, "Ukidanje dodele"},
    {Action::AccessMode, "Promena pristupa"},
    {Action::PinChanged, "Promena PIN koda"},
    {Action::ControllerWrite, "Upis u kontrolere"},
};

// Columns that hold a PIN, plainly or inside the PIN-bearing media ID.
bool isSecret(const QString &column)
{
    return column.compare(QLatin1String("PinKod"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("IDNoSaPinKodom"), Qt::CaseInsensitive) == 0;
}

bool isBytes(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QByteArray>();
}

// Dates as one text whichever way the driver hands them over.
QString plainText(const QVariant &value)
{
    // A QDateTime and an ISO text with 'T' or a space both become 'yyyy-MM-dd HH:mm:ss'. Missing
    // seconds become ':00' and fractions are dropped, so sameValue sees no change where only the
    // driver's form differs.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString text = value.toString();
    static const QRegularExpression isoDate(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d)[T ](\\d\\d:\\d\\d)(:\\d\\d)?(\\.\\d+)?$"));
    const QRegularExpressionMatch m = isoDate.match(text);
    if (m.hasMatch())
        return m.captured(1) + QLatin1Char(' ') + m.captured(2)
               + (m.captured(3).isEmpty() ? QStringLiteral(":00") : m.captured(3));
    return text;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Byte values compare raw. Everything else compares as plain text, so 5 and '5' count as
    // equal.
    if (isBytes(a) || isBytes(b))
        return a.toByteArray() == b.toByteArray();
    return plainText(a) == plainText(b);
}

QString shown(const QString &column, const QVariant &value)
{
    if (isBytes(value)) {
        const qsizetype size = value.toByteArray().size();
        // Empty bytes show as nothing. Other bytes show only their count, never their content.
        return size == 0 ? QString() : QStringLiteral("[%1 bajtova]").arg(size);
    }
    const QString text = plainText(value);
    // An empty PIN stays empty, so clearing a PIN still shows in the log.
    if (isSecret(column) && !text.isEmpty())
        return QStringLiteral("****");
    return text;
}

const QVariant *valueOf(const Fields &fields, const QString &column)
{
    // Names match without regard to case, and the first match wins.
    for (const auto &[name, value] : fields) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

QVariant nullable(const QString &text)
{
    // Empty text is bound as a null string, so an empty Pre or Posle is stored as NULL.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

QString actionText(Action action)
{
    for (const ActionName &a : kActions) {
        if (a.action == action)
            return QString::fromUtf8(a.text);
    }
    return QString();
}

QStringList actionTexts()
{
    QStringList out;
    for (const ActionName &a : kActions)
        out.append(QString::fromUtf8(a.text));
    return out;
}

QString workstation()
{
    return QSysInfo::machineHostName();
}

QString osUser()
{
    for (const char *name : {"USERNAME", "USER", "LOGNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
    // A service or cron job may run without them; the home folder is the user's own.
    return QDir::home().dirName();
}

// A failed prepare or exec throws DbError with the driver's message.
void write(const QSqlDatabase &db, const Entry &entry)
{
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("INSERT INTO tblDorvDnevnikIzmena (Racunar, Korisnik, Tabela, Kljuc, Akcija, "
                                       "Pre, Posle) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    if (ok) {
        for (const QString &value : {workstation(), osUser(), entry.table, entry.key, actionText(entry.action),
                                     entry.before, entry.after})
            q.addBindValue(nullable(value));
        ok = q.exec();
    }
    if (!ok)
        throw DbError(Table + QStringLiteral(": ") + q.lastError().text());
}

QString describe(const Fields &fields)
{
    QStringList parts;
    for (const auto &[column, value] : fields)
        parts.append(column + QLatin1Char('=') + shown(column, value));
    return parts.join(QStringLiteral("; "));
}

QString keyText(const Fields &key)
{
    QStringList values;
    for (const auto &field : key)
        values.append(plainText(field.second));
    return values.join(QStringLiteral(" / "));
}

Fields stored(const QSqlDatabase &db, const QString &table, const Fields &where)
{
    QStringList conditions;
    for (const auto &field : where)
        conditions.append(field.first + QStringLiteral(" = ?"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Table and column names go into the text as given; only the values are bound, in key order.
    // Only the first row is read. No row gives empty Fields, which the record functions treat as
    // nothing to log.
    bool ok = q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, conditions.join(QStringLiteral(" AND "))));
    if (ok) {
        for (const auto &field : where)
            q.addBindValue(field.second);
        ok = q.exec();
    }
    if (!ok)
        throw DbError(table + QStringLiteral(": ") + q.lastError().text());
    Fields row;
    if (q.next()) {
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            row.append({record.fieldName(i), q.value(i)});
    }
    return row;
}

Entry changeOf(const QString &table, const Fields &key, const Fields &before, const Fields &after)
{
    Fields was;
    Fields becomes;
    // Only columns present in 'after' are compared. A column missing from 'before' is compared as
    // an empty value.
    for (const auto &[column, value] : after) {
        const QVariant *old = valueOf(before, column);
        const QVariant previous = old ? *old : QVariant();
        if (sameValue(previous, value))
            continue;
        was.append({column, previous});
        becomes.append({column, value});
    }
    // The empty Entry returned here has an empty table, which tells callers to write nothing.
    if (becomes.isEmpty())
        return {};
    // PinChanged applies only when a PIN column is the sole change; alongside other columns it is
    // Change.
    const bool pinOnly = becomes.size() == 1 && isSecret(becomes.first().first);
    return {table, keyText(key), pinOnly ? Action::PinChanged : Action::Change, describe(was), describe(becomes)};
}

void recordNew(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &values, Action action)
{
    write(db, {table, keyText(key), action, QString(), describe(key + values)});
}

void recordChange(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &after, Action action)
{
    const Fields before = stored(db, table, key);
    if (before.isEmpty())
        return;
    Entry entry = changeOf(table, key, before, after);
    if (entry.table.isEmpty())
        return;
    // Any other action the caller gives, such as Link, replaces the computed Change or PinChanged.
    if (action != Action::Change)
        entry.action = action;
    write(db, entry);
}

void recordDeletion(const QSqlDatabase &db, const QString &table, const Fields &key, Action action)
{
    const Fields before = stored(db, table, key);
    if (!before.isEmpty())
        write(db, {table, keyText(key), action, describe(before), QString()});
}

void recordChange(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &before,
                  const Fields &after)
{
    const Entry entry = changeOf(table, key, before, after);
    if (!entry.table.isEmpty())
        write(db, entry);
}

void recordDeletion(const QSqlDatabase &db, const QString &table, const Fields &key, const Fields &before)
{
    // Unlike the other overload, this one always writes, with Action::Delete, from the caller's
    // before-row.
    write(db, {table, keyText(key), Action::Delete, describe(before), QString()});
}

void recordControllerWrite(DbConnection &connection, const QStringList &controllers, int slotCount, const QString &outcome)
{
    // The key names the controllers while it fits its column; the list itself is always
    // in the values.
    const QString all = controllers.join(QStringLiteral(", "));
    // Past 200 characters the key becomes a count, such as '12 kontrolera'.
    const QString key = all.size() <= 200 ? all : QStringLiteral("%1 kontrolera").arg(controllers.size());
    const Fields values = {{QStringLiteral("Kontroleri"), all},
                           {QStringLiteral("Slotova"), slotCount},
                           {QStringLiteral("Ishod"), outcome}};
    connection.transaction([&] {
        write(connection.database(),
              {QStringLiteral("tblDorvKontroleri"), key, Action::ControllerWrite, QString(), describe(values)});
    });
}

} // namespace AuditTrail
