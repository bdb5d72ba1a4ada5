/*
 * A read-only table model over a CSV import plan. It has one row per plan row and shows the file
 * line, the verdict text, one column per import field, and a final note column. setPlan swaps the
 * plan and the field list inside a model reset, so attached views drop their old rows. Error rows
 * are drawn in dark red and unchanged rows in grey.
 */
#include "admin/ImportPreviewModel.h"

#include <QBrush>
#include <QColor>

void ImportPreviewModel::setPlan(const CsvImport::Plan &plan)
{
    beginResetModel();
    m_plan = plan;
    m_columns = CsvImport::columns(plan.kind);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_plan.rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    // The three extra columns are line, verdict and note, so 4 import fields give 7 columns.
    return parent.isValid() ? 0 : int(m_columns.size()) + 3;
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    // A row past the plan's end gives an empty value for every role.
    if (!index.isValid() || index.row() >= m_plan.rows.size())
        return {};
    const CsvImport::Row &row = m_plan.rows.at(index.row());
    // Field values start at column 2, so column 2 shows field 0.
    const int valueColumn = index.column() - 2;
    // Colour depends only on the verdict and applies to every column of the row.
    if (role == Qt::ForegroundRole && row.verdict == CsvImport::Verdict::Error)
        return QBrush(QColor(170, 0, 0));
    if (role == Qt::ForegroundRole && row.verdict == CsvImport::Verdict::Unchanged)
        return QBrush(Qt::gray);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return row.line;
    if (index.column() == 1)
        return CsvImport::verdictText(row.verdict);
    if (valueColumn < m_columns.size()) {
        // The PIN is shown only as being there, as everywhere but in the person dialog.
        const QString value = row.values.value(valueColumn);
        const bool pin = m_columns.at(valueColumn) == QLatin1String("PinKod");
        // A PIN is masked as **** only on rows that are not errors and when it is not empty; an
        // error row shows the value as it is.
        return pin && !value.isEmpty() && row.verdict != CsvImport::Verdict::Error ? QStringLiteral("****") : value;
    }
    // Any column past the fields shows the row's note.
    return row.note;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Red");
    if (section == 1)
        return QStringLiteral("Stanje");
    // The captions use the same offset of 2 as data(), so each field's header sits over its
    // values.
    if (section - 2 < m_columns.size())
        return m_columns.at(section - 2);
    return QStringLiteral("Napomena");
}
