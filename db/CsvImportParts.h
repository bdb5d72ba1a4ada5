// What the two kinds of import share inside the module.
#pragma once

#include "db/CsvImport.h"

#include <QHash>

namespace CsvImport {

// Where each of the kind's columns stands in the file's rows (-1: not in the file).
struct ColumnMap
{
    QList<int> positions;
    QString missing; // the required columns the header lacks, named
};

ColumnMap mapColumns(Kind kind, const QStringList &header);
// The row's values in the kind's column order, trimmed; absent ones empty.
QStringList valuesOf(const ColumnMap &map, const QStringList &fields);
// "red N" for a note that points at an earlier row.
QString lineText(int line);

void planPersons(const QSqlDatabase &db, const ColumnMap &map, const CsvRead::Table &table, Plan &plan);
void planMedia(const QSqlDatabase &db, const ColumnMap &map, const CsvRead::Table &table, Plan &plan);
int commitPersons(TdmGZ &gz, const Plan &plan);
int commitMedia(TdmGZ &gz, const Plan &plan);

} // namespace CsvImport
