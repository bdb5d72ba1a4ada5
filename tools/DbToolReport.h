#pragma once

#include <QStringList>

// dorvalen-db report: who can open which door, for scheduled audits. Exit status 0 when
// the report was made, 1 when the database could not be read or the file written, 2 for
// a usage error or an unknown door or person.
int dbToolReport(const QStringList &args);
