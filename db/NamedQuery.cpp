/*
 * Holds a named SQL statement with :name parameters and keeps its whole result in memory as rows,
 * with one current row. Parameters are parsed when the text is set and bound by name at each
 * fetch; open and requery fetch, which replaces the rows and focuses the first. A detail takes
 * parameters from its master's current row, and each change of that row makes open details fetch
 * again. Deferred fields come back as NULL and are loaded by key for the focused row only, then
 * dropped when focus moves.
 */
#include "db/NamedQuery.h"
#include "db/StatementTrace.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

namespace {

// ":name" outside string literals, in order of first appearance.
QStringList parseParameters(const QString &text)
{
    // "WHERE a = :id AND b = ':x' OR c = :ID" gives only "id": ":x" lies inside a literal, and
    // ":ID" repeats a name without case.
    QStringList names;
    bool inLiteral = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Each quote flips the state, so a doubled quote inside a literal flips twice and the scan
        // stays inside.
        if (c == QLatin1Char('\'')) {
            inLiteral = !inLiteral;
            continue;
        }
        if (inLiteral || c != QLatin1Char(':') || i + 1 >= text.size())
            continue;
        const QChar first = text.at(i + 1);
        if (!first.isLetter() && first != QLatin1Char('_'))
            continue;
        qsizetype j = i + 1;
        while (j < text.size() && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
            ++j;
        const QString name = text.mid(i + 1, j - i - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
        // Resumes after the name: the loop's increment lands on the character that follows it.
        i = j - 1;
    }
    return names;
}

// SQLite keeps date-times as text; both ISO spellings occur.
QDateTime toDateTime(const QVariant &v)
{
    // Native date-times pass through; text is tried as ISO first, then again with a space
    // separator turned into 'T'.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(QString(s).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    return dt;
}

// A null of text type, bound for unset and null parameters in place of an untyped invalid value.
const QVariant typedNullText = QVariant(QMetaType::fromType<QString>());

} // namespace

NamedQuery::NamedQuery(const QString &name, DbConnection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
    // The rows are dropped when the connection closes.
    connect(m_connection, &DbConnection::aboutToClose, this, &NamedQuery::close);
}

NamedQuery::~NamedQuery()
{
    // Neither side of a master link may outlive the other's pointer.
    setMaster(nullptr);
    for (NamedQuery *detail : std::as_const(m_details))
        detail->m_master = nullptr;
}

void NamedQuery::fail(const QString &text) const
{
    // Every error names the query, in the form "<name>: <text>".
    throw DbError(objectName() + QStringLiteral(": ") + text);
}

void NamedQuery::setText(const QString &text)
{
    // A new text discards the rows and every earlier parameter value; each parameter starts as a
    // typed null.
    close();
    m_text = text;
    m_parameters.clear();
    for (const QString &name : parseParameters(text))
        m_parameters.append({name, typedNullText});
}

QStringList NamedQuery::parameterNames() const
{
    QStringList out;
    for (const Parameter &p : m_parameters)
        out.append(p.name);
    return out;
}

qsizetype NamedQuery::parameterIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // fail always throws, so an unknown name never returns an index.
    fail(QStringLiteral("Parameter '%1' not found").arg(name));
}

void NamedQuery::setParameter(const QString &name, const QVariant &value)
{
    m_parameters[parameterIndex(name)].value = value.isValid() && !value.isNull() ? value : typedNullText;
}

QVariant NamedQuery::parameter(const QString &name) const
{
    return m_parameters.at(parameterIndex(name)).value;
}

void NamedQuery::setMaster(NamedQuery *master)
{
    // Unlinks from the previous master first, so a query is in at most one master's detail list;
    // nullptr only unlinks.
    if (m_master)
        m_master->m_details.removeOne(this);
    m_master = master;
    if (m_master)
        m_master->m_details.append(this);
}

void NamedQuery::takeMasterParameters()
{
    if (!m_master)
        return;
    for (Parameter &p : m_parameters) {
        // Only parameters named like a master field are taken; the others keep the value set on
        // this query.
        const int field = m_master->fieldIndex(p.name);
        if (field < 0)
            continue;
        const int row = m_master->currentRow();
        // With no current master row the parameter becomes a typed null.
        p.value = row >= 0 ? m_master->cell(row, field) : QVariant();
        if (!p.value.isValid() || p.value.isNull())
            p.value = typedNullText;
    }
}

void NamedQuery::followMaster()
{
    // A closed detail stays closed; following only refreshes an open one.
    if (!isActive())
        return;
    try {
        checkBrowseMode();
        takeMasterParameters();
        fetch();
    } catch (const DbError &e) {
        close();
        emit failed(e.text());
    }
}

void NamedQuery::notifyDetails()
{
    for (NamedQuery *detail : std::as_const(m_details))
        detail->followMaster();
}

