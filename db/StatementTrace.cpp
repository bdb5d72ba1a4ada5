/*
 * Keeps one process-wide sink in a function-local static; record() calls it only while a non-empty
 * function is set.
 */
#include "db/StatementTrace.h"

namespace StatementTrace {

namespace {
std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> s;
    return s;
}
} // namespace

void setSink(std::function<void(const QString &)> s)
{
    sink() = std::move(s);
}

void record(const QString &tsql)
{
    if (sink())
        sink()(tsql);
}

} // namespace StatementTrace
