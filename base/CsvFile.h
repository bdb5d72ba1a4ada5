#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Lists saved for spreadsheet programs of the region: UTF-8 with a byte-order mark (so
// diacritics survive), fields separated by semicolons (the comma is the decimal sign),
// quoted when they hold a semicolon, a quote or a line break, lines ending in CR LF.
namespace CsvFile {

QString field(const QString &text);

// The whole file: the captions, then the rows.
QByteArray contents(const QStringList &captions, const QList<QStringList> &rows);

// Writes the file whole or not at all; on failure false and the reason in error.
bool write(const QString &fileName, const QStringList &captions, const QList<QStringList> &rows,
           QString *error = nullptr);

} // namespace CsvFile
