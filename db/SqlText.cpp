/*
 * Doubles apostrophes for values placed in quotes, and wraps the escaped value as a wide N'...'
 * literal.
 */
#include "db/SqlText.h"

namespace SqlText {

QString escaped(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString quoted(const QString &value)
{
    return QLatin1String("N'") + escaped(value) + QLatin1Char('\'');
}

} // namespace SqlText
