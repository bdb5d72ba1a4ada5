#pragma once

#include <QStringList>

// Subcommands of dorvalen-db, each in a file of its own; each returns the exit status.

// check FILE | check --connection STRING: lists what the database lacks.
int checkCommand(const QStringList &args);
// upgrade FILE: brings an embedded database of an earlier version up to date.
int upgradeCommand(const QStringList &args);
