#include "admin/AuditCsv.h"

#include "db/DbConnection.h"
#include "db/NamedQuery.h"
#include "db/uDMGZ.h"
#include "widgets/FileChooser.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QSaveFile>

namespace AuditCsv {

namespace {

// For spreadsheets of the region: UTF-8 with a byte-order mark, semicolons, CR LF.
QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

QString save(QWidget *parent, TdmGZ &gz, const AuditQuery::Filter &filter)
{
    const QString fileName = FileChooser::saveFile(parent, QStringLiteral("Izvezi u CSV"),
                                                   QStringLiteral("Dnevnik izmena.csv"), QStringLiteral("CSV (*.csv)"));
    if (fileName.isEmpty())
        return QString();
    gz.connMain->open();
    NamedQuery rows(QStringLiteral("qDnevnikIzmenaIzvoz"), gz.connMain);
    rows.setText(AuditQuery::selectText(gz.connMain->dialect(), filter, 0));
    const QVariantMap values = AuditQuery::parameters(filter);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.setParameter(it.key(), it.value());
    rows.open();
    const QStringList columns = {QStringLiteral("Vreme"),  QStringLiteral("Korisnik"), QStringLiteral("Racunar"),
                                 QStringLiteral("Tabela"), QStringLiteral("Kljuc"),    QStringLiteral("Akcija"),
                                 QStringLiteral("Pre"),    QStringLiteral("Posle")};
    QString text = columns.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (const QString &column : columns)
            cells.append(field(rows.displayText(row, rows.fieldIndex(column))));
        text += cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8()) < 0 || !file.commit()) {
        MessageBoxes::error(parent, QStringLiteral("Datoteka %1 nije sačuvana: %2")
                                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return QString();
    }
    return fileName;
}

} // namespace AuditCsv