void NamedQuery::open()
{
    // Opening an open query keeps its rows; requery is what fetches them again.
    if (isActive())
        return;
    takeMasterParameters();
    fetch();
}

void NamedQuery::requery()
{
    // A pending edit or insert is posted before the rows are replaced.
    if (isActive())
        checkBrowseMode();
    takeMasterParameters();
    fetch();
}

void NamedQuery::close()
{
    if (!isActive())
        return;
    emit aboutToReset();
    m_rows.clear();
    m_saved.clear();
    m_state = Inactive;
    m_deferredRow = -1;
    m_current = -1;
    emit reset();
    // Details keep their rows; they follow again when the master reopens.
    emit currentRowChanged(-1);
}

QString NamedQuery::fetchText() const
{
    QString sql = m_text;
    // For a field F mapped to column C (or named C itself), the first whole word C becomes "NULL
    // F", so the result keeps a column named F that holds nothing.
    for (const QString &field : m_target.deferredFields) {
        QString column = field;
        for (const auto &[f, c] : m_target.columns) {
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                column = c;
        }
        // The column keeps its place and name but carries no bytes.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column)),
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = word.match(sql);
        if (m.hasMatch())
            sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("NULL ") + field);
    }
    // The dialect's adaptation is applied last, after the deferred rewrite.
    return m_connection->dialect().adapt(sql);
}

void NamedQuery::runText(QSqlQuery &query, const QString &sql) const
{
    // Without parameters the text runs as it is; with them it is prepared and bound.
    bool ok;
    if (m_parameters.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            bindParameters(query);
            ok = query.exec();
        }
    }
    if (!ok)
        fail(query.lastError().text());
}

void NamedQuery::bindParameters(QSqlQuery &query) const
{
    // Each parameter is bound by ":name" as parsed, with its stored value or the typed null.
    for (const Parameter &p : m_parameters)
        query.bindValue(QLatin1Char(':') + p.name, p.value);
}

