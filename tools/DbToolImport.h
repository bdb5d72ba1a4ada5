#pragma once

#include <QStringList>

// dorvalen-db import persons|media FILE --connection STRING [--dry-run]: the import of
// the program's "Uvoz iz CSV", unattended. Exit 0 when all is in (or would be, with
// --dry-run), 1 when rows are refused (nothing is written), 2 for a usage, file or
// database error.
int importCommand(const QStringList &args);

extern const char kImportUsage[];
