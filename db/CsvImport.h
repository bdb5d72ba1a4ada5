#pragma once

#include "base/CsvRead.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class TdmGZ;

// Persons and media-ID assignments brought in from a CSV file: first a plan that says,
// row by row, what the file would change (new, change, unchanged) or why a row cannot be
// taken, with nothing written; then, only when no row is refused, every change in one
// transaction, each with its record on the audit trail.
namespace CsvImport {

enum class Kind { Persons, Media };
enum class Verdict { New, Change, Unchanged, Error };

// The database's names of the columns, in the order the plan gives values.
QStringList columns(Kind kind);
// The kind whose columns a header names, by the database's names or the lists' captions.
std::optional<Kind> kindOf(const QStringList &header);
QString kindText(Kind kind);
QString verdictText(Verdict verdict);

struct Row
{
    int line = 0;
    QStringList values; // in the order of columns(kind), as they will be stored
    Verdict verdict = Verdict::Error;
    QString note;       // the reason of an error, or what a change changes
};

struct Plan
{
    Kind kind = Kind::Persons;
    CsvRead::Encoding encoding = CsvRead::Encoding::Utf8;
    QChar delimiter;
    QString problem;    // the file as a whole cannot be taken (its header)
    QList<Row> rows;
    bool hasPin = false; // persons: the file holds PINs (without the column they stay)

    int count(Verdict verdict) const;
    bool writable() const { return problem.isEmpty() && count(Verdict::Error) == 0; }
};

// What the file would do to the database; reads, never writes. Throws DbError.
Plan plan(const QSqlDatabase &db, Kind kind, const CsvRead::Table &table);

// Writes the new and changed rows of a writable plan in one transaction on gz's
// connection, each with its record; PINs as the person dialogs store them, with the
// PIN-bearing media ID rebuilt. All or nothing: throws DbError. The rows written.
int commit(TdmGZ &gz, const Plan &plan);

} // namespace CsvImport