void NamedQuery::fetch()
{
    m_connection->open();
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    runText(q, fetchText());
    // A statement without a result set is refused, since this path only loads rows; execute runs
    // such statements.
    if (!q.isSelect())
        fail(QStringLiteral("The statement does not return a result set"));
    const QSqlRecord record = q.record();
    const int columns = int(record.count());
    // Deferred fields hold nothing (an invalid value) until the focused row asks.
    QList<bool> deferred(columns, false);
    for (const QString &f : m_target.deferredFields) {
        const int index = int(record.indexOf(f));
        if (index >= 0)
            deferred[index] = true;
    }
    // All rows are read into a local list first, so a failure while reading throws before the
    // current rows and state change.
    QList<QList<QVariant>> rows;
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(deferred[i] ? QVariant() : q.value(i));
        rows.append(std::move(row));
    }
    // An error during stepping shows only on lastError after the loop.
    if (q.lastError().isValid())
        fail(q.lastError().text());

    emit aboutToReset();
    m_record = record;
    m_fieldByName.clear();
    // Filled from the last column to the first, so that with two columns of the same name the
    // first one is what fieldIndex finds.
    for (int i = columns - 1; i >= 0; --i)
        m_fieldByName.insert(record.fieldName(i).toLower(), i);
    m_rows = std::move(rows);
    m_saved.clear();
    m_state = Browse;
    m_deferredRow = -1;
    m_current = -1;
    emit reset();
    // The rows are new even if the index is the same, so focus is signalled and details follow; an
    // empty result has no current row.
    focusAfterReset(m_rows.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

int NamedQuery::execute()
{
    // Drops the rows first, runs the text through the dialect without the deferred rewrite, and
    // returns the affected row count as the driver reports it.
    close();
    m_connection->open();
    QSqlQuery q(m_connection->database());
    runText(q, m_connection->dialect().adapt(m_text));
    return q.numRowsAffected();
}

int NamedQuery::fieldIndex(const QString &name) const
{
    return m_fieldByName.value(name.toLower(), -1);
}

void NamedQuery::requireActive() const
{
    if (!isActive())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

int NamedQuery::requireField(const QString &field) const
{
    requireActive();
    const int index = fieldIndex(field);
    if (index < 0)
        fail(QStringLiteral("Field '%1' not found").arg(field));
    return index;
}

void NamedQuery::setCurrent(int row)
{
    const bool changed = row != m_current;
    // Deferred values are kept for one row only; leaving that row clears them, so they load again
    // when asked.
    if (changed && m_deferredRow >= 0 && m_deferredRow != row)
        dropDeferred();
    m_current = row;
    // Refocusing the same row sends no signal, so details do not fetch again.
    if (!changed)
        return;
    emit currentRowChanged(row);
    notifyDetails();
}

void NamedQuery::focusAfterReset(int row)
{
    // Unlike setCurrent, this signals and notifies even for an unchanged index, since the rows
    // behind it were replaced.
    m_current = row;
    emit currentRowChanged(row);
    notifyDetails();
}

void NamedQuery::moveTo(int row)
{
    requireActive();
    if (m_rows.isEmpty())
        return;
    checkBrowseMode();
    const int last = int(m_rows.size()) - 1;
    // An out-of-range move sets the flags and stays at the edge: with three rows, next from row 2
    // asks for 3, sets eof and keeps row 2.
    m_bof = row < 0;
    m_eof = row > last;
    setCurrent(std::clamp(row, 0, last));
}

void NamedQuery::first()
{
    moveTo(0);
    // Forces bof even when already at row 0; last does the same for eof.
    m_bof = true;
}

void NamedQuery::last()
{
    moveTo(rowCount() - 1);
    m_eof = true;
}

void NamedQuery::next()
{
    moveTo(m_current + 1);
}

void NamedQuery::prior()
{
    moveTo(m_current - 1);
}

QVariant NamedQuery::value(const QString &field)
{
    const int index = requireField(field);
    // With no current row, as in an empty result, the value reads as invalid, like a null.
    if (m_current < 0)
        return QVariant();
    // Asking for any deferred field loads all of them for the current row in one query.
    if (m_target.deferredFields.contains(fieldName(index), Qt::CaseInsensitive))
        loadDeferred();
    return m_rows.at(m_current).at(index);
}

bool NamedQuery::isNull(const QString &field)
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString NamedQuery::asString(const QString &field)
{
    return isNull(field) ? QString() : value(field).toString();
}

int NamedQuery::asInteger(const QString &field)
{
    // A null reads as 0; text that is not an integer throws.
    if (isNull(field))
        return 0;
    bool ok = false;
    const int v = value(field).toInt(&ok);
    if (!ok)
        fail(QStringLiteral("'%1' is not a valid integer value").arg(value(field).toString()));
    return v;
}

QDateTime NamedQuery::asDateTime(const QString &field)
{
    return isNull(field) ? QDateTime() : toDateTime(value(field));
}

QByteArray NamedQuery::asBytes(const QString &field)
{
    return isNull(field) ? QByteArray() : value(field).toByteArray();
}

void NamedQuery::setDisplayFormat(const QString &field, const QString &format)
{
    m_displayFormats.insert(field.toLower(), format);
}

QString NamedQuery::displayText(int row, int column) const
{
    const QVariant v = cell(row, column);
    if (!v.isValid() || v.isNull())
        return QString();
    const QString format = m_displayFormats.value(fieldName(column).toLower());
    // A display format is a date-time format: the value is read as a date-time and formatted with
    // it.
    if (!format.isEmpty())
        return toDateTime(v).toString(format);
    return v.toString();
}

void NamedQuery::loadDeferred()
{
    // Nothing is loaded without deferred fields, when the current row already has them, or while
    // inserting, since a new row has no stored counterpart.
    if (m_target.deferredFields.isEmpty() || m_deferredRow == m_current || m_state == Insert)
        return;
    // Find the row by its key as read, not as edited.
    const QList<QVariant> &keyRow = m_state == Edit ? m_saved : m_rows.at(m_current);
    QStringList columns;
    QList<int> fields;
    for (const QString &f : m_target.deferredFields) {
        fields.append(requireField(f));
        columns.append(columnOf(fields.last()));
    }
    QVariantList binds;
    // keyCondition returns the WHERE text and fills binds in the order its placeholders use.
    const QString where = keyCondition(keyRow, binds);
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(QStringLiteral(", ")),
                                                                       m_target.table, where);
    StatementTrace::record(sql);
    if (!q.prepare(sql))
        fail(q.lastError().text());
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        fail(q.lastError().text());
    const bool found = q.next();
    for (int i = 0; i < fields.size(); ++i)
        m_rows[m_current][fields[i]] = found ? q.value(i) : QVariant(QMetaType::fromType<QByteArray>());
    m_deferredRow = m_current;
}

void NamedQuery::dropDeferred()
{
    for (const QString &f : m_target.deferredFields) {
        const int index = fieldIndex(f);
        // Skipped when the remembered row lies beyond the current rows.
        if (index >= 0 && m_deferredRow < m_rows.size())
            m_rows[m_deferredRow][index] = QVariant();
    }
    m_deferredRow = -1;
}

void NamedQuery::checkBrowseMode()
{
    // Any edit or insert in progress is posted first.
    if (m_state == Edit || m_state == Insert)
        post();
}

void NamedQuery::requireEditable() const
{
    requireActive();
    if (!isEditable())
        fail(QStringLiteral("The query cannot be edited"));
}
