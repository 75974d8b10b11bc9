#pragma once

#include "cli_support.h"

#include <QStringList>

// Each run function takes the subcommand's arguments (args[0] being its name) and returns the
// exit status. They throw Error for a failed command and UsageError for a wrong command line.
// The CommandLine functions give what each accepts, for --help and the man page.
int runExport(const QStringList &args);
CommandLine exportCommandLine();
int runConvert(const QStringList &args);
CommandLine convertCommandLine();
int runImport(const QStringList &args);
CommandLine importCommandLine();
int runStats(const QStringList &args);
CommandLine statsCommandLine();
int runCheck(const QStringList &args);
CommandLine checkCommandLine();
int runSuggest(const QStringList &args);
CommandLine suggestCommandLine();
int runPretranslate(const QStringList &args);
CommandLine pretranslateCommandLine();
int runInit(const QStringList &args);
CommandLine initCommandLine();
