/*
 * Exports the audit trail rows that a filter admits to a CSV file. It opens the main connection,
 * runs the filter's select through a local named query, copies eight named columns as display
 * text, and passes captions and cells to ListExport::saveCsv. The result is whatever saveCsv
 * returns.
 */
#include "admin/AuditCsv.h"

#include "db/DbConnection.h"
#include "db/NamedQuery.h"
#include "db/uDMGZ.h"
#include "widgets/ListExport.h"

namespace AuditCsv {

QString save(QWidget *parent, TdmGZ &gz, const AuditQuery::Filter &filter)
{
    gz.connMain->open();
    NamedQuery rows(QStringLiteral("qDnevnikIzmenaIzvoz"), gz.connMain);
    rows.setText(AuditQuery::selectText(gz.connMain->dialect(), filter, 0));
    const QVariantMap values = AuditQuery::parameters(filter);
    // Each parameter the filter needs is bound by its name.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.setParameter(it.key(), it.value());
    rows.open();
    const QStringList columns = {QStringLiteral("Vreme"),  QStringLiteral("Korisnik"), QStringLiteral("Racunar"),
                                 QStringLiteral("Tabela"), QStringLiteral("Kljuc"),    QStringLiteral("Akcija"),
                                 QStringLiteral("Pre"),    QStringLiteral("Posle")};
    QList<QStringList> cells;
    cells.reserve(rows.rowCount());
    // Every row the query returns is copied, with no paging.
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList line;
        for (const QString &column : columns)
            line.append(rows.displayText(row, rows.fieldIndex(column)));
        cells.append(line);
    }
    // "Dnevnik izmena" is passed along with the captions and cells.
    return ListExport::saveCsv(parent, columns, cells, QStringLiteral("Dnevnik izmena"));
}

} // namespace AuditCsv
