#pragma once

#include <QStringList>

// Each takes the subcommand's arguments (args[0] being its name) and returns the exit status.
// They throw Error for a failed command and UsageError for a wrong command line.
int runExport(const QStringList &args);
int runConvert(const QStringList &args);
int runImport(const QStringList &args);
