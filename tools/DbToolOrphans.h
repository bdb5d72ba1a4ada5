#pragma once

#include <QStringList>

// dorvalen-db orphans (FILE | --connection STRING) [--remove]: lists, per link table, the
// links whose other end no longer exists, and removes them when asked. Returns the exit code.
int dbToolOrphans(const QStringList &args);

extern const char kDbToolOrphansUsage[];
