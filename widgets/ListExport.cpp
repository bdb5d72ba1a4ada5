/*
 * Collects the text a table view shows and writes it as CSV. shown walks the header in visual
 * order, keeping the columns that are neither hidden nor captioned " ", then reads each model
 * row's display text for them. saveCsv asks FileChooser for a name, writes through CsvFile, and
 * reports a failure in a message box.
 */
#include "widgets/ListExport.h"

#include "base/CsvFile.h"
#include "widgets/FileChooser.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>

namespace ListExport {

Shown shown(const QTableView &list)
{
    Shown out;
    const QAbstractItemModel *model = list.model();
    const QHeaderView *header = list.horizontalHeader();
    QList<int> columns;
    // With no model both loops are skipped, so captions and rows stay empty.
    for (int visual = 0; model && visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        // Example: with logical column 0 captioned " ", column 2 hidden, and the visual order
        // 3,0,1,2, the kept columns are [3,1].
        if (list.isColumnHidden(column) || caption == QLatin1String(" "))
            continue;
        columns.append(column);
        out.captions.append(caption);
    }
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStringList cells;
        cells.reserve(columns.size());
        for (int column : std::as_const(columns))
            cells.append(model->index(row, column).data(Qt::DisplayRole).toString());
        out.rows.append(cells);
    }
    return out;
}

QString saveCsv(QWidget *parent, const QStringList &captions, const QList<QStringList> &rows,
                const QString &suggestedName)
{
    const QString fileName =
        FileChooser::saveFile(parent, CommandText, suggestedName, QStringLiteral("CSV (*.csv)"));
    // An empty name means the chooser was cancelled, so nothing is written and no message is
    // shown.
    if (fileName.isEmpty())
        return {};
    QString error;
    if (!CsvFile::write(fileName, captions, rows, &error)) {
        MessageBoxes::error(parent, QStringLiteral("Datoteka %1 nije sačuvana: %2")
                                        .arg(QDir::toNativeSeparators(fileName), error));
        return {};
    }
    return fileName;
}

QString saveCsv(QTableView *list, const QString &suggestedName)
{
    const Shown table = shown(*list);
    return saveCsv(list, table.captions, table.rows, suggestedName);
}

} // namespace ListExport
