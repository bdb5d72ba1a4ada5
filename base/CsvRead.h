#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Reading the CSV files that spreadsheets and personnel systems of the region write:
// UTF-8 (with or without a byte-order mark) or Windows-1250, fields separated by
// semicolons or commas, quoted where they hold a separator, a quote or a line break.
namespace CsvRead {

enum class Encoding { Utf8, Windows1250 };

struct Row
{
    int line = 0; // in the file, from 1, where the row begins
    QStringList fields;
};

struct Table
{
    Encoding encoding = Encoding::Utf8;
    QChar delimiter = QLatin1Char(';');
    QStringList header;
    QList<Row> rows; // empty lines left out
};

// Text that is not valid UTF-8 is read as Windows-1250; the delimiter is the one of the
// two that the header line holds more often (a semicolon when neither).
Table parse(const QByteArray &bytes);

QString fromWindows1250(const QByteArray &bytes);

} // namespace CsvRead
