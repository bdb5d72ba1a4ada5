/*
 * Builds and saves semicolon-separated text. field quotes a value only when it holds a semicolon,
 * a quote, CR or LF. appendLine joins one row through field and ends it with CR LF. contents puts
 * the caption line first, prefixes the UTF-8 byte-order mark, and write hands those bytes to
 * QSaveFile.
 */
#include "base/CsvFile.h"

#include <QSaveFile>

namespace CsvFile {

namespace {

void appendLine(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(';');
        out += field(fields[i]);
    }
    out += QLatin1String("\r\n");
}

} // namespace

QString field(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString doubled = text;
    // Inner quotes are doubled, so a"b is written as "a""b".
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QByteArray contents(const QStringList &captions, const QList<QStringList> &rows)
{
    QString text;
    appendLine(text, captions);
    for (const QStringList &row : rows)
        appendLine(text, row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool write(const QString &fileName, const QStringList &captions, const QList<QStringList> &rows, QString *error)
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file that commit() moves over fileName, so if any step fails
    // the existing file is left as it was.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(contents(captions, rows)) >= 0 && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace CsvFile
