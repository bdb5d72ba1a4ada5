#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

// "Izvezi u CSV" of every list: what the list shows, as it shows it.
namespace ListExport {

inline const QString CommandText = QStringLiteral("Izvezi u CSV");

struct Shown
{
    QStringList captions;
    QList<QStringList> rows;
};

// The list's rows in their shown order (sorted and filtered), the columns that are not
// hidden in their shown order, each cell's shown text. The icon column " " carries no text.
Shown shown(const QTableView &list);

// Asks for a file (proposing suggestedName) and saves rows there as CSV; a failure is
// reported to the operator. The file written, or empty when cancelled or failed.
QString saveCsv(QWidget *parent, const QStringList &captions, const QList<QStringList> &rows,
                const QString &suggestedName);
// The same for what list shows.
QString saveCsv(QTableView *list, const QString &suggestedName);

} // namespace ListExport
