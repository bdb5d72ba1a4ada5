// The write-back of NamedQuery: editing the rows in memory and posting them to the table.
#include "db/NamedQuery.h"
#include "db/StatementTrace.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>

// Appends a row of nulls with the current field structure at the end and starts with no field
// marked as modified. aboutToReset and reset bracket the change so that views rebuild. Any
// deferred bytes held for an earlier row are dropped, and m_deferredRow is pointed at the new row.
void NamedQuery::insert()
{
    requireEditable();
    checkBrowseMode();
    emit aboutToReset();
    m_rows.append(QList<QVariant>(fieldCount()));
    m_modified = QList<bool>(fieldCount(), false);
    m_state = Insert;
    if (m_deferredRow >= 0)
        dropDeferred();
    emit reset();
    focusAfterReset(rowCount() - 1);
    m_deferredRow = m_current;
    m_bof = m_eof = false;
}

// Works only from Browse and does nothing in Edit or Insert. Deferred fields are loaded before the
// row is copied, so m_saved holds them. cancel restores the row from m_saved, and post finds the
// row by the key values in m_saved.
void NamedQuery::edit()
{
    requireEditable();
    if (m_state != Browse)
        return;
    if (m_current < 0)
        fail(QStringLiteral("Cannot edit: the dataset is empty"));
    loadDeferred();
    m_saved = m_rows.at(m_current);
    m_modified = QList<bool>(fieldCount(), false);
    m_state = Edit;
}

// The field lookup runs before the state check, so an unknown field fails in any state. Only
// fields marked here are written by post.
void NamedQuery::setValue(const QString &field, const QVariant &value)
{
    const int index = requireField(field);
    if (m_state != Edit && m_state != Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    m_rows[m_current][index] = value;
    m_modified[index] = true;
    emit rowChanged(m_current);
}

// With no column map, every field writes the column of its own name. With a map, an unlisted field
// gives an empty string, which the writes and the audit treat as not written. For example, the map
// ("Naziv", "NazivZone") sends Naziv to NazivZone and sends Opis nowhere.
QString NamedQuery::columnOf(int field) const
{
    const QString name = fieldName(field);
    if (m_target.columns.isEmpty())
        return name;
    for (const auto &[f, c] : m_target.columns) {
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return QString();
}

QList<int> NamedQuery::writableFields() const
{
    QList<int> out;
    for (int i = 0; i < fieldCount(); ++i) {
        const QString name = fieldName(i);
        // m_modified.value(i) reads false past the list's end. The identity field is never
        // written, even when it was changed.
        if (!m_modified.value(i) || columnOf(i).isEmpty()
            || m_target.readOnlyFields.contains(name, Qt::CaseInsensitive)
            || name.compare(m_target.identityField, Qt::CaseInsensitive) == 0)
            continue;
        out.append(i);
    }
    return out;
}

// Builds "col = ? AND col = ?" in keyFields order and appends the key values to binds in that same
// order. For an UPDATE, binds must already hold the SET values so that the ? marks line up. With
// no key fields the condition is empty.
QString NamedQuery::keyCondition(const QList<QVariant> &keyRow, QVariantList &binds) const
{
    QStringList parts;
    for (const QString &key : m_target.keyFields) {
        const int field = requireField(key);
        parts.append(columnOf(field) + QStringLiteral(" = ?"));
        binds.append(keyRow.at(field));
    }
    return parts.join(QStringLiteral(" AND "));
}

void NamedQuery::setAudited(AuditTrail::Action inserted, AuditTrail::Action removed)
{
    m_audited = true;
    m_auditInserted = inserted;
    m_auditRemoved = removed;
}

AuditTrail::Fields NamedQuery::auditFields(const QList<QVariant> &row, const QList<int> &fields) const
{
    AuditTrail::Fields out;
    for (int f : fields) {
        // A photo never fetched is not known, so it is not told.
        if (row.at(f).isValid())
            out.append({columnOf(f), row.at(f)});
    }
    return out;
}

// Runs inside the write's transaction, while m_state still says Insert or Edit. For an edit, the
// key and old values come from m_saved, so a changed key is recorded by its old value. An entry
// that comes back with an empty table is not written.
void NamedQuery::auditPosted(const QList<int> &fields) const
{
    if (!m_audited)
        return;
    QList<int> keys;
    for (const QString &key : m_target.keyFields)
        keys.append(requireField(key));
    const QList<QVariant> &row = m_rows.at(m_current);
    AuditTrail::Entry entry;
    if (m_state == Insert) {
        entry = {m_target.table, AuditTrail::keyText(auditFields(row, keys)), m_auditInserted, QString(),
                 AuditTrail::describe(auditFields(row, fields))};
    } else {
        entry = AuditTrail::changeOf(m_target.table, auditFields(m_saved, keys), auditFields(m_saved, fields),
                                     auditFields(row, fields));
    }
    if (!entry.table.isEmpty())
        AuditTrail::write(m_connection->database(), entry);
}

// Describes every field that has a column and is not read-only, changed or not. remove calls it
// before the DELETE, inside the same transaction.
void NamedQuery::auditRemoved() const
{
    if (!m_audited)
        return;
    QList<int> keys;
    for (const QString &key : m_target.keyFields)
        keys.append(requireField(key));
    QList<int> fields;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!columnOf(i).isEmpty() && !m_target.readOnlyFields.contains(fieldName(i), Qt::CaseInsensitive))
            fields.append(i);
    }
    const QList<QVariant> &row = m_rows.at(m_current);
    AuditTrail::write(m_connection->database(), {m_target.table, AuditTrail::keyText(auditFields(row, keys)),
                                                 m_auditRemoved, AuditTrail::describe(auditFields(row, fields)),
                                                 QString()});
}

