#pragma once

#include <QString>

namespace SqlText {

// A value to be placed between single quotes in a statement: apostrophes are doubled,
// so "O'Brien" neither breaks the statement nor changes its meaning.
QString escaped(const QString &value);

// escaped() as a wide literal, N'...': SQL Server keeps letters its code page lacks
// (č, ć, đ) only in N'...'. The SQLite dialect drops the N (see SqlDialect).
QString quoted(const QString &value);

} // namespace SqlText
