#pragma once

#include <QString>

#include <functional>

// Every statement the program sends, in its T-SQL form (before the SQLite rewrites),
// handed to one sink when one is set. The T-SQL checks collect the statements with it;
// the program sets none.
namespace StatementTrace {

void setSink(std::function<void(const QString &)> sink);
void record(const QString &tsql);

} // namespace StatementTrace