void NamedQuery::writeInTransaction(const std::function<void()> &write)
{
    m_connection->transaction(write);
}

namespace {

QSqlQuery run(NamedQuery *query, const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    // The statement is traced before it is prepared, so failed statements show up in the trace
    // too.
    StatementTrace::record(sql);
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &b : binds)
            q.addBindValue(b);
        ok = q.exec();
    }
    // A failure in either prepare or exec throws DbError with the query's name in front of the
    // driver text.
    if (!ok)
        throw DbError(query->name() + QStringLiteral(": ") + q.lastError().text());
    return q;
}

void requireOneRow(NamedQuery *query, const QSqlQuery &q)
{
    // An UPDATE or DELETE that touches zero rows, or more than one, throws.
    if (q.numRowsAffected() != 1)
        throw DbError(query->name()
                      + QStringLiteral(": Row cannot be located for updating. Some values may have been changed"
                                       " since it was last read."));
}

} // namespace

void NamedQuery::post()
{
    if (m_state != Edit && m_state != Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    const QList<int> fields = writableFields();
    QStringList columns;
    QVariantList binds;
    for (int f : fields) {
        columns.append(columnOf(f));
        binds.append(m_rows.at(m_current).at(f));
    }
    // The INSERT gets one ? per written column.
    if (m_state == Insert) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_target.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        QVariant identity;
        writeInTransaction([&] {
            const QSqlQuery q = run(this, m_connection->database(), sql, binds);
            if (!m_target.identityField.isEmpty())
                identity = q.lastInsertId();
            auditPosted(fields);
        });
        if (!m_target.identityField.isEmpty())
            m_rows[m_current][requireField(m_target.identityField)] = identity;
    } else if (!fields.isEmpty()) {
        QStringList sets;
        for (const QString &c : columns)
            sets.append(c + QStringLiteral(" = ?"));
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(m_target.table, sets.join(QStringLiteral(", ")), keyCondition(m_saved, binds));
        writeInTransaction([&] {
            requireOneRow(this, run(this, m_connection->database(), sql, binds));
            auditPosted(fields);
        });
    }
    // State and m_saved are reset only after the write succeeds. If it throws, the row stays in
    // Edit or Insert and can be posted again or cancelled.
    m_state = Browse;
    m_saved.clear();
    emit rowChanged(m_current);
}

void NamedQuery::cancel()
{
    // In Insert, the row that insert appended is the last one, so it is removed. In Browse nothing
    // happens.
    if (m_state == Insert) {
        emit aboutToReset();
        m_rows.removeLast();
        m_state = Browse;
        m_deferredRow = -1;
        // Whoever reads on reset must not find the focus on the row just removed.
        m_current = -1;
        emit reset();
        focusAfterReset(rowCount() - 1);
    } else if (m_state == Edit) {
        m_rows[m_current] = m_saved;
        m_saved.clear();
        m_state = Browse;
        emit rowChanged(m_current);
    }
}

void NamedQuery::remove()
{
    requireEditable();
    // Removing a row that has never been posted just discards it.
    if (m_state == Insert) {
        cancel();
        return;
    }
    // Any pending edit is undone first, so the DELETE is keyed by the values as read.
    cancel();
    if (m_current < 0)
        fail(QStringLiteral("Cannot delete: the dataset is empty"));
    QVariantList binds;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_target.table, keyCondition(m_rows.at(m_current), binds));
    writeInTransaction([&] {
        auditRemoved();
        requireOneRow(this, run(this, m_connection->database(), sql, binds));
    });
    const int row = m_current;
    emit aboutToReset();
    m_rows.removeAt(row);
    m_deferredRow = -1;
    m_current = -1;
    emit reset();
    // Focus stays at the same index, or moves to the new last row. For example, with 3 rows,
    // removing row 2 focuses row 1, and removing the only row focuses -1.
    focusAfterReset(std::min(row, rowCount() - 1));
}
