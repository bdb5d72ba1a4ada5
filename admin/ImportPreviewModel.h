#pragma once

#include "db/CsvImport.h"

#include <QAbstractTableModel>

// The rows of an import plan as the preview lists them: the file's line, what the row
// does (new, change, unchanged, error), its values and the reason or the change.
class ImportPreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPlan(const CsvImport::Plan &plan);
    const CsvImport::Plan &plan() const { return m_plan; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CsvImport::Plan m_plan;
    QStringList m_columns;
};
